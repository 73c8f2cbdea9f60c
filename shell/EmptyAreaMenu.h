// SPDX-License-Identifier: MIT
// The MDI area's context menu: the system menu's way in on every desktop.
#pragma once

#include <QObject>
#include <QPoint>
#include <functional>

class ZMDIClient;

// Installed on the client's viewport, which owns it. A context-menu request on the empty area,
// on no archive window, puts the system menu up at its global point and goes no further; one over
// an archive window, and every other event, is left as it came.
class EmptyAreaMenu : public QObject {
    Q_OBJECT

public:
    using ShowMenu = std::function<void(const QPoint& globalPos)>;

    EmptyAreaMenu(ZMDIClient* client, ShowMenu show);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ZMDIClient* client_;
    ShowMenu show_;
};
