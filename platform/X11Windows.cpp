// SPDX-License-Identifier: MIT
// Looking at the X server's windows for a drag, on a connection of our own.
#include "platform/X11Windows.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace {
// Deeper than any real tree; a loop in a broken server's answers cannot hold us.
constexpr int kMaxDepth = 64;

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> Take(T* reply) {
    return Reply<T>(reply, &std::free);
}
} // namespace

std::unique_ptr<X11Windows> X11Windows::Open(const QByteArray& display) {
    int screenNumber = 0;
    xcb_connection_t* connection =
        xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<X11Windows>(new X11Windows(connection, it.data->root));
}

X11Windows::X11Windows(xcb_connection_t* connection, uint32_t root)
    : connection_(connection), root_(root) {}

X11Windows::~X11Windows() {
    xcb_disconnect(connection_);
}

uint32_t X11Windows::Atom(const char* name) {
    const QByteArray key(name);
    if (auto it = atoms_.constFind(key); it != atoms_.constEnd())
        return *it;
    auto reply = Take(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, uint16_t(key.size()), name), nullptr));
    const uint32_t atom = reply ? reply->atom : uint32_t(XCB_ATOM_NONE);
    if (atom != XCB_ATOM_NONE)
        atoms_.insert(key, atom);
    return atom;
}

std::optional<uint32_t> X11Windows::WindowProperty(uint32_t window, uint32_t property,
                                                   uint32_t type) {
    auto reply = Take(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, type, 0, 1), nullptr));
    if (!reply || reply->format != 32 || reply->type != type ||
        xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
}

XdndWindow X11Windows::ReadAware(uint32_t window) {
    XdndWindow found;
    const uint32_t awareAtom = Atom("XdndAware");
    const uint32_t proxyAtom = Atom("XdndProxy");
    std::optional<uint32_t> version = WindowProperty(window, awareAtom, XCB_ATOM_ATOM);
    uint32_t proxy = window;
    // A proxy counts only when it names itself: anything else may be a stale or planted one.
    if (std::optional<uint32_t> named = WindowProperty(window, proxyAtom, XCB_ATOM_WINDOW);
        named && *named != window && WindowProperty(*named, proxyAtom, XCB_ATOM_WINDOW) == named) {
        proxy = *named;
        if (std::optional<uint32_t> proxyVersion = WindowProperty(proxy, awareAtom, XCB_ATOM_ATOM))
            version = proxyVersion;
    }
    if (!version || int(*version) < kLowestVersion)
        return found;
    found.Window = window;
    found.Proxy = proxy;
    found.Version = std::min(int(*version), kXdndVersion);
    return found;
}

std::optional<QPoint> X11Windows::PointerPosition() {
    auto reply =
        Take(xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr));
    if (!reply)
        return std::nullopt;
    return QPoint(reply->root_x, reply->root_y);
}

XdndWindow X11Windows::AwareAt(QPoint point, const QSet<uint32_t>& own) {
    XdndWindow deepest;
    uint32_t window = root_;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        auto reply = Take(xcb_translate_coordinates_reply(
            connection_,
            xcb_translate_coordinates(connection_, root_, window, int16_t(point.x()),
                                      int16_t(point.y())),
            nullptr));
        if (!reply || reply->child == XCB_WINDOW_NONE)
            break;
        window = reply->child;
        if (own.contains(window)) {
            deepest = XdndWindow{window, window, kXdndVersion};
            continue;
        }
        auto it = aware_.constFind(window);
        if (it == aware_.constEnd())
            it = aware_.insert(window, ReadAware(window));
        if (it->IsGiven())
            deepest = *it;
    }
    return deepest;
}

bool X11Windows::IsViewable(uint32_t window) {
    auto reply = Take(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::optional<QRect> X11Windows::RootRect(uint32_t window) {
    auto geometry =
        Take(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    if (!geometry)
        return std::nullopt;
    auto origin = Take(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
    if (!origin)
        return std::nullopt;
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}
