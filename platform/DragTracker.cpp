// SPDX-License-Identifier: MIT
// The drag-out loop: the pointer held by the source, the target found under it at every move.
#include "platform/DragTracker.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

bool DragTracker::CanTrack() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

DragTracker::DragTracker(QWidget* source, const QCursor& drop, const QCursor& noDrop)
    : source_(source), drop_(drop), noDrop_(noDrop) {
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        x_ = X11Windows::Open();
    if (!x_)
        return;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->internalWinId()) {
            own_.insert(uint32_t(top->internalWinId()), top);
            ownIds_.insert(uint32_t(top->internalWinId()));
        }
    }
}

DragRelease DragTracker::Track(QWidget* source, const QCursor& drop, const QCursor& noDrop) {
    DragTracker tracker(source, drop, noDrop);
    QGuiApplication::setOverrideCursor(noDrop);
    qApp->installEventFilter(&tracker);
    source->grabMouse();
    // The first cursor is decided before the first wait: the drag shows at once.
    tracker.Move(QCursor::pos());
    tracker.loop_.exec();
    qApp->removeEventFilter(&tracker);
    if (tracker.source_)
        tracker.source_->releaseMouse();
    QGuiApplication::restoreOverrideCursor();
    return tracker.result_;
}

DragRelease DragTracker::OwnTarget(QWidget* window, QPoint globalPos) {
    DragRelease found;
    QWidget* under = window->childAt(window->mapFromGlobal(globalPos));
    FileDropReceiver* receiver = FileDropReceiver::Find(under ? under : window);
    if (!receiver)
        return found;
    found.Own = receiver;
    found.Point = receiver->Window()->mapFromGlobal(globalPos);
    found.NonClient = !receiver->Window()->rect().contains(found.Point);
    return found;
}

DragRelease DragTracker::TargetAt(QPoint globalPos) {
    if (!x_) {
        QWidget* under = QApplication::widgetAt(globalPos);
        return under ? OwnTarget(under->window(), globalPos) : DragRelease{};
    }
    DragRelease found;
    const std::optional<QPoint> root = x_->PointerPosition();
    if (!root)
        return found;
    const XdndWindow window = x_->AwareAt(*root, ownIds_);
    if (QWidget* own = own_.value(window.Window)) {
        found = OwnTarget(own, globalPos);
    } else if (window.IsGiven()) {
        found.Foreign = window;
        if (const std::optional<QRect> rect = x_->RootRect(window.Window)) {
            found.Point = *root - rect->topLeft();
            found.NonClient = !QRect(QPoint(), rect->size()).contains(found.Point);
        }
    }
    found.RootPoint = *root;
    return found;
}

void DragTracker::Move(QPoint globalPos) {
    const bool over = TargetAt(globalPos).HasTarget();
    if (over != overTarget_) {
        overTarget_ = over;
        QGuiApplication::changeOverrideCursor(over ? drop_ : noDrop_);
    }
}

void DragTracker::End(bool released, QPoint globalPos) {
    if (released)
        result_ = TargetAt(globalPos);
    loop_.quit();
}

bool DragTracker::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
        Move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            End(true, mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            End(false, {});
        return true;
    case QEvent::UngrabMouse:
    case QEvent::WindowBlocked:
        if (watched == source_)
            End(false, {});
        return false;
    case QEvent::Destroy:
        if (watched == source_)
            End(false, {});
        return false;
    default:
        return false;
    }
}
