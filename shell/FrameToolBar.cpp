// SPDX-License-Identifier: MIT
// The frame's toolbar and its held hints.
#include "shell/FrameToolBar.h"

#include "platform/CommandRouter.h"
#include "platform/DesignFont.h"
#include "platform/DesignScale.h"
#include "resources/ResourceImages.h"

#include <QAction>
#include <QIcon>
#include <QStatusTipEvent>

namespace {

// Toolbar buttons with the gap after each, in border widths.
struct ToolButtonData {
    int command;
    int gap;
};
constexpr ToolButtonData kToolButtons[] = {{24331, 2},  {24332, 20}, {24041, 2}, {24042, 2},
                                           {24328, 20}, {24310, 20}, {2001, 0}};

constexpr int kBorderWidth = 1;
// The glyphs' side in design units.
constexpr int kGlyphSize = 16;

QIcon GlyphIcon(int id, qreal screenRatio) {
    QIcon icon;
    for (qreal ratio : {1.0, 2.0, screenRatio})
        icon.addPixmap(ResourceBitmap(id, ratio));
    return icon;
}

} // namespace

FrameToolBar::FrameToolBar(QWidget* frame, CommandRouter& router) : QToolBar(frame) {
    setObjectName(QStringLiteral("ToolBar32041"));
    setProperty("controlId", 32041);
    setMovable(false);
    setFloatable(false);
    setFont(DesignFont(10));
    const DesignScale scale = DesignScale::Current();
    setIconSize(QSize(scale.Y(kGlyphSize), scale.Y(kGlyphSize)));
    for (const ToolButtonData& b : kToolButtons) {
        QAction* action = router.Action(b.command);
        action->setIcon(GlyphIcon(b.command, DesignScale::DeviceRatio(frame)));
        addAction(action);
        if (b.gap > 0) {
            auto* gap = new QWidget(this);
            gap->setFixedWidth(scale.X(b.gap * kBorderWidth));
            addWidget(gap);
        }
    }
}

bool FrameToolBar::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip && hintsHeld_ &&
        !static_cast<QStatusTipEvent*>(event)->tip().isEmpty())
        return true;
    return QToolBar::event(event);
}
