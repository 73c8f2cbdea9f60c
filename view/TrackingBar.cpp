// SPDX-License-Identifier: MIT
// The inverted bar of a column boundary drag.
#include "view/TrackingBar.h"

#include <QPainter>

TrackingBar::TrackingBar(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void TrackingBar::ShowAt(int position, int left, int width) {
    x_ = position;
    setGeometry(left, 0, width, parentWidget()->height());
    raise();
    show();
}

void TrackingBar::paintEvent(QPaintEvent*) {
    // Painted after the siblings beneath it, so the destination holds their pixels.
    QPainter p(this);
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.fillRect(rect(), Qt::black);
}
