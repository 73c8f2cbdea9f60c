// SPDX-License-Identifier: MIT
// Modal message boxes on QMessageBox.
#include "platform/MessageBox.h"

#include "platform/MessageBoxResponderScope.h"
#include "platform/WindowAttachment.h"
#include "platform/WindowPlacement.h"
#include "resources/ShellTexts.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <vector>

namespace {

struct Button {
    QMessageBox::StandardButton button;
    int result;
};

// The buttons of a style, left to right; an unknown button set shows OK alone.
std::vector<Button> ButtonsOf(unsigned style) {
    switch (style & mb::TYPEMASK) {
    case mb::OKCANCEL:
        return {{QMessageBox::Ok, mb::IDOK}, {QMessageBox::Cancel, mb::IDCANCEL}};
    case mb::ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, mb::IDABORT},
                {QMessageBox::Retry, mb::IDRETRY},
                {QMessageBox::Ignore, mb::IDIGNORE}};
    case mb::YESNOCANCEL:
        return {{QMessageBox::Yes, mb::IDYES},
                {QMessageBox::No, mb::IDNO},
                {QMessageBox::Cancel, mb::IDCANCEL}};
    case mb::YESNO:
        return {{QMessageBox::Yes, mb::IDYES}, {QMessageBox::No, mb::IDNO}};
    case mb::RETRYCANCEL:
        return {{QMessageBox::Retry, mb::IDRETRY}, {QMessageBox::Cancel, mb::IDCANCEL}};
    default:
        return {{QMessageBox::Ok, mb::IDOK}};
    }
}

QMessageBox::Icon IconOf(unsigned style) {
    switch (style & mb::ICONMASK) {
    case mb::ICONSTOP:
        return QMessageBox::Critical;
    case mb::ICONQUESTION:
        return QMessageBox::Question;
    case mb::ICONEXCLAMATION:
        return QMessageBox::Warning;
    case mb::ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

std::size_t DefaultIndexOf(unsigned style, std::size_t count) {
    std::size_t index = 0;
    if (style & mb::DEFBUTTON3)
        index = 2;
    else if (style & mb::DEFBUTTON2)
        index = 1;
    return index < count ? index : 0;
}

// A box placed over its owner by the program, once it knows its own size (the message box
// takes it as it is shown) and before the window manager sees it.
class PlacedBox : public QMessageBox {
public:
    explicit PlacedBox(QWidget* owner) : QMessageBox(owner), owner_(owner) {}

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        WindowPlacement::Place(this, owner_);
    }

private:
    QPointer<QWidget> owner_;
};

// How long a box waits for its owner's window to be placed by the window manager.
constexpr int kPlacementWaitMs = 500;

int RunBox(const MessageBoxCall& call) {
    // A box asked for just after its owner was shown (the first question of a run) would be
    // placed by where the owner was before the window manager moved it.
    WindowPlacement::AwaitExposed(WindowPlacement::Anchor(call.owner), kPlacementWaitMs);
    PlacedBox box(call.owner);
    box.setWindowTitle(call.caption);
    // Messages carry file and entry names: never let them be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(call.text);
    box.setIcon(IconOf(call.style));

    const std::vector<Button> buttons = ButtonsOf(call.style);
    std::vector<QPushButton*> widgets;
    QPushButton* escape = nullptr;
    for (const Button& b : buttons) {
        widgets.push_back(box.addButton(b.button));
        if (b.result == mb::IDCANCEL)
            escape = widgets.back();
    }
    box.setEscapeButton(escape ? escape : widgets.front());
    box.setDefaultButton(widgets[DefaultIndexOf(call.style, widgets.size())]);

    box.exec();
    for (std::size_t i = 0; i < widgets.size(); ++i)
        if (box.clickedButton() == widgets[i])
            return buttons[i].result;
    // Closed without a click (its owner went away): as if Escape was pressed.
    return escape ? mb::IDCANCEL : buttons.front().result;
}

} // namespace

void AttachMessageBoxResponder(QWidget* window, MessageBoxResponder responder) {
    if (responder)
        WindowAttachment::Set<MessageBoxResponder>(window, std::move(responder));
    else
        WindowAttachment::Clear<MessageBoxResponder>(window);
}

int ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned style) {
    MessageBoxCall call{owner, text, caption.isEmpty() ? ShellTexts::ErrorCaption() : caption,
                        style};
    // A copy: a responder may hang another in its own place while it answers.
    const MessageBoxResponder* attached = WindowAttachment::Find<MessageBoxResponder>(owner);
    if (const MessageBoxResponder responder =
            attached ? *attached : MessageBoxResponderScope::Innermost())
        return responder(call);
    return RunBox(call);
}
