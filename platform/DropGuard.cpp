// SPDX-License-Identifier: MIT
// The drop guard: one hold on the drop switch, taken at construction, given back at destruction.
#include "platform/DropGuard.h"

#include "platform/DropSwitch.h"

DropGuard::DropGuard(const QWidget* owner) : switch_(DropSwitch::Find(owner)) {
    if (switch_)
        switch_->Hold();
}

DropGuard::~DropGuard() {
    if (switch_)
        switch_->Release();
}
