// SPDX-License-Identifier: MIT
// The message field's eliding.
#include "shell/HintField.h"

#include <QPainter>
#include <QStyle>

namespace {
const QString kEllipsis = QStringLiteral("...");
}

HintField::HintField(QWidget* parent) : StatusGadget(parent, 0) {}

QString HintField::Elided(const QString& text, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // The longest start that fits with the mark, found by halving (hints are short anyway).
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(text.left(mid) + kEllipsis) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    QString start = text.left(low);
    // Never half a surrogate pair.
    if (!start.isEmpty() && start.back().isHighSurrogate())
        start.chop(1);
    while (!start.isEmpty() && start.back().isSpace())
        start.chop(1);
    return start + kEllipsis;
}

QRect HintField::TextRect() const {
    QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // As the label itself indents a framed text.
    int indent = this->indent();
    if (indent < 0 && frameWidth() > 0)
        indent = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    if (indent > 0)
        r.setLeft(r.left() + indent);
    return r;
}

QString HintField::ShownText() const {
    return Elided(text(), fontMetrics(), TextRect().width());
}

void HintField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawFrame(&p);
    style()->drawItemText(&p, TextRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), ShownText(), foregroundRole());
}
