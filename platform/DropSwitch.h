// SPDX-License-Identifier: MIT
// The frame's switch for the acceptance of dropped files, shared by every dialog that holds it.
#pragma once

#include <QObject>
#include <QPointer>
#include <initializer_list>
#include <vector>

class QWidget;

// Attached to the frame window as a child object, so it lives and dies with the frame and is
// found from any widget the frame owns; there is no registry besides. While it is held at least
// once, its targets accept no dropped files; when the last hold ends they all accept drops again,
// whatever they did before the first (the old switch kept no earlier state either).
class DropSwitch : public QObject {
    Q_OBJECT

public:
    // Attaches a switch for targets to frame, replacing one attached before; null targets are
    // skipped and a target destroyed later is forgotten. Targets are switched in the order given
    // and accept drops afterwards. Returns the switch, owned by frame.
    static DropSwitch* Install(QWidget* frame, std::initializer_list<QWidget*> targets);
    // The switch attached to from's window or, failing that, to the window owning that one, and
    // so on up; null for a null from or when none is found.
    static DropSwitch* Find(const QWidget* from);

    // Switches every target off and counts one hold.
    void Hold();
    // Ends one hold; the last one switches every target on. Does nothing while none is held.
    void Release();
    int Holds() const { return holds_; }

private:
    explicit DropSwitch(QWidget* frame);
    void SetAll(bool on);

    std::vector<QPointer<QWidget>> targets_;
    int holds_ = 0;
};
