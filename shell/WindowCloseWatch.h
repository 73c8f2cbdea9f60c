// SPDX-License-Identifier: MIT
// The frame's one look at the whole application: windows of the program closing, the pointer.
#pragma once

#include <QObject>

class QWidget;

// Installed on the application while it exists, since only the application sees every window:
// it tells when a window of the program other than the frame hides (a dialog, a menu, the help;
// not a tooltip), and when the pointer moves or is pressed on the frame's window, before any of
// the frame's widgets hears of the move (and of the enter and leave it brings). It looks at
// Hide, MouseMove and MouseButtonPress only, and lets every event pass on untouched.
class WindowCloseWatch : public QObject {
    Q_OBJECT

public:
    // frame owns the watch.
    explicit WindowCloseWatch(QWidget* frame);
    ~WindowCloseWatch() override;

    // Whether closing window hands the keyboard back: any window but tooltips and the like.
    static bool ClosesLikeADialog(const QWidget* window);

Q_SIGNALS:
    // A window other than the frame hid; told from the event loop, once the hiding is over.
    void WindowClosed();
    // The pointer moved or was pressed on the frame's window.
    void PointerMoved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* frame_;
};
