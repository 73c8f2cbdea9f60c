// SPDX-License-Identifier: MIT
// Paints the program's icons, toolbar glyphs and cursors; none is taken from elsewhere.
#include "resources/ResourceImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QtMath>

namespace {

// A crate with a zipper down its front: the program's mark, scaled to size.
void PaintCrate(QPainter& p, int size, const QColor& body) {
    const qreal s = size / 16.0;
    p.scale(s, s);
    p.setPen(QPen(Qt::black, 1.0 / s * (s > 1 ? 1.5 : 1)));
    p.setBrush(body);
    p.drawRect(QRectF(1.5, 3.5, 13, 11));
    p.setBrush(body.darker(130));
    p.drawRect(QRectF(1.5, 1.5, 13, 2));
    p.setPen(QPen(Qt::black, 1));
    for (int y = 4; y < 14; y += 2)
        p.drawLine(QPointF(7, y + 0.5), QPointF(9, y + 0.5));
}

// On an image, not a pixmap, so that the icon can be drawn where no window system is reached.
QImage Crate(int size, const QColor& body) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    PaintCrate(p, size, body);
    return image;
}

void Page(QPainter& p) {
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}}));
    p.drawLine(10, 1, 10, 4);
    p.drawLine(10, 4, 13, 4);
}

// Painted in logical pixels on a pixmap of ratio device pixels to each.
QPixmap Glyph(int id, qreal ratio) {
    QPixmap pm(qCeil(16 * ratio), qCeil(16 * ratio));
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // A one-pixel line at a whole coordinate covers the pixel right of and below it; scaled up,
    // it would straddle the boundary instead, so the pen moves to that pixel's centre.
    if (ratio != 1.0)
        p.translate(0.5, 0.5);
    switch (id) {
    case 24331: // New: a blank page with a spark
        Page(p);
        p.setPen(QColor(200, 150, 0));
        p.drawLine(5, 8, 11, 8);
        p.drawLine(8, 5, 8, 11);
        break;
    case 24332: // Open: a folder lifting its lid
        p.setPen(Qt::black);
        p.setBrush(QColor(230, 190, 60));
        p.drawRect(1, 5, 12, 9);
        p.setBrush(QColor(250, 220, 110));
        p.drawPolygon(QPolygon({{3, 8}, {15, 8}, {13, 14}, {1, 14}}));
        p.drawLine(2, 4, 6, 4);
        break;
    case 24041: // Add Files: the crate with a plus
        PaintCrate(p, 16, QColor(190, 150, 90));
        p.setPen(QPen(QColor(0, 140, 0), 2));
        p.drawLine(11, 9, 11, 15);
        p.drawLine(8, 12, 14, 12);
        break;
    case 24042: // Extract Files: an arrow leaving the crate
        PaintCrate(p, 16, QColor(190, 150, 90));
        p.setPen(QPen(QColor(0, 0, 180), 2));
        p.drawLine(11, 14, 11, 7);
        p.drawLine(8, 10, 11, 7);
        p.drawLine(14, 10, 11, 7);
        break;
    case 24328: // Delete Files: a red cross
        p.setPen(QPen(QColor(200, 0, 0), 2));
        p.drawLine(3, 3, 13, 13);
        p.drawLine(13, 3, 3, 13);
        break;
    case 24310: // Exit: a door with an arrow
        p.setPen(Qt::black);
        p.setBrush(QColor(150, 100, 60));
        p.drawRect(2, 1, 8, 14);
        p.setPen(QPen(QColor(0, 120, 0), 2));
        p.drawLine(7, 8, 14, 8);
        p.drawLine(12, 6, 14, 8);
        p.drawLine(12, 10, 14, 8);
        break;
    case 2001: { // Help contents: a question mark on a blue disc
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 90, 200));
        p.drawEllipse(1, 1, 14, 14);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(11);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    default:
        return QPixmap();
    }
    return pm;
}

// A cursor's picture: 32 x 32 logical pixels, painted at the screen's ratio.
QPixmap CursorPixmap(qreal ratio) {
    QPixmap pm(qCeil(32 * ratio), qCeil(32 * ratio));
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    return pm;
}

// Aliased strokes at whole coordinates cover the pixel right of and below them; scaled up they
// would straddle it, so the pen moves to that pixel's centre, as for the glyphs.
void AlignStrokes(QPainter& p, qreal ratio) {
    if (ratio != 1.0)
        p.translate(0.5, 0.5);
}

// The window system takes a cursor's picture and hot spot in device pixels.
QCursor CursorAt(const QPixmap& pm, int hotX, int hotY) {
    const qreal ratio = pm.devicePixelRatio();
    return QCursor(pm, qRound(hotX * ratio), qRound(hotY * ratio));
}

QCursor BoundaryCursor(qreal ratio) {
    QPixmap pm = CursorPixmap(ratio);
    QPainter p(&pm);
    AlignStrokes(p, ratio);
    const auto arrows = [&p](const QColor& c, int w) {
        p.setPen(QPen(c, w));
        p.drawLine(15, 6, 15, 26);
        p.drawLine(17, 6, 17, 26);
        p.drawLine(6, 16, 26, 16);
        p.drawLine(6, 16, 10, 12);
        p.drawLine(6, 16, 10, 20);
        p.drawLine(26, 16, 22, 12);
        p.drawLine(26, 16, 22, 20);
    };
    arrows(Qt::white, 3);
    arrows(Qt::black, 1);
    p.end();
    return CursorAt(pm, 16, 16);
}

QCursor DragCursor(int pages, qreal ratio) {
    QPixmap pm = CursorPixmap(ratio);
    QPainter p(&pm);
    AlignStrokes(p, ratio);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({{0, 0}, {0, 14}, {4, 10}, {8, 16}, {10, 15}, {7, 9}, {12, 9}}));
    for (int i = pages - 1; i >= 0; --i)
        p.drawRect(12 + 3 * i, 14 + 3 * i, 10, 12);
    p.end();
    return CursorAt(pm, 0, 0);
}

QCursor NoDropCursor(qreal ratio) {
    QPixmap pm = CursorPixmap(ratio);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 5));
    p.drawEllipse(6, 6, 20, 20);
    p.setPen(QPen(Qt::black, 3));
    p.drawEllipse(6, 6, 20, 20);
    p.drawLine(9, 9, 23, 23);
    p.end();
    return CursorAt(pm, 16, 16);
}

} // namespace

QImage ResourceIconImage(int id, int size) {
    if ((id != 1001 && id != 1002) || size <= 0)
        return QImage();
    return Crate(size, id == 1001 ? QColor(200, 160, 90) : QColor(120, 160, 210));
}

QIcon ResourceIcon(int id) {
    if (id != 1001 && id != 1002)
        return QIcon();
    QIcon icon;
    for (int size : {16, 32, 48})
        icon.addPixmap(QPixmap::fromImage(ResourceIconImage(id, size)));
    return icon;
}

QPixmap ResourceBitmap(int id) {
    return Glyph(id, 1.0);
}

QPixmap ResourceBitmap(int id, qreal ratio) {
    return Glyph(id, ratio < 1 ? 1.0 : ratio);
}

QCursor ResourceCursor(int id, qreal ratio) {
    ratio = ratio < 1 ? 1.0 : ratio;
    switch (id) {
    case 24500:
        return BoundaryCursor(ratio);
    case 24501:
        return DragCursor(1, ratio);
    case 24502:
        return DragCursor(2, ratio);
    case 24503:
        return NoDropCursor(ratio);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}
