// SPDX-License-Identifier: MIT
// What the drag benchmark hears on its connection: cursor changes, the program's top-levels
// coming and going, and the drop target's side of XDND.
#pragma once

#include "drag/BenchDisplay.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// A change of the displayed cursor, stamped when the benchmark read it.
struct CursorChange {
    double at;
    uint32_t serial;
};

// Reads and handles the events of one program run. Times are NowMs() when an event was read.
// Each of the bench's aware windows answers as a drop target: every XdndPosition gets an
// XdndStatus accepting a copy; on XdndDrop it asks for text/uri-list and, once it has the
// data, sends XdndFinished (a refusal when the data could not be had).
class EventWatch {
public:
    explicit EventWatch(BenchDisplay& display) : display_(display) {}

    // Handles events until done() holds or timeoutMs passes; false on the timeout. done() is
    // asked after each batch of events and at least every 50 ms.
    bool Until(const std::function<bool()>& done, double timeoutMs);
    // Handles events for ms milliseconds.
    void Settle(double ms);
    // Moves the pointer and waits up to a second for the cursor to change: the delay, or -1.
    double MoveToCursorChange(int x, int y);

    // Whether a top-level titled exactly name is mapped; the first mapped one whose title
    // contains part, or 0.
    bool Mapped(const std::string& name) const;
    xcb_window_t Find(const std::string& part) const;

    std::vector<CursorChange> cursors;
    std::map<std::string, double> unmappedAt;
    double enterAt = -1, dropAt = -1, dataAt = -1;
    int version = -1;
    // The root point of the last XdndPosition, -1 before one.
    int positionX = -1, positionY = -1;
    xcb_window_t dropWindow = 0;
    std::string uris;
    // Set when the drop's data could not be had.
    std::string problem;

private:
    void Handle(const xcb_generic_event_t* ev, double at);
    void OnClientMessage(const xcb_client_message_event_t* ev, double at);
    void OnSelection(const xcb_selection_notify_event_t* ev);
    void Remember(xcb_window_t w);

    BenchDisplay& display_;
    std::map<xcb_window_t, std::string> names_;
    std::map<xcb_window_t, bool> mapped_;
    xcb_window_t source_ = 0;
};
