// SPDX-License-Identifier: MIT
// The XDND drop of extracted files, on a connection and a selection owner of our own.
#include "platform/XdndHandOver.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>

namespace {
using Clock = std::chrono::steady_clock;
using Result = XdndHandOver::Result;

struct EventFree {
    void operator()(xcb_generic_event_t* event) const { std::free(event); }
};
using Event = std::unique_ptr<xcb_generic_event_t, EventFree>;

// One drop from start to end: the owner window, the messages, the answers to the target.
class Session {
public:
    Session(X11Windows& x, const XdndWindow& target, QPoint point, const QByteArray& data,
            const std::atomic<bool>* stop)
        : x_(x), c_(x.Connection()), target_(target), point_(point), data_(data), stop_(stop) {}
    ~Session() {
        if (owner_)
            xcb_destroy_window(c_, owner_);
        xcb_flush(c_);
    }

    Result Run(const XdndHandOver::Timeouts& timeouts);

private:
    bool TargetStillThere();
    bool MakeOwner();
    void Send(uint32_t type, uint32_t d1, uint32_t d2, uint32_t d3, uint32_t d4);
    // Waits for a message of type from the target, answering its selection requests meanwhile.
    // Null on a timeout, a stop, a lost connection or the target's destruction.
    std::optional<xcb_client_message_event_t> WaitFor(uint32_t type, int ms);
    bool Handle(const xcb_generic_event_t* event);
    // The next event before end; null on a timeout, a stop or a lost connection.
    Event Next(Clock::time_point end);
    void Answer(const xcb_selection_request_event_t& request);

    X11Windows& x_;
    xcb_connection_t* c_;
    XdndWindow target_;
    QPoint point_;
    QByteArray data_;
    const std::atomic<bool>* stop_;
    uint32_t owner_ = 0;
    uint32_t time_ = XCB_CURRENT_TIME;
    bool destroyed_ = false;
    bool fetched_ = false;
    std::optional<xcb_client_message_event_t> message_;
};

bool Session::TargetStillThere() {
    // Its destruction from now on reaches us as an event.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, target_.Window, XCB_CW_EVENT_MASK, &mask);
    if (!x_.IsViewable(target_.Window))
        return false;
    const std::optional<QRect> rect = x_.RootRect(target_.Window);
    if (!rect || !rect->contains(point_))
        return false;
    x_.ForgetAwareness();
    const XdndWindow now = x_.AwareAt(point_);
    if (now.Window != target_.Window)
        return false;
    target_ = now;
    return true;
}

bool Session::MakeOwner() {
    owner_ = xcb_generate_id(c_);
    const uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c_, 0, owner_, x_.Root(), -100, -100, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    // A zero-length append changes nothing but brings the server's time with its notification.
    const uint32_t stamp = x_.Atom("_QUILLBOX_TIMESTAMP");
    xcb_change_property(c_, XCB_PROP_MODE_APPEND, owner_, stamp, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(c_);
    const Clock::time_point end = Clock::now() + std::chrono::seconds(5);
    while (time_ == XCB_CURRENT_TIME) {
        Event event = Next(end);
        if (!event)
            return false;
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
            if (notify->window == owner_ && notify->atom == stamp)
                time_ = notify->time;
        }
    }
    const uint32_t selection = x_.Atom("XdndSelection");
    xcb_set_selection_owner(c_, owner_, selection, time_);
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection), nullptr),
        &std::free);
    return reply && reply->owner == owner_;
}

void Session::Send(uint32_t type, uint32_t d1, uint32_t d2, uint32_t d3, uint32_t d4) {
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = target_.Window;
    message.type = type;
    message.data.data32[0] = owner_;
    message.data.data32[1] = d1;
    message.data.data32[2] = d2;
    message.data.data32[3] = d3;
    message.data.data32[4] = d4;
    xcb_send_event(c_, 0, target_.Proxy, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c_);
}

void Session::Answer(const xcb_selection_request_event_t& request) {
    const uint32_t uriList = x_.Atom("text/uri-list");
    const uint32_t targets = x_.Atom("TARGETS");
    // An old requestor may leave the property None: the target atom stands in, as usual.
    const uint32_t property = request.property ? request.property : request.target;
    bool answered = request.selection == x_.Atom("XdndSelection") && request.owner == owner_;
    if (answered && request.target == uriList) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, uriList, 8,
                            uint32_t(data_.size()), data_.constData());
        fetched_ = true;
    } else if (answered && request.target == targets) {
        const uint32_t offered[] = {targets, uriList};
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM,
                            32, 2, offered);
    } else {
        answered = false;
    }
    xcb_selection_notify_event_t notify;
    std::memset(&notify, 0, sizeof notify);
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = answered ? property : uint32_t(XCB_ATOM_NONE);
    xcb_send_event(c_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(c_);
}

bool Session::Handle(const xcb_generic_event_t* event) {
    switch (event->response_type & 0x7f) {
    case XCB_SELECTION_REQUEST:
        Answer(*reinterpret_cast<const xcb_selection_request_event_t*>(event));
        return false;
    case XCB_DESTROY_NOTIFY:
        if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == target_.Window)
            destroyed_ = true;
        return destroyed_;
    case XCB_CLIENT_MESSAGE: {
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (message->window != owner_ || message->format != 32 ||
            message->data.data32[0] != target_.Window)
            return false;
        message_ = *message;
        return true;
    }
    default:
        return false;
    }
}

Event Session::Next(Clock::time_point end) {
    for (;;) {
        if (Event event{xcb_poll_for_event(c_)})
            return event;
        if (xcb_connection_has_error(c_) || (stop_ && stop_->load()))
            return nullptr;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0)
            return nullptr;
        pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
        // Short slices, so that a stop is seen soon.
        poll(&fd, 1, int(std::min<long long>(left, 100)));
    }
}

std::optional<xcb_client_message_event_t> Session::WaitFor(uint32_t type, int ms) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    while (Event event = Next(end)) {
        message_.reset();
        if (Handle(event.get()) && message_ && message_->type == type)
            return message_;
        if (destroyed_)
            return std::nullopt;
    }
    return std::nullopt;
}

Result Session::Run(const XdndHandOver::Timeouts& timeouts) {
    if (!TargetStillThere())
        return Result::Vanished;
    if (!MakeOwner())
        return Result::NoAnswer;
    const uint32_t uriList = x_.Atom("text/uri-list");
    const uint32_t copy = x_.Atom("XdndActionCopy");
    Send(x_.Atom("XdndEnter"), uint32_t(target_.Version) << 24, uriList, 0, 0);
    const uint32_t at = (uint32_t(uint16_t(point_.x())) << 16) | uint16_t(point_.y());
    Send(x_.Atom("XdndPosition"), 0, at, time_, copy);
    const auto status = WaitFor(x_.Atom("XdndStatus"), timeouts.StatusMs);
    if (!status) {
        if (!destroyed_)
            Send(x_.Atom("XdndLeave"), 0, 0, 0, 0);
        return destroyed_ ? Result::Vanished : Result::NoAnswer;
    }
    if (!(status->data.data32[1] & 1)) {
        Send(x_.Atom("XdndLeave"), 0, 0, 0, 0);
        return Result::Refused;
    }
    Send(x_.Atom("XdndDrop"), 0, time_, 0, 0);
    const auto finished = WaitFor(x_.Atom("XdndFinished"), timeouts.FinishMs);
    if (!finished)
        return fetched_ ? Result::Delivered : Result::NoAnswer;
    // Before version 5 the finish carries no verdict: having fetched the files is the answer.
    const bool accepted = target_.Version >= 5 ? (finished->data.data32[1] & 1) != 0 : fetched_;
    return accepted ? Result::Delivered : Result::Refused;
}
} // namespace

QByteArray XdndHandOver::UriList(const QList<QUrl>& files) {
    QByteArray list;
    for (const QUrl& url : files)
        list += url.toEncoded() + "\r\n";
    return list;
}

XdndHandOver::Result XdndHandOver::Run(const XdndWindow& target, QPoint rootPoint,
                                       const QByteArray& uriList, const QByteArray& display,
                                       Timeouts timeouts, const std::atomic<bool>* stop) {
    std::unique_ptr<X11Windows> x = X11Windows::Open(display);
    if (!x)
        return Result::NoDisplay;
    Session session(*x, target, rootPoint, uriList, stop);
    return session.Run(timeouts);
}

void XdndHandOver::Start(const XdndWindow& target, QPoint rootPoint, const QByteArray& uriList,
                         QObject* context, std::function<void(Result)> done, Timeouts timeouts) {
    // The pool is waited for before the application object goes; quitting cuts the waits short.
    static std::atomic<bool> quitting{false};
    static const QMetaObject::Connection watch = QObject::connect(
        QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { quitting = true; });
    Q_UNUSED(watch);
    QPointer<QObject> receiver(context);
    QThreadPool::globalInstance()->start([=] {
        const Result result = Run(target, rootPoint, uriList, QByteArray(), timeouts, &quitting);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [receiver, done, result] {
                if (receiver)
                    done(result);
            },
            Qt::QueuedConnection);
    });
}
