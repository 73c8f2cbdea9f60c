// SPDX-License-Identifier: MIT
// Design units to pixels by the interface font's metrics against the reference font's.
#include "platform/DesignScale.h"

#include "platform/DesignFont.h"
#include "platform/WindowAttachment.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QWidget>
#include <QtMath>

namespace {

// Inverse of a rounded scale: the d with round(d * f) <= pixel < round((d + 1) * f).
int FromPixels(int pixel, qreal f) {
    auto to = [f](int d) { return qRound(d * f); };
    int d = qFloor(pixel / f);
    while (to(d + 1) <= pixel)
        ++d;
    while (to(d) > pixel)
        --d;
    return d;
}

} // namespace

DesignScale::DesignScale(qreal x, qreal y) : x_(x > 0 ? x : 1), y_(y > 0 ? y : 1) {}

QSize DesignScale::BaseUnits(const QFont& font) {
    const QFontMetrics fm(font);
    const int letters = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return QSize((letters + 26) / 52, fm.height());
}

DesignScale DesignScale::ForFont(const QFont& font) {
    const QSize base = BaseUnits(font);
    return DesignScale(qreal(base.width()) / ReferenceAverageWidth,
                       qreal(base.height()) / ReferenceHeight);
}

DesignScale DesignScale::Current() {
    // Measured again only when the interface font changes.
    static QFont measured;
    static DesignScale scale;
    static bool known = false;
    const QFont font = DesignFont(8);
    if (!known || !(font == measured) || font.pointSizeF() != measured.pointSizeF()) {
        measured = font;
        scale = ForFont(font);
        known = true;
    }
    return scale;
}

DesignScale DesignScale::Of(const QWidget* widget) {
    if (const DesignScale* pinned = WindowAttachment::Find<DesignScale>(widget))
        return *pinned;
    return Current();
}

void DesignScale::Pin(QWidget* window, std::optional<DesignScale> scale) {
    if (scale)
        WindowAttachment::Set<DesignScale>(window, *scale);
    else
        WindowAttachment::Clear<DesignScale>(window);
}

qreal DesignScale::DeviceRatio(const QWidget* widget) {
    if (widget)
        return widget->devicePixelRatioF();
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

int DesignScale::X(int design) const {
    return qRound(design * x_);
}

int DesignScale::Y(int design) const {
    return qRound(design * y_);
}

int DesignScale::FromX(int pixel) const {
    return FromPixels(pixel, x_);
}

int DesignScale::FromY(int pixel) const {
    return FromPixels(pixel, y_);
}

int DesignScale::CoverX(int pixels) const {
    int d = qMax(0, qFloor(pixels / x_));
    while (X(d) < pixels)
        ++d;
    return d;
}
