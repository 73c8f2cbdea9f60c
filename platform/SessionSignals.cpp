// SPDX-License-Identifier: MIT
// The self-pipe of the session-end signals, and the ending of modal loops.
#include "platform/SessionSignals.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int gPipe[2] = {-1, -1};

void OnSignal(int number) {
    // Only async-signal-safe calls here; a full pipe drops the signal, the ones before it suffice.
    const unsigned char byte = static_cast<unsigned char>(number);
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &byte, 1);
    errno = saved;
}

void Handle(int number, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(number, &sa, nullptr);
}

// Ends one window's modal loop: a popup closes, a modal dialog is rejected.
void EndWindow(QWidget* window) {
    if (!window->isVisible())
        return;
    if (window->windowType() == Qt::Popup) {
        window->close();
        return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isModal())
        dialog->reject();
}

bool EndsALoop(const QWidget* window) {
    return window->isWindow() && (window->windowType() == Qt::Popup ||
                                  (qobject_cast<const QDialog*>(window) && window->isModal()));
}

} // namespace

void SessionSignals::Catch() {
    if (gPipe[1] >= 0 || ::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    Handle(SIGTERM, OnSignal);
    Handle(SIGHUP, OnSignal);
    Handle(SIGINT, OnSignal);
    // A closed standard error (or any closed pipe) must fail its write, never end the program.
    Handle(SIGPIPE, SIG_IGN);
}

bool SessionSignals::TakeWaiting() {
    bool any = false;
    unsigned char byte = 0;
    while (gPipe[0] >= 0 && ::read(gPipe[0], &byte, 1) == 1)
        any = true;
    return any;
}

SessionSignals::SessionSignals(QObject* parent) : QObject(parent) {
    Catch();
    if (gPipe[0] < 0)
        return;
    notifier_ = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { ReadPipe(); });
}

// The handlers and the pipe stay: a signal during the rest of the teardown (after the save)
// is dropped rather than killing the process, and no later descriptor can take the pipe's
// number while a handler might still write to it.
SessionSignals::~SessionSignals() = default;

void SessionSignals::ReadPipe() {
    unsigned char byte = 0;
    while (::read(gPipe[0], &byte, 1) == 1)
        Q_EMIT SessionEnding(int(byte));
}

void SessionSignals::EndModalLoops() {
    if (!ending_) {
        ending_ = true;
        // A dialog shown from now on (by the code a rejected one returns to) ends as well.
        qApp->installEventFilter(this);
    }
    // Ending a loop only marks it to return, so the order does not matter.
    for (QWidget* window : QApplication::topLevelWidgets())
        EndWindow(window);
}

bool SessionSignals::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        // Queued: the dialog's own loop runs it, after exec() has started that loop.
        if (EndsALoop(window))
            QMetaObject::invokeMethod(
                window, [window] { EndWindow(window); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
