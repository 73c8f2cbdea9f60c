// SPDX-License-Identifier: MIT
// Placing a window over its owner on the owner's screen.
#include "platform/WindowPlacement.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace WindowPlacement {

QWidget* Anchor(QWidget* owner) {
    for (QWidget* w = owner ? owner->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (w->isVisible() && !w->isMinimized())
            return w;
    }
    return QApplication::activeWindow();
}

QScreen* ScreenOf(const QWidget* anchor) {
    if (!anchor)
        return QGuiApplication::primaryScreen();
    if (QScreen* s = QGuiApplication::screenAt(anchor->frameGeometry().center()))
        return s;
    return anchor->screen();
}

QMargins FrameOf(const QWidget* anchor) {
    if (!anchor)
        return {};
    const QRect outer = anchor->frameGeometry();
    const QRect inner = anchor->geometry();
    const QMargins m(inner.left() - outer.left(), inner.top() - outer.top(),
                     outer.right() - inner.right(), outer.bottom() - inner.bottom());
    // A window not yet decorated reports odd figures; no decoration is the better guess then.
    const bool sane = m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0 &&
                      m.left() < 50 && m.right() < 50 && m.top() < 100 && m.bottom() < 50;
    return sane ? m : QMargins();
}

QRect Over(const QWidget* anchor, QSize outer) {
    QScreen* screen = ScreenOf(anchor);
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QPoint centre = anchor ? anchor->frameGeometry().center() : area.center();
    QRect r(QPoint(0, 0), outer);
    r.moveCenter(centre);
    if (area.isValid()) {
        // The top-left corner wins where the window is larger than the screen: the title bar
        // and the window's start stay reachable.
        r.moveRight(std::min(r.right(), area.right()));
        r.moveBottom(std::min(r.bottom(), area.bottom()));
        r.moveLeft(std::max(r.left(), area.left()));
        r.moveTop(std::max(r.top(), area.top()));
    }
    return r;
}

bool AwaitExposed(QWidget* anchor, int timeoutMs) {
    QWindow* handle = anchor ? anchor->windowHandle() : nullptr;
    if (!handle || handle->isExposed())
        return true;
    QElapsedTimer clock;
    clock.start();
    QPointer<QWindow> watched(handle);
    while (watched && !watched->isExposed() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return watched && watched->isExposed();
}

bool Place(QWidget* window, QWidget* owner) {
    if (!window || window->size().isEmpty())
        return false;
    QWidget* anchor = Anchor(owner);
    if (anchor == window)
        anchor = nullptr;
    const QMargins frame = FrameOf(anchor);
    const QRect outer = Over(anchor, window->size().grownBy(frame));
    // A top-level's position is that of its frame.
    window->move(outer.topLeft());
    return true;
}

} // namespace WindowPlacement
