// SPDX-License-Identifier: MIT
// The system menu from a context-menu request on the empty MDI area.
#include "shell/EmptyAreaMenu.h"

#include "shell/ZMDIClient.h"

#include <QContextMenuEvent>

EmptyAreaMenu::EmptyAreaMenu(ZMDIClient* client, ShowMenu show)
    : QObject(client->viewport()), client_(client), show_(std::move(show)) {
    client_->viewport()->installEventFilter(this);
}

bool EmptyAreaMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ContextMenu || watched != client_->viewport())
        return false;
    const auto* menu = static_cast<QContextMenuEvent*>(event);
    if (client_->SubWindowAt(menu->pos()))
        return false;
    show_(menu->globalPos());
    return true;
}
