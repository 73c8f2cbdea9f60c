// SPDX-License-Identifier: MIT
// The header band of an archive window's nine columns over a plain list stand-in, for tests
// that press, hover and drag on the band itself.
#pragma once

#include "platform/DesignScale.h"
#include "view/TListWin.h"
#include "view/TrackingBar.h"

#include <QRect>
#include <QString>
#include <QWidget>
#include <optional>

// In a 700-pixel band; the Index column hidden, as it starts. With scale, the band is pinned to
// it from the start (DesignScale::Pin), else it takes the interface font's.
class NineColumnBand : public TListWin {
public:
    explicit NineColumnBand(std::optional<DesignScale> scale = std::nullopt) {
        if (scale)
            DesignScale::Pin(this, *scale);
        auto* list = new QWidget(this);
        list->setFocusPolicy(Qt::StrongFocus);
        const int widths[] = {5, 95, 85, 50, 50, 40, 70, 40, 120};
        for (int i = 0; i < 9; ++i)
            Buttons.Add(new XButton(QStringLiteral("C%1").arg(i + 1), i > 0, widths[i]));
        SetupWindow();
        resize(700, 120);
    }
    QRect RectOf(int column) const { return Buttons.Find(column)->Rect; }
    bool BarShown() const { return findChild<TrackingBar*>()->isVisible(); }
};
