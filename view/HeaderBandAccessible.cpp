// SPDX-License-Identifier: MIT
// The header band's interface: visible column headers, then the list control.
#include "view/HeaderBandAccessible.h"

#include "view/HeaderButtonAccessible.h"
#include "view/TListWin.h"

HeaderBandAccessible::HeaderBandAccessible(TListWin* band)
    : QAccessibleWidget(band, QAccessible::Grouping), band_(band) {}

HeaderBandAccessible::~HeaderBandAccessible() {
    std::map<int, QAccessible::Id> headers;
    headers.swap(headers_);
    for (const auto& [column, id] : headers)
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface* HeaderBandAccessible::Factory(const QString& className, QObject* object) {
    if (className != QLatin1String("TListWin"))
        return nullptr;
    auto* band = qobject_cast<TListWin*>(object);
    return band ? new HeaderBandAccessible(band) : nullptr;
}

void HeaderBandAccessible::InstallFactory() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&HeaderBandAccessible::Factory);
}

QAccessible::Role HeaderBandAccessible::role() const {
    return QAccessible::Grouping;
}

TListWin* HeaderBandAccessible::Band() const {
    return band_.data();
}

int HeaderBandAccessible::HeaderCount() const {
    int n = 0;
    if (TListWin* band = Band())
        for (const XButton* b = band->Buttons.Head; b; b = b->NextButton)
            n += b->Visible ? 1 : 0;
    return n;
}

int HeaderBandAccessible::childCount() const {
    TListWin* band = Band();
    return band ? HeaderCount() + (band->List ? 1 : 0) : 0;
}

QAccessibleInterface* HeaderBandAccessible::child(int index) const {
    TListWin* band = Band();
    if (!band || index < 0)
        return nullptr;
    for (const XButton* b = band->Buttons.Head; b; b = b->NextButton)
        if (b->Visible && index-- == 0)
            return Header(b->Column);
    return index == 0 && band->List ? QAccessible::queryAccessibleInterface(band->List) : nullptr;
}

int HeaderBandAccessible::indexOfChild(const QAccessibleInterface* child) const {
    TListWin* band = Band();
    if (!band || !child)
        return -1;
    if (band->List && child->object() == band->List)
        return HeaderCount();
    const auto* header = dynamic_cast<const HeaderButtonAccessible*>(child);
    if (!header)
        return -1;
    int index = 0;
    for (const XButton* b = band->Buttons.Head; b; b = b->NextButton) {
        if (!b->Visible)
            continue;
        if (b->Column == header->Column())
            return index;
        ++index;
    }
    return -1;
}

QAccessibleInterface* HeaderBandAccessible::childAt(int x, int y) const {
    for (int i = 0; i < childCount(); ++i) {
        QAccessibleInterface* c = child(i);
        if (c && c->rect().contains(x, y))
            return c;
    }
    return nullptr;
}

QAccessibleInterface* HeaderBandAccessible::Header(int column) const {
    TListWin* band = Band();
    const XButton* b = band ? band->Buttons.Find(column) : nullptr;
    if (!b || !b->Visible)
        return nullptr;
    if (auto it = headers_.find(column); it != headers_.end())
        return QAccessible::accessibleInterface(it->second);
    auto* header = new HeaderButtonAccessible(const_cast<HeaderBandAccessible*>(this), column);
    headers_[column] = QAccessible::registerAccessibleInterface(header);
    return header;
}
