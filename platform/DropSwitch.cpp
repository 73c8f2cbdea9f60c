// SPDX-License-Identifier: MIT
// The drop switch: attached to a frame, found from its dialogs' owners, counted holds.
#include "platform/DropSwitch.h"

#include <QWidget>

DropSwitch::DropSwitch(QWidget* frame) : QObject(frame) {
    setObjectName(QStringLiteral("DropSwitch"));
}

DropSwitch* DropSwitch::Install(QWidget* frame, std::initializer_list<QWidget*> targets) {
    delete frame->findChild<DropSwitch*>(QString(), Qt::FindDirectChildrenOnly);
    auto* sw = new DropSwitch(frame);
    for (QWidget* target : targets)
        if (target)
            sw->targets_.emplace_back(target);
    sw->SetAll(true);
    return sw;
}

DropSwitch* DropSwitch::Find(const QWidget* from) {
    // A dialog opened from another dialog is owned by that dialog's window: walk up the owners.
    for (const QWidget* w = from ? from->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (auto* sw = w->findChild<DropSwitch*>(QString(), Qt::FindDirectChildrenOnly))
            return sw;
    }
    return nullptr;
}

void DropSwitch::Hold() {
    ++holds_;
    SetAll(false);
}

void DropSwitch::Release() {
    if (holds_ == 0)
        return;
    if (--holds_ == 0)
        SetAll(true);
}

void DropSwitch::SetAll(bool on) {
    for (const QPointer<QWidget>& target : targets_)
        if (target)
            target->setAcceptDrops(on);
}
