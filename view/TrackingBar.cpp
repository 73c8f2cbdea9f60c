// SPDX-License-Identifier: MIT
// The inverted bar of a column boundary drag.
#include "view/TrackingBar.h"

#include <QPainter>

TrackingBar::TrackingBar(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void TrackingBar::ShowAt(int x) {
    x_ = x;
    setGeometry(x - 1, 0, 3, parentWidget()->height());
    raise();
    show();
}

void TrackingBar::paintEvent(QPaintEvent*) {
    // Painted after the siblings beneath it, so the destination holds their pixels.
    QPainter p(this);
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.fillRect(rect(), Qt::black);
}
