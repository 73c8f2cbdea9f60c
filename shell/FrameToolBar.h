// SPDX-License-Identifier: MIT
// The frame's toolbar (id 32041): seven command buttons with their gaps, and the held hints.
#pragma once

#include <QToolBar>

class CommandRouter;

// The router's actions of New, Open, Add Files, Extract Files, Delete Files, Exit and Help
// contents, each with its glyph, and the design's gaps after them (in border widths, scaled). Not
// movable, not floatable; the font is the gadget font of 10 points.
//
// While hints are held, a button's hint does not reach the hint field: after a window closes, the
// window system re-enters the button the pointer rests on, and that is no hover. The owner holds
// them then and lets them go once the pointer moves.
class FrameToolBar : public QToolBar {
    Q_OBJECT

public:
    // router outlives the bar.
    FrameToolBar(QWidget* frame, CommandRouter& router);

    void HoldHints(bool hold) { hintsHeld_ = hold; }
    bool HintsHeld() const { return hintsHeld_; }

protected:
    // A hint from a button comes up through the bar on its way to the frame.
    bool event(QEvent* event) override;

private:
    bool hintsHeld_ = false;
};
