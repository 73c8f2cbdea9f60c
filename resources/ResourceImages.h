// SPDX-License-Identifier: MIT
// The program's own images, looked up by resource number: icons, toolbar glyphs and cursors.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QPixmap>

// Icons 1001 (frame) and 1002 (archive window); a null icon for any other number.
QIcon ResourceIcon(int id);
// Icon 1001 or 1002 drawn at size x size pixels; a null image for any other number or a size
// below 1. Needs no window system, so build tools can draw the installed icons with it.
QImage ResourceIconImage(int id, int size);
// Toolbar glyphs 2001, 24041, 24042, 24310, 24328, 24331, 24332 (16x16); null for others.
QPixmap ResourceBitmap(int id);
// The same glyph painted for a screen of device pixel ratio ratio (16 x 16 logical pixels of
// 16 x ratio device pixels each way), so that it stays sharp there; ratio below 1 reads as 1.
QPixmap ResourceBitmap(int id, qreal ratio);
// Cursors 24500 (column boundary), 24501 and 24502 (dragging one or several entries over a
// target), 24503 (no target); the arrow cursor for any other number. Painted for a screen of
// device pixel ratio ratio (32 x 32 logical pixels, the hot spot where it lies at ratio 1), so
// that a cursor is as large and as sharp there as the rest of the window; below 1 reads as 1.
QCursor ResourceCursor(int id, qreal ratio = 1.0);
