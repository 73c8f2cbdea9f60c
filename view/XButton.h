// SPDX-License-Identifier: MIT
// One column header of the header band: a plain record, not a window.
#pragma once

#include <QRect>
#include <QString>
#include <cstdint>

class XButton {
public:
    // Copies the caption; Rect starts all zero; Column is set when the bar adds the button.
    XButton(const QString& caption, bool visible, int width);
    XButton(const XButton&) = delete;
    XButton& operator=(const XButton&) = delete;

    QString Caption;
    int16_t Visible = 0;
    int16_t Width = 0; // in design units (DesignScale)
    int16_t Column = 0;
    // Where the header lies in the band now, in design units: the layout, the hit test and the
    // boundary drag work on it. The coordinates are inclusive: the header covers Place.left()
    // to Place.right() and Place.top() to Place.bottom().
    QRect Place;
    // The same in pixels of the band, inclusive: where the header is drawn and where the list
    // draws its cells. Made from Place by each layout and drag.
    QRect Rect;
    XButton* NextButton = nullptr;
    XButton* PrevButton = nullptr;
};
