// SPDX-License-Identifier: MIT
// The frame's one key filter: keypad plus and minus in an archive window, and F1.
#pragma once

#include <QObject>
#include <QPointer>

class CommandRouter;
class QMdiArea;
class QWidget;

// Installed on the application while it exists, since these keys must be caught before the
// focused widget sees them; it looks at key presses only and lets every other event pass on
// untouched.
//
// A keypad plus or minus pressed in a widget of one of the client's archive windows runs Select
// All (24011) or Deselect All (24013) through the router and is consumed, whether or not the
// command ran (keypad keys cannot be shortcuts). F1 pressed in any widget of the frame's window
// while no modal dialog is up runs the help index (2001) through the router and is consumed.
class FrameKeyFilter : public QObject {
    Q_OBJECT

public:
    // frame owns the filter; router outlives it; a destroyed client catches no more keys.
    FrameKeyFilter(QWidget* frame, QMdiArea* client, CommandRouter& router);
    ~FrameKeyFilter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when widget lies inside one of the client's archive windows.
    bool InArchiveWindow(const QWidget* widget) const;

    QWidget* frame_;
    QPointer<QMdiArea> client_;
    CommandRouter& router_;
};
