// SPDX-License-Identifier: MIT
// Where the program puts a window it opens for another: over its owner, wholly on one screen.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

// A window the program opens over another (a message box, the help window) is placed by the
// program itself: the window manager may put a window it has no position for anywhere, and the
// toolkit's own guess offsets it by a frame it does not know.
namespace WindowPlacement {

// The window a window opened for owner belongs over: owner's own window when it is shown, else
// the nearest shown window among its parents, else the active window; null when there is none.
QWidget* Anchor(QWidget* owner);
// The screen that holds the middle of anchor (the primary screen when anchor is null).
QScreen* ScreenOf(const QWidget* anchor);
// The decorations the window manager puts around anchor's window (none when unknown).
QMargins FrameOf(const QWidget* anchor);
// The outer rectangle, decorations included, for a window of outer size outer placed over
// anchor: centred on anchor's outer rectangle (on the screen when anchor is null) and moved
// wholly into the screen's available area as far as it fits, its top-left corner always inside.
QRect Over(const QWidget* anchor, QSize outer);
// Waits, handling events, until anchor's window is exposed (the window manager has mapped and
// placed it), at most timeoutMs; true at once for no anchor or one exposed already. A window
// shown a moment ago may not be placed yet, and its position then is not where it will be.
bool AwaitExposed(QWidget* anchor, int timeoutMs);
// Moves window (a top-level) over owner as Over says, taking its decorations to be those of
// the anchor's window; false, and nothing moved, when window has no size yet.
bool Place(QWidget* window, QWidget* owner);

} // namespace WindowPlacement
