// SPDX-License-Identifier: MIT
// The frame's placement in its normal state, as the settings keep it.
#pragma once

#include <QPoint>
#include <QSize>

class QWidget;
struct WindowState;

// What the settings' X, Y, W and H hold: the frame's last placement in its normal state, so that
// a maximized or minimized frame saves the placement it comes back to. W and H are the size
// without the window manager's decorations, X and Y the outer position.
class FramePlacement {
public:
    // Puts window at the placement of state (a width or height below 1 as 1) and remembers that
    // placement as the normal one.
    void Restore(QWidget& window, const WindowState& state);
    // Remembers window's position and size while it is shown in its normal state.
    void Remember(const QWidget& window);
    // Writes X, Y, W, H (the normal placement) and Maximized of window into state. Where the
    // platform does not tell a window its position, X and Y keep what they held.
    void Capture(const QWidget& window, WindowState& state) const;

    // Whether a program can learn where its windows are on this platform (not on Wayland).
    static bool PlatformKnowsPosition();
    // As if the platform did (or did not) tell the window its position.
    void SetPositionKnown(bool known) { positionKnown_ = known; }

private:
    // Shown, and neither minimized, maximized nor full screen.
    static bool InNormalState(const QWidget& window);

    QPoint normalPos_;
    QSize normalSize_;
    bool positionKnown_ = PlatformKnowsPosition();
};
