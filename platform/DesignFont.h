// SPDX-License-Identifier: MIT
// The interface font the windows ask for by name, size and weight.
#pragma once

#include <QFont>

// "MS Sans Serif" of the given point size and weight (400 normal, 700 bold), a variable-pitch
// sans-serif face; fontconfig substitutes the nearest installed one.
QFont DesignFont(int pointSize = 8, int weight = 400);
// Every DesignFont is made zoom times the size it is asked for (1 unless set; a zoom of 0 or
// less sets 1): one knob for a larger interface font, which everything measured from it follows.
void SetDesignFontZoom(qreal zoom);
qreal DesignFontZoom();
