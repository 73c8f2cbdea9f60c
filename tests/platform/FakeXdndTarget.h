// SPDX-License-Identifier: MIT
// An XDND drop target of the test's own: windows on a private display and a thread answering.
#pragma once

#include "platform/X11Windows.h"

#include <QByteArray>
#include <QRect>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

// What the target saw of one hand-over.
struct SeenDrop {
    std::vector<uint32_t> Messages; // XDND message atoms in arrival order
    std::vector<uint32_t> Fields;   // their window field
    int Version = -1;
    uint32_t Types[3] = {};
    QPoint Position{-1, -1};
    uint32_t PositionTime = 1;
    uint32_t DropTime = 1;
    uint32_t Source = 0;
    uint32_t OwnerAtDrop = 0;
    bool SourceInputOnly = false;
    bool SourceMapped = true;
    QByteArray Data;
    QByteArray Targets; // the atoms TARGETS answered, as names joined by ' '
    bool OtherAnsweredNone = false;
};

class FakeXdndTarget {
public:
    enum class Answer { Accept, Refuse, Silent };
    // How long a wait for something that should come may last: long, for a loaded machine.
    static constexpr int kPatientMs = 30000;

    explicit FakeXdndTarget(const QByteArray& display) : x_(X11Windows::Open(display)) {}
    ~FakeXdndTarget() {
        stop_ = true;
        if (thread_.joinable()) {
            Wake();
            thread_.join();
        }
    }

    bool IsUp() const { return bool(x_); }
    X11Windows& X() { return *x_; }

    // A mapped top-level window; aware announces XdndAware with that version (0: none).
    uint32_t MakeWindow(QRect rect, int aware, uint32_t parent = 0) {
        xcb_connection_t* c = x_->Connection();
        const uint32_t w = xcb_generate_id(c);
        const uint32_t values[] = {1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, parent ? parent : x_->Root(),
                          int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()),
                          uint16_t(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
        if (aware > 0)
            SetProperty(w, "XdndAware", XCB_ATOM_ATOM, uint32_t(aware));
        xcb_map_window(c, w);
        Sync();
        return w;
    }
    void SetProperty(uint32_t w, const char* name, uint32_t type, uint32_t value) {
        xcb_change_property(x_->Connection(), XCB_PROP_MODE_REPLACE, w, x_->Atom(name), type, 32, 1,
                            &value);
        Sync();
    }
    void Sync() {
        std::free(xcb_get_input_focus_reply(x_->Connection(), xcb_get_input_focus(x_->Connection()),
                                            nullptr));
    }

    // Starts answering: status as given, then on a drop fetch TARGETS, a type nobody offers
    // and text/uri-list, and say finished.
    void Serve(Answer answer) {
        answer_ = answer;
        requestor_ = MakeWindow(QRect(-10, -10, 1, 1), 0);
        thread_ = std::thread([this] { Loop(); });
    }
    // Waits (at most ms) until the source has said its last word: a drop finished or a leave.
    SeenDrop Result(int ms = kPatientMs) {
        std::unique_lock<std::mutex> lock(mutex_);
        said_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done_; });
        return seen_;
    }

private:
    void Loop() {
        while (xcb_generic_event_t* e = xcb_wait_for_event(x_->Connection())) {
            const bool message = (e->response_type & 0x7f) == XCB_CLIENT_MESSAGE;
            if (message && stop_) {
                std::free(e);
                return;
            }
            if (message)
                OnMessage(*reinterpret_cast<xcb_client_message_event_t*>(e));
            std::free(e);
        }
    }
    // Wakes the answering thread, which waits for events without a timeout.
    void Wake() {
        xcb_client_message_event_t m;
        std::memset(&m, 0, sizeof m);
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = requestor_;
        xcb_send_event(x_->Connection(), 0, requestor_, 0, reinterpret_cast<const char*>(&m));
        xcb_flush(x_->Connection());
    }
    void Reply(uint32_t source, uint32_t window, const char* type, uint32_t d1, uint32_t d4) {
        xcb_client_message_event_t m;
        std::memset(&m, 0, sizeof m);
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = source;
        m.type = x_->Atom(type);
        m.data.data32[0] = window;
        m.data.data32[1] = d1;
        m.data.data32[4] = d4;
        xcb_send_event(x_->Connection(), 0, source, 0, reinterpret_cast<const char*>(&m));
        xcb_flush(x_->Connection());
    }
    void OnMessage(const xcb_client_message_event_t& m) {
        std::lock_guard<std::mutex> lock(mutex_);
        const uint32_t* d = m.data.data32;
        seen_.Messages.push_back(m.type);
        seen_.Fields.push_back(m.window);
        seen_.Source = d[0];
        if (m.type == x_->Atom("XdndEnter")) {
            seen_.Version = int(d[1] >> 24);
            std::memcpy(seen_.Types, d + 2, sizeof seen_.Types);
        } else if (m.type == x_->Atom("XdndPosition")) {
            seen_.Position = QPoint(int(d[2] >> 16), int(d[2] & 0xffff));
            seen_.PositionTime = d[3];
            if (answer_ != Answer::Silent)
                Reply(d[0], m.window, "XdndStatus", answer_ == Answer::Accept ? 1 : 0,
                      x_->Atom("XdndActionCopy"));
        } else if (m.type == x_->Atom("XdndDrop")) {
            seen_.DropTime = d[2];
            Fetch(d[0], d[2]);
            Reply(d[0], m.window, "XdndFinished", 1, x_->Atom("XdndActionCopy"));
            Done();
        } else if (m.type == x_->Atom("XdndLeave")) {
            Done();
        }
    }
    // Called with mutex_ held.
    void Done() {
        done_ = true;
        said_.notify_all();
    }
    QByteArray Convert(uint32_t window, const char* target, uint32_t time, uint32_t* type) {
        xcb_connection_t* c = x_->Connection();
        const uint32_t property = x_->Atom("QBX_TEST_DATA");
        xcb_convert_selection(c, window, x_->Atom("XdndSelection"), x_->Atom(target), property,
                              time);
        xcb_flush(c);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatientMs);
        while (std::chrono::steady_clock::now() < end) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                const bool notify = (e->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
                const uint32_t got =
                    notify ? reinterpret_cast<xcb_selection_notify_event_t*>(e)->property : 0;
                std::free(e);
                if (!notify)
                    continue;
                if (got == XCB_ATOM_NONE)
                    return "<none>";
                auto* r = xcb_get_property_reply(
                    c,
                    xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
                    nullptr);
                QByteArray bytes(static_cast<const char*>(xcb_get_property_value(r)),
                                 xcb_get_property_value_length(r));
                *type = r->type;
                std::free(r);
                return bytes;
            }
            // Sleeps until the server sends something (or the deadline passes).
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&p, 1, int(std::max<long long>(left.count(), 0)));
        }
        return "<timeout>";
    }
    void Fetch(uint32_t source, uint32_t time) {
        const uint32_t window = requestor_;
        xcb_connection_t* c = x_->Connection();
        auto* owner = xcb_get_selection_owner_reply(
            c, xcb_get_selection_owner(c, x_->Atom("XdndSelection")), nullptr);
        seen_.OwnerAtDrop = owner ? owner->owner : 0;
        std::free(owner);
        auto* attrs =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, source), nullptr);
        seen_.SourceInputOnly = attrs && attrs->_class == XCB_WINDOW_CLASS_INPUT_ONLY;
        seen_.SourceMapped = attrs && attrs->map_state != XCB_MAP_STATE_UNMAPPED;
        std::free(attrs);
        uint32_t type = 0;
        const QByteArray targets = Convert(window, "TARGETS", time, &type);
        for (int i = 0; i + 4 <= targets.size(); i += 4) {
            uint32_t atom;
            std::memcpy(&atom, targets.constData() + i, 4);
            auto* name = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr);
            seen_.Targets +=
                QByteArray(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name)) + ' ';
            std::free(name);
        }
        seen_.OtherAnsweredNone = Convert(window, "image/png", time, &type) == "<none>";
        seen_.Data = Convert(window, "text/uri-list", time, &type);
    }

    std::unique_ptr<X11Windows> x_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    bool done_ = false; // guarded by mutex_
    std::condition_variable said_;
    Answer answer_ = Answer::Accept;
    uint32_t requestor_ = 0;
    std::mutex mutex_;
    SeenDrop seen_;
};
