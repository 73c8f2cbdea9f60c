// SPDX-License-Identifier: MIT
// The application's style: the platform's own, with greyed menu items that can be highlighted
// and one look for every check mark in menus.
#pragma once

#include <QProxyStyle>

// Greyed menu items are highlighted like the others, so that their hint shows in the status
// bar, as the old platform did.
//
// Every checkable menu item is drawn alike whatever made it checkable (an exclusive group or
// not): a checked one with the same check mark, an unchecked one with nothing, exactly as an
// item that cannot be checked at all.
class ApplicationStyle : public QProxyStyle {
public:
    // Wraps the style named key (the one the user or the desktop chose).
    explicit ApplicationStyle(const QString& key);
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};
