// SPDX-License-Identifier: MIT
// Windows of the program closing, and the pointer on the frame's window.
#include "shell/WindowCloseWatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>
#include <QWindow>

WindowCloseWatch::WindowCloseWatch(QWidget* frame) : QObject(frame), frame_(frame) {
    QCoreApplication::instance()->installEventFilter(this);
}

WindowCloseWatch::~WindowCloseWatch() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool WindowCloseWatch::ClosesLikeADialog(const QWidget* window) {
    const Qt::WindowType type = window->windowType();
    return type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop;
}

bool WindowCloseWatch::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The frame's window handle is looked up each time: the platform may make it anew.
    if ((type == QEvent::MouseMove || type == QEvent::MouseButtonPress) &&
        watched == frame_->windowHandle())
        Q_EMIT PointerMoved();
    if (type == QEvent::Hide && watched != frame_ && watched->isWidgetType()) {
        const auto* window = static_cast<QWidget*>(watched);
        if (window->isWindow() && ClosesLikeADialog(window))
            QMetaObject::invokeMethod(
                this, [this] { Q_EMIT WindowClosed(); }, Qt::QueuedConnection);
    }
    return false;
}
