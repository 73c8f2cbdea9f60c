// SPDX-License-Identifier: MIT
// How one of our own windows takes files dragged out of one of our lists.
#pragma once

#include "platform/DropBlock.h"

#include <QObject>
#include <functional>

class QWidget;

// Attached to a window that accepts dropped files (the frame, the MDI area): files dragged out of
// our own lists reach it in-process as a dropped-files block, never through the desktop's drag
// protocol, which cannot talk to its own program.
class FileDropReceiver : public QObject {
    Q_OBJECT

public:
    using Delivery = std::function<void(const DropBlock& block)>;

    // Makes window a receiver of blocks handed to deliver; replaces an earlier one.
    static FileDropReceiver* Attach(QWidget* window, Delivery deliver);
    // The receiver for a drop on widget: the nearest of widget and its parents that has one and
    // accepts drops now; null when none does.
    static FileDropReceiver* Find(QWidget* widget);

    QWidget* Window() const;
    void Deliver(const DropBlock& block) const;

private:
    FileDropReceiver(QWidget* window, Delivery deliver);

    Delivery deliver_;
};
