// SPDX-License-Identifier: MIT
// Where an extraction run hands its extracted files: a receiver, a delivery, the drop point.
#pragma once

#include "platform/DropBlock.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>

// The window entries were dragged onto, as the run sees it. A target is given when it has a
// receiver and a delivery. The run hands the dropped-files block to Deliver through a queued
// call in the receiver's thread, never from inside the run: whoever delivers it (our own
// DropFiles, an XDND hand-over to another program) runs after the run has ended. The delivery
// owns the block from then on. A receiver destroyed before the queued call runs gets nothing.
struct DropTarget {
    QPointer<QObject> Receiver;
    std::function<void(DropBlock block)> Deliver;
    // The drop point in the target's client coordinates (16-bit in the block).
    QPoint Point;
    // Set when the point lies outside the target's client area.
    bool NonClient = false;

    bool IsGiven() const { return !Receiver.isNull() && bool(Deliver); }
};
