// SPDX-License-Identifier: MIT
// Turns SIGTERM, SIGHUP and SIGINT into a Qt signal, and ends every modal loop once asked to.
#pragma once

#include <QObject>

class QSocketNotifier;

// Catch() installs handlers for SIGTERM, SIGHUP and SIGINT that only write the signal's number
// to a pipe, and ignores SIGPIPE; the pipe and the handlers stay for the rest of the process, so
// a signal that comes while no instance exists waits in the pipe (or is dropped once the pipe is
// full) instead of killing the process. An instance's notifier on the pipe emits SessionEnding
// in the event loop, or in any nested loop. One instance at a time.
//
// EndModalLoops() is the session's end for the windows: every popup closes and every modal
// dialog is rejected, now and whenever one is shown later, until the instance is destroyed. A
// rejected dialog's exec() returns to its caller, so each nested loop unwinds in turn; a dialog
// whose reject only asks its work to stop (a progress meter) ends when that work has stopped.
class SessionSignals : public QObject {
    Q_OBJECT

public:
    explicit SessionSignals(QObject* parent = nullptr);
    ~SessionSignals() override;

    // Installs the handlers once per process (later calls do nothing). main calls it before the
    // application object exists, so that no early signal or closed standard error ends the
    // process; the constructor calls it too.
    static void Catch();
    // Takes the signals waiting in the pipe, for a run with no event loop to watch it: true when
    // one or more came since the last look.
    static bool TakeWaiting();

    // Ends the open popups and modal dialogs, and each one shown from now on. Idempotent.
    void EndModalLoops();
    bool EndingModalLoops() const { return ending_; }

Q_SIGNALS:
    void SessionEnding(int signalNumber);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReadPipe();

    QSocketNotifier* notifier_ = nullptr;
    bool ending_ = false;
};
