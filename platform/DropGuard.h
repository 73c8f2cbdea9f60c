// SPDX-License-Identifier: MIT
// A scoped hold on the frame's drop switch: no dropped files are taken while a guard lives.
#pragma once

#include <QPointer>

class DropSwitch;
class QWidget;

// Holds the switch found from owner (DropSwitch::Find) for the guard's life: the frame and its
// MDI client take no dropped files until the last guard of that switch is gone. With a null
// owner, or when no switch is found (no frame, as in most tests), the guard does nothing. A
// switch destroyed first (the frame closed) is not touched again.
class DropGuard {
public:
    explicit DropGuard(const QWidget* owner);
    ~DropGuard();
    DropGuard(const DropGuard&) = delete;
    DropGuard& operator=(const DropGuard&) = delete;

    // Whether the guard holds a switch.
    bool Holding() const { return !switch_.isNull(); }

private:
    QPointer<DropSwitch> switch_;
};
