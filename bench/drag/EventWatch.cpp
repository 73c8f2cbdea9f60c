// SPDX-License-Identifier: MIT
// What the drag benchmark hears on its connection: cursor changes, the program's top-levels
// coming and going, and the drop target's side of XDND.
#include "drag/EventWatch.h"

#include <algorithm>
#include <poll.h>
#include <xcb/xfixes.h>

bool EventWatch::Until(const std::function<bool()>& done, double timeoutMs) {
    xcb_connection_t* c = display_.Conn();
    const double end = NowMs() + timeoutMs;
    while (true) {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
            Handle(ev, NowMs());
            std::free(ev);
        }
        if (done())
            return true;
        const double left = end - NowMs();
        if (left <= 0 || xcb_connection_has_error(c))
            return false;
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        // A short wait, so that a condition outside the events (a process exit) is seen soon.
        ::poll(&fd, 1, std::clamp(int(left), 1, 50));
    }
}

void EventWatch::Settle(double ms) {
    Until([] { return false; }, ms);
}

double EventWatch::MoveToCursorChange(int x, int y) {
    const size_t before = cursors.size();
    const double sent = display_.Move(x, y);
    if (!Until([&] { return cursors.size() > before; }, 1000))
        return -1;
    return cursors[before].at - sent;
}

bool EventWatch::Mapped(const std::string& name) const {
    for (const auto& [w, on] : mapped_)
        if (on && names_.count(w) && names_.at(w) == name)
            return true;
    return false;
}

xcb_window_t EventWatch::Find(const std::string& part) const {
    for (const auto& [w, on] : mapped_)
        if (on && names_.count(w) && names_.at(w).find(part) != std::string::npos)
            return w;
    return 0;
}

void EventWatch::Remember(xcb_window_t w) {
    const std::string name = display_.Text(w, display_.Atom("_NET_WM_NAME"));
    names_[w] = name.empty() ? display_.Text(w, XCB_ATOM_WM_NAME) : name;
}

void EventWatch::Handle(const xcb_generic_event_t* ev, double at) {
    const uint8_t type = ev->response_type & 0x7f;
    if (type == display_.CursorEvent()) {
        const auto* n = reinterpret_cast<const xcb_xfixes_cursor_notify_event_t*>(ev);
        cursors.push_back({at, n->cursor_serial});
    } else if (type == XCB_CREATE_NOTIFY) {
        // A title set after the map still reaches us.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        const xcb_window_t w = reinterpret_cast<const xcb_create_notify_event_t*>(ev)->window;
        xcb_change_window_attributes(display_.Conn(), w, XCB_CW_EVENT_MASK, &mask);
        Remember(w);
    } else if (type == XCB_PROPERTY_NOTIFY) {
        const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
        if (p->atom == XCB_ATOM_WM_NAME || p->atom == display_.Atom("_NET_WM_NAME"))
            Remember(p->window);
    } else if (type == XCB_MAP_NOTIFY) {
        const xcb_window_t w = reinterpret_cast<const xcb_map_notify_event_t*>(ev)->window;
        Remember(w);
        mapped_[w] = true;
    } else if (type == XCB_UNMAP_NOTIFY) {
        const xcb_window_t w = reinterpret_cast<const xcb_unmap_notify_event_t*>(ev)->window;
        mapped_[w] = false;
        unmappedAt[names_[w]] = at;
    } else if (type == XCB_CLIENT_MESSAGE) {
        OnClientMessage(reinterpret_cast<const xcb_client_message_event_t*>(ev), at);
    } else if (type == XCB_SELECTION_NOTIFY) {
        OnSelection(reinterpret_cast<const xcb_selection_notify_event_t*>(ev));
    }
}

void EventWatch::OnClientMessage(const xcb_client_message_event_t* ev, double at) {
    const xcb_window_t source = ev->data.data32[0];
    if (ev->type == display_.Atom("XdndEnter")) {
        enterAt = enterAt < 0 ? at : enterAt;
        version = int(ev->data.data32[1] >> 24);
    } else if (ev->type == display_.Atom("XdndPosition")) {
        positionX = int(ev->data.data32[2] >> 16);
        positionY = int(ev->data.data32[2] & 0xffff);
        display_.Send(source, "XdndStatus", ev->window, 1, display_.Atom("XdndActionCopy"));
    } else if (ev->type == display_.Atom("XdndDrop")) {
        dropAt = at;
        source_ = source;
        dropWindow = ev->window;
        xcb_convert_selection(display_.Conn(), ev->window, display_.Atom("XdndSelection"),
                              display_.Atom("text/uri-list"), display_.Atom("QBX_BENCH_DROP"),
                              ev->data.data32[2]);
        xcb_flush(display_.Conn());
    }
}

void EventWatch::OnSelection(const xcb_selection_notify_event_t* ev) {
    xcb_connection_t* c = display_.Conn();
    if (ev->property == XCB_ATOM_NONE) {
        problem = "the source refused text/uri-list";
    } else {
        auto r =
            OwnReply(xcb_get_property_reply(c,
                                            xcb_get_property(c, 1, ev->requestor, ev->property,
                                                             XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
                                            0));
        dataAt = NowMs();
        if (!r || r->type == display_.Atom("INCR"))
            problem = "the list could not be read in one piece";
        else
            uris.assign(static_cast<const char*>(xcb_get_property_value(r.get())),
                        size_t(xcb_get_property_value_length(r.get())));
    }
    const bool ok = problem.empty();
    display_.Send(source_, "XdndFinished", ev->requestor, ok ? 1 : 0,
                  ok ? display_.Atom("XdndActionCopy") : xcb_atom_t(XCB_ATOM_NONE));
}
