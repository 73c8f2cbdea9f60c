// SPDX-License-Identifier: MIT
// The registered status-bar text gadgets.
#include "view/StatusGadgets.h"

#include <QLabel>
#include <QPointer>

namespace {
// Keeps the two registered labels in function-local static QPointers, made on first use; Set
// overwrites both, and the getters give null before any registration as well as after a label's
// destruction.
QPointer<QLabel>& SelectedGadget() {
    static QPointer<QLabel> gadget;
    return gadget;
}

QPointer<QLabel>& TotalGadget() {
    static QPointer<QLabel> gadget;
    return gadget;
}
} // namespace

void StatusGadgets::Set(QLabel* selected, QLabel* total) {
    SelectedGadget() = selected;
    TotalGadget() = total;
}

QLabel* StatusGadgets::Selected() {
    return SelectedGadget();
}

QLabel* StatusGadgets::Total() {
    return TotalGadget();
}
