// SPDX-License-Identifier: MIT
// The application's style.
#include "platform/ApplicationStyle.h"

#include <QStyleOptionMenuItem>

ApplicationStyle::ApplicationStyle(const QString& key) : QProxyStyle(key) {}

int ApplicationStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                QStyleHintReturn* returnData) const {
    if (hint == SH_Menu_AllowActiveAndDisabled)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void ApplicationStyle::drawControl(ControlElement element, const QStyleOption* option,
                                   QPainter* painter, const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !item || item->checkType == QStyleOptionMenuItem::NotCheckable) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // Styles draw an unchecked box for a checkable item and a radio button for an exclusive
    // one; the old menus knew only a mark or none.
    QStyleOptionMenuItem mark(*item);
    mark.checkType =
        item->checked ? QStyleOptionMenuItem::NonExclusive : QStyleOptionMenuItem::NotCheckable;
    QProxyStyle::drawControl(element, &mark, painter, widget);
}
