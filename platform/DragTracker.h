// SPDX-License-Identifier: MIT
// The drag loop of entries dragged out of a list: where the pointer is, what is under it.
#pragma once

#include "platform/FileDropReceiver.h"
#include "platform/X11Windows.h"

#include <QCursor>
#include <QEventLoop>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <memory>

class QWidget;

// Where a drag was released: one of our own windows, another program's window, or nothing.
struct DragRelease {
    QPointer<FileDropReceiver> Own;
    XdndWindow Foreign;
    // The release point in root coordinates, physical pixels (for the other program).
    QPoint RootPoint;
    // The release point in the target's client coordinates, and whether it lies outside them.
    QPoint Point;
    bool NonClient = false;

    bool HasTarget() const { return !Own.isNull() || Foreign.IsGiven(); }
};

// While the left button is held the pointer belongs to the source and the cursor is the drop
// cursor over a window that takes files, the no-drop cursor elsewhere. A window takes files when
// it is one of ours with a FileDropReceiver that accepts drops, or (on X11) another program's
// window announcing XdndAware: the deepest such window under the pointer. Escape, a lost grab or
// the source's end leave the loop with no target.
class DragTracker : public QObject {
    Q_OBJECT

public:
    // Whether the desktop lets a program look for the window under the pointer (not Wayland).
    static bool CanTrack();
    // Runs the loop until the left button is released; the cursors are shown as overrides.
    static DragRelease Track(QWidget* source, const QCursor& drop, const QCursor& noDrop);

    // What lies under globalPos (logical) at this moment.
    DragRelease TargetAt(QPoint globalPos);
    // The target of a release at globalPos over our own window: the receiver of the widget under
    // the point (or of window itself), the point in the receiver window's coordinates, and the
    // outside flag, set when the point lies outside that window's rectangle (its title bar or
    // frame: negative coordinates there). No target when no receiver takes drops now.
    static DragRelease OwnTarget(QWidget* window, QPoint globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DragTracker(QWidget* source, const QCursor& drop, const QCursor& noDrop);
    void Move(QPoint globalPos);
    void End(bool released, QPoint globalPos);

    QPointer<QWidget> source_;
    QCursor drop_;
    QCursor noDrop_;
    std::unique_ptr<X11Windows> x_;
    // Our own top-level windows by their X id.
    QHash<uint32_t, QPointer<QWidget>> own_;
    QSet<uint32_t> ownIds_;
    bool overTarget_ = false;
    DragRelease result_;
    QEventLoop loop_;
};
