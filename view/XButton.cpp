// SPDX-License-Identifier: MIT
// One column header of the header band.
#include "view/XButton.h"

XButton::XButton(const QString& caption, bool visible, int width)
    : Caption(caption), Visible(visible ? 1 : 0), Width(static_cast<int16_t>(width)) {
    Place.setCoords(0, 0, 0, 0);
    Rect.setCoords(0, 0, 0, 0);
}
