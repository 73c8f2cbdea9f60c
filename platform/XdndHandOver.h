// SPDX-License-Identifier: MIT
// Handing files to another program's window as an XDND drop, after the drag itself has ended.
#pragma once

#include "platform/X11Windows.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QUrl>
#include <atomic>
#include <functional>

class QObject;

// How long a hand-over waits for the target, in milliseconds.
struct XdndTimeouts {
    int StatusMs = 5000;  // for the answer to the drop's position
    int FinishMs = 30000; // for the target to fetch the files and say it is done
};

// The drop is performed on a connection of its own, so that no toolkit answers the target's
// requests in our place: an unmapped input-only window owns the selection from a fresh server
// time and answers "text/uri-list" and "TARGETS". Before anything is sent the target is checked
// again: it must exist, be viewable and still be the window that takes drops at the point.
class XdndHandOver {
public:
    enum class Result {
        Delivered, // the target took the files
        Refused,   // it answered, but would not take them
        Vanished,  // gone, hidden or no longer under the point: nothing was sent
        NoAnswer,  // it stopped answering
        NoDisplay, // the X server could not be reached
    };

    using Timeouts = XdndTimeouts;

    // "text/uri-list" of files: one URI per line, each line ended by CR LF.
    static QByteArray UriList(const QList<QUrl>& files);

    // Runs the hand-over in a worker thread; done is called in context's thread with the result,
    // unless context is gone by then.
    static void Start(const XdndWindow& target, QPoint rootPoint, const QByteArray& uriList,
                      QObject* context, std::function<void(Result)> done, Timeouts timeouts = {});

    // The hand-over itself, blocking; display empty means DISPLAY. stop ends the waits early
    // (the program is quitting).
    static Result Run(const XdndWindow& target, QPoint rootPoint, const QByteArray& uriList,
                      const QByteArray& display, Timeouts timeouts,
                      const std::atomic<bool>* stop = nullptr);
};
