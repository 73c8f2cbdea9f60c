// SPDX-License-Identifier: MIT
// One column header of the band: its caption, sorted state, place and press action.
#include "view/HeaderButtonAccessible.h"

#include "resources/CommandIds.h"
#include "resources/ShellTexts.h"
#include "view/HeaderBandAccessible.h"
#include "view/TListWin.h"
#include "view/ZReadSort.h"

#include <QWindow>

HeaderButtonAccessible::HeaderButtonAccessible(HeaderBandAccessible* band, int column)
    : band_(band), column_(column) {}

XButton* HeaderButtonAccessible::Button() const {
    TListWin* band = band_->Band();
    XButton* b = band ? band->Buttons.Find(column_) : nullptr;
    return b && b->Visible ? b : nullptr;
}

bool HeaderButtonAccessible::Sorted() const {
    TListWin* band = band_->Band();
    const auto* list = band ? qobject_cast<const ZReadSort*>(band->List) : nullptr;
    return list && list->SortCode() == sortcode::OfColumn(column_);
}

bool HeaderButtonAccessible::isValid() const {
    return Button() != nullptr;
}

QObject* HeaderButtonAccessible::object() const {
    return nullptr;
}

QWindow* HeaderButtonAccessible::window() const {
    return band_->window();
}

QAccessibleInterface* HeaderButtonAccessible::parent() const {
    return band_;
}

QAccessibleInterface* HeaderButtonAccessible::child(int) const {
    return nullptr;
}

int HeaderButtonAccessible::childCount() const {
    return 0;
}

int HeaderButtonAccessible::indexOfChild(const QAccessibleInterface*) const {
    return -1;
}

QAccessibleInterface* HeaderButtonAccessible::childAt(int, int) const {
    return nullptr;
}

QString HeaderButtonAccessible::text(QAccessible::Text type) const {
    const XButton* b = Button();
    if (!b)
        return QString();
    if (type == QAccessible::Name)
        return b->Caption;
    if (type == QAccessible::Description && Sorted())
        return ShellTexts::SortedHeaderState();
    return QString();
}

void HeaderButtonAccessible::setText(QAccessible::Text, const QString&) {}

QRect HeaderButtonAccessible::rect() const {
    TListWin* band = band_->Band();
    const XButton* b = Button();
    if (!band || !b)
        return QRect();
    return QRect(band->mapToGlobal(b->Rect.topLeft()), b->Rect.size());
}

QAccessible::Role HeaderButtonAccessible::role() const {
    return QAccessible::ColumnHeader;
}

QAccessible::State HeaderButtonAccessible::state() const {
    QAccessible::State st;
    TListWin* band = band_->Band();
    const XButton* b = Button();
    if (!band || !b) {
        st.invalid = true;
        return st;
    }
    // Headers laid beyond the band's right edge are there but not seen.
    if (b->Rect.left() >= band->width()) {
        st.invisible = true;
        st.offscreen = true;
    }
    return st;
}

void* HeaderButtonAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList HeaderButtonAccessible::actionNames() const {
    return isValid() ? QStringList{pressAction()} : QStringList{};
}

// The same command a click on the header sends to the list.
void HeaderButtonAccessible::doAction(const QString& actionName) {
    TListWin* band = band_->Band();
    if (actionName == pressAction() && band && Button())
        Q_EMIT band->ListCommand(cmd::SortFirst + column_);
}

QStringList HeaderButtonAccessible::keyBindingsForAction(const QString&) const {
    return {};
}
