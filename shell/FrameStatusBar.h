// SPDX-License-Identifier: MIT
// The frame's status bar (id 32040): the selection and totals gadgets and the hint field.
#pragma once

#include <QStatusBar>

class QLabel;

// From left to right gadget 1000 (the selection text), gadget 1010 (the totals) and the message
// field (0), the hint field, which takes the rest of the bar. The two gadgets are as wide as the
// longest text either shows, and never narrower than the design's 30 average characters; the hint
// field never asks for room (its width policy is "ignored"), so a long hint cannot widen the
// frame. The font is the gadget font of 9 points.
class FrameStatusBar : public QStatusBar {
    Q_OBJECT

public:
    explicit FrameStatusBar(QWidget* frame);

    // Gadget 1000 or 1010, or the message field for 0; null for any other id.
    QLabel* Gadget(int id) const;

private:
    QLabel* selected_ = nullptr;
    QLabel* total_ = nullptr;
    QLabel* message_ = nullptr;
};
