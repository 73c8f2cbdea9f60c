// SPDX-License-Identifier: MIT
// The interface font the windows ask for by name, size and weight.
#include "platform/DesignFont.h"

#include <QtGlobal>

namespace {

qreal& Zoom() {
    static qreal zoom = 1.0;
    return zoom;
}

} // namespace

void SetDesignFontZoom(qreal zoom) {
    Zoom() = zoom > 0 ? zoom : 1.0;
}

qreal DesignFontZoom() {
    return Zoom();
}

QFont DesignFont(int pointSize, int weight) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF((pointSize > 0 ? pointSize : 8) * Zoom());
    font.setWeight(QFont::Weight(qBound(1, weight > 0 ? weight : 400, 1000)));
    font.setStyleHint(QFont::SansSerif);
    return font;
}
