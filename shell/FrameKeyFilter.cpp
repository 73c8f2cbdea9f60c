// SPDX-License-Identifier: MIT
// The frame's key filter.
#include "shell/FrameKeyFilter.h"

#include "platform/CommandRouter.h"
#include "resources/CommandIds.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

FrameKeyFilter::FrameKeyFilter(QWidget* frame, QMdiArea* client, CommandRouter& router)
    : QObject(frame), frame_(frame), client_(client), router_(router) {
    QCoreApplication::instance()->installEventFilter(this);
}

FrameKeyFilter::~FrameKeyFilter() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool FrameKeyFilter::InArchiveWindow(const QWidget* widget) const {
    if (!client_)
        return false;
    for (const QMdiSubWindow* window : client_->subWindowList())
        if (window->isAncestorOf(widget))
            return true;
    return false;
}

bool FrameKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    if (key->key() == Qt::Key_F1 && widget->window() == frame_ &&
        !QApplication::activeModalWidget()) {
        router_.Dispatch(cmd::HelpIndex);
        return true;
    }
    if (!(key->modifiers() & Qt::KeypadModifier) || !InArchiveWindow(widget))
        return false;
    const int command = key->key() == Qt::Key_Plus    ? cmd::SelectAll
                        : key->key() == Qt::Key_Minus ? cmd::DeselectAll
                                                      : 0;
    if (command == 0)
        return false;
    router_.Dispatch(command);
    return true;
}
