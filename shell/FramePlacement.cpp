// SPDX-License-Identifier: MIT
// The frame's normal placement: restored from the settings, followed, captured back.
#include "shell/FramePlacement.h"

#include "settings/ZINISettings.h"

#include <QGuiApplication>
#include <QWidget>

bool FramePlacement::InNormalState(const QWidget& window) {
    return !(window.windowState() &
             (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) &&
           window.isVisible();
}

void FramePlacement::Restore(QWidget& window, const WindowState& state) {
    window.move(state.X, state.Y);
    window.resize(qMax(state.W, 1), qMax(state.H, 1));
    normalPos_ = QPoint(state.X, state.Y);
    normalSize_ = QSize(state.W, state.H);
}

void FramePlacement::Remember(const QWidget& window) {
    if (!InNormalState(window))
        return;
    normalPos_ = window.pos();
    normalSize_ = window.size();
}

void FramePlacement::Capture(const QWidget& window, WindowState& state) const {
    QPoint pos = normalPos_;
    QSize size = normalSize_;
    if (InNormalState(window)) {
        pos = window.pos();
        size = window.size();
    }
    // A Wayland client is never told where its window is: what Qt reports there is made up,
    // and would put the frame off the screen at the next start under X11.
    if (positionKnown_) {
        state.X = pos.x();
        state.Y = pos.y();
    }
    state.W = size.width();
    state.H = size.height();
    state.Maximized = window.isMaximized() ? 1 : 0;
}

bool FramePlacement::PlatformKnowsPosition() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
