// SPDX-License-Identifier: MIT
// Builds dialogs from templates: dialog units to pixels, controls found by number.
#include "platform/DialogBuilder.h"

#include "platform/DesignFont.h"
#include "platform/DesignScale.h"
#include "platform/ListBox.h"
#include "resources/ResourceImages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

namespace {

const char* const kIdProperty = "controlId";
const char* const kHookName = "qbxDialogCommandHook";
// An icon control takes the size of its icon, whatever the template gives it.
constexpr int kIconSize = 32;

// Holds a dialog's command hook and turns Escape and close requests into command 2.
class CommandHook : public QObject {
public:
    CommandHook(QDialog* dlg, std::function<void(int)> fn) : QObject(dlg), fn_(std::move(fn)) {
        setObjectName(kHookName);
        dlg->installEventFilter(this);
    }
    void Run(int id) const {
        if (fn_)
            fn_(id);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        bool escape = e->type() == QEvent::KeyPress &&
                      static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape &&
                      static_cast<QKeyEvent*>(e)->modifiers() == Qt::NoModifier;
        if (escape || e->type() == QEvent::Close) {
            e->ignore();
            Run(2);
            return true;
        }
        return false;
    }

private:
    std::function<void(int)> fn_;
};

void RunHook(QDialog* dlg, int id) {
    if (auto* hook = dlg->findChild<CommandHook*>(kHookName, Qt::FindDirectChildrenOnly))
        hook->Run(id);
}

bool IsLabel(DialogControl::Kind k) {
    return k == DialogControl::Static || k == DialogControl::LText || k == DialogControl::RText ||
           k == DialogControl::CText || k == DialogControl::Icon;
}

QWidget* MakeLabel(const DialogControl& c, QWidget* parent) {
    auto* label = new QLabel(c.text, parent);
    Qt::Alignment align = Qt::AlignLeft;
    if (c.kind == DialogControl::RText)
        align = Qt::AlignRight;
    else if (c.kind == DialogControl::CText || c.kind == DialogControl::Icon)
        align = Qt::AlignHCenter;
    label->setAlignment(align | Qt::AlignTop);
    label->setWordWrap(c.kind != DialogControl::Icon && c.kind != DialogControl::Static);
    if (c.kind == DialogControl::Icon) {
        // The text names the icon resource; the control shows the image instead.
        label->clear();
        label->setPixmap(ResourceIcon(c.text.toInt()).pixmap(kIconSize, kIconSize));
    }
    if (c.style & dlg::SS_NOPREFIX)
        label->setTextFormat(Qt::PlainText);
    return label;
}

// A black frame: one pixel lines in the foreground colour, a plain line when one unit tall.
QWidget* MakeBlackFrame(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(1);
    return frame;
}

QWidget* MakeButton(QDialog* dlg, const DialogControl& c) {
    auto* button = new QPushButton(c.text, dlg);
    button->setDefault(c.kind == DialogControl::DefPushButton);
    const int id = c.id;
    QObject::connect(button, &QPushButton::clicked, dlg, [dlg, id] { RunHook(dlg, id); });
    return button;
}

QWidget* MakeEdit(const DialogControl& c, QWidget* parent) {
    auto* edit = new QLineEdit(c.text, parent);
    edit->setReadOnly(c.style & dlg::ES_READONLY);
    if (c.style & dlg::ES_PASSWORD)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QWidget* MakeCombo(const DialogControl& c, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setEditable((c.style & dlg::CBS_TYPEMASK) == dlg::CBS_DROPDOWN);
    return combo;
}

// State carried from one control to the next while a template is built.
struct BuildState {
    QDialog* dlg;
    QButtonGroup* radios = nullptr;
    QLabel* waitingLabel = nullptr; // a label whose mnemonic goes to the next control
    // The last label's text (or titled group box's) and the label, for the field after it.
    QString nameText = QString();
    QLabel* nameLabel = nullptr;
};

// A label's text as a name: single '&' marks dropped, "&&" kept as one '&'.
QString WithoutMnemonics(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && ++i >= text.size())
            break;
        out += text[i];
    }
    return out;
}

// Notes what a label or a titled group box would name the field that follows it.
void NoteLabel(BuildState& st, const DialogControl& c, QWidget* w) {
    if (c.kind == DialogControl::Icon)
        return;
    const bool prefix = !(c.style & dlg::SS_NOPREFIX);
    if (auto* label = qobject_cast<QLabel*>(w)) {
        st.nameText = prefix ? WithoutMnemonics(c.text) : c.text;
        st.nameLabel = label;
    } else if (c.kind == DialogControl::GroupBox && !c.text.isEmpty()) {
        st.nameText = WithoutMnemonics(c.text);
        st.nameLabel = nullptr;
    }
}

// A field (edit, list, combo box) is named by the label before it, which also becomes its
// buddy; a screen reader has no other way to tell what the field is for.
void NameFromLabel(BuildState& st, const DialogControl& c, QWidget* w) {
    const bool field = c.kind == DialogControl::Edit || c.kind == DialogControl::ListBox ||
                       c.kind == DialogControl::ComboBox;
    if (field && !st.nameText.isEmpty()) {
        w->setAccessibleName(st.nameText);
        if (st.nameLabel && !st.nameLabel->buddy())
            st.nameLabel->setBuddy(w);
    }
    st.nameText.clear();
    st.nameLabel = nullptr;
}

QWidget* MakeRadio(BuildState& st, const DialogControl& c) {
    auto* radio = new QRadioButton(c.text, st.dlg);
    if (!st.radios || (c.style & dlg::WS_GROUP)) {
        st.radios = new QButtonGroup(st.dlg);
        st.radios->setExclusive(true);
    }
    st.radios->addButton(radio, c.id);
    return radio;
}

QWidget* MakeControl(BuildState& st, const DialogControl& c) {
    switch (c.kind) {
    case DialogControl::PushButton:
    case DialogControl::DefPushButton:
        return MakeButton(st.dlg, c);
    case DialogControl::Edit:
        return MakeEdit(c, st.dlg);
    case DialogControl::CheckBox:
        return new QCheckBox(c.text, st.dlg);
    case DialogControl::RadioButton:
        return MakeRadio(st, c);
    case DialogControl::GroupBox:
        return new QGroupBox(c.text, st.dlg);
    case DialogControl::ListBox:
        return new ::ListBox(st.dlg);
    case DialogControl::ComboBox:
        return MakeCombo(c, st.dlg);
    case DialogControl::Static:
        if ((c.style & dlg::SS_TYPEMASK) == dlg::SS_BLACKFRAME)
            return MakeBlackFrame(st.dlg);
        return MakeLabel(c, st.dlg);
    default:
        return MakeLabel(c, st.dlg);
    }
}

void PlaceControl(BuildState& st, const DialogControl& c, QWidget* w, const QFont& font) {
    w->setObjectName(QStringLiteral("ctl%1").arg(c.id));
    w->setProperty(kIdProperty, c.id);
    w->setGeometry(DialogBuilder::ToPixels(font, c.rect));
    if (c.kind == DialogControl::Icon)
        w->resize(kIconSize, kIconSize);
    w->setEnabled(!(c.style & dlg::WS_DISABLED));
    if (c.hidden)
        w->hide();
    if (c.kind == DialogControl::GroupBox)
        w->lower(); // a frame around controls must not cover them
    if (c.kind != DialogControl::RadioButton)
        st.radios = nullptr;
    if (IsLabel(c.kind) || c.kind == DialogControl::GroupBox) {
        auto* label = qobject_cast<QLabel*>(w);
        if (label && c.text.contains('&') && !(c.style & dlg::SS_NOPREFIX))
            st.waitingLabel = label;
        NoteLabel(st, c, w);
        return;
    }
    NameFromLabel(st, c, w);
    if (st.waitingLabel)
        st.waitingLabel->setBuddy(w);
    st.waitingLabel = nullptr;
}

// The old group box drew its title across the top line of its frame; ours puts the title above
// the frame, which then runs through the first row of controls the template placed inside it.
// The frame grows up (and down) until its content area holds every control within it.
void FitGroupFrame(QWidget* group, const QRect& units, const DialogTemplateData& t,
                   const std::vector<QWidget*>& made, int dialogHeight) {
    int top = group->geometry().top(), bottom = group->geometry().bottom();
    const QMargins margins = group->contentsMargins();
    for (std::size_t i = 0; i < made.size(); ++i) {
        if (made[i] == group || !units.contains(t.controls[i].rect))
            continue;
        top = std::min(top, made[i]->geometry().top() - margins.top());
        bottom = std::max(bottom, made[i]->geometry().bottom() + margins.bottom());
    }
    QRect r = group->geometry();
    r.setTop(std::max(0, top));
    r.setBottom(std::min(dialogHeight - 1, bottom));
    group->setGeometry(r);
}

} // namespace

void DialogBuilder::Build(QDialog* dlg, const DialogTemplateData& t) {
    const QFont font = TemplateFont(t);
    dlg->setFont(font);
    dlg->setWindowTitle(t.caption);
    BuildState st{dlg};
    std::vector<QWidget*> made;
    for (const DialogControl& c : t.controls) {
        made.push_back(MakeControl(st, c));
        PlaceControl(st, c, made.back(), font);
    }
    const QSize size = ToPixels(font, t.rect).size();
    for (std::size_t i = 0; i < made.size(); ++i) {
        if (t.controls[i].kind == DialogControl::GroupBox)
            FitGroupFrame(made[i], t.controls[i].rect, t, made, size.height());
    }
    dlg->setFixedSize(size);
}

QWidget* DialogBuilder::Control(const QWidget* dlg, int id) {
    for (QWidget* w : dlg->findChildren<QWidget*>()) {
        QVariant v = w->property(kIdProperty);
        if (v.isValid() && v.toInt() == id)
            return w;
    }
    return nullptr;
}

std::vector<QWidget*> DialogBuilder::Controls(QWidget* dlg) {
    std::vector<QWidget*> out;
    for (QObject* o : dlg->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && w->property(kIdProperty).isValid())
            out.push_back(w);
    }
    return out;
}

void DialogBuilder::SetCommandHook(QDialog* dlg, std::function<void(int)> hook) {
    delete dlg->findChild<CommandHook*>(kHookName, Qt::FindDirectChildrenOnly);
    new CommandHook(dlg, std::move(hook));
}

// The old platform's base units: the average width of the 52 letters, rounded, and the height.
// Measured as the design scale measures the interface font, so both follow the same metrics.
QSize DialogBuilder::BaseUnits(const QFont& f) {
    return DesignScale::BaseUnits(f);
}

QRect DialogBuilder::ToPixels(const QFont& f, const QRect& units) {
    const QSize base = BaseUnits(f);
    auto scale = [](int v, int unit, int div) { return (v * unit + div / 2) / div; };
    return QRect(scale(units.x(), base.width(), 4), scale(units.y(), base.height(), 8),
                 scale(units.width(), base.width(), 4), scale(units.height(), base.height(), 8));
}

QFont DialogBuilder::TemplateFont(const DialogTemplateData& t) {
    QFont f = DesignFont(t.fontPoint, t.fontWeight);
    if (!t.fontName.isEmpty())
        f.setFamily(t.fontName);
    return f;
}
