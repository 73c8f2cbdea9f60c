// SPDX-License-Identifier: MIT
// A status bar text gadget with a preferred width that may give way.
#include "shell/StatusGadget.h"

#include <algorithm>

StatusGadget::StatusGadget(QWidget* parent, int id) : QLabel(parent) {
    setObjectName(QStringLiteral("Gadget%1").arg(id));
    setProperty("controlId", id);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void StatusGadget::SetPreferredWidth(int width) {
    preferred_ = std::max(0, width);
    setSizePolicy(preferred_ > 0 ? QSizePolicy::Maximum : QSizePolicy::Ignored,
                  sizePolicy().verticalPolicy());
    updateGeometry();
}

int StatusGadget::WidthFor(const QStringList& texts) {
    const QString kept = text();
    const int preferred = preferred_;
    preferred_ = 0;
    int width = 0;
    for (const QString& t : texts) {
        setText(t);
        width = std::max(width, QLabel::sizeHint().width());
    }
    setText(kept);
    preferred_ = preferred;
    return width;
}

QSize StatusGadget::sizeHint() const {
    const QSize own = QLabel::sizeHint();
    return preferred_ > 0 ? QSize(preferred_, own.height()) : own;
}

QSize StatusGadget::minimumSizeHint() const {
    return QSize(0, QLabel::minimumSizeHint().height());
}
