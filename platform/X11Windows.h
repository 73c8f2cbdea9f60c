// SPDX-License-Identifier: MIT
// The X server's windows as a drag sees them: which one under a point takes XDND drops.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <cstdint>
#include <memory>
#include <optional>

struct xcb_connection_t;

// A window that takes XDND drops. Messages go to Proxy (the window itself unless it names a
// proxy that names itself), with Window in their window field.
struct XdndWindow {
    uint32_t Window = 0;
    uint32_t Proxy = 0;
    // The protocol version both sides speak: the one the window announces, at most 5.
    int Version = 0;

    bool IsGiven() const { return Window != 0; }
    bool operator==(const XdndWindow&) const = default;
};

// One connection of its own to the X server, never the toolkit's: its replies and events cannot
// be taken by anyone else. Points are in root coordinates, physical pixels.
class X11Windows {
public:
    // The protocol version we speak, and the lowest we hand files to.
    static constexpr int kXdndVersion = 5;
    static constexpr int kLowestVersion = 3;

    // Null when the display (DISPLAY when empty) cannot be reached.
    static std::unique_ptr<X11Windows> Open(const QByteArray& display = {});
    ~X11Windows();
    X11Windows(const X11Windows&) = delete;
    X11Windows& operator=(const X11Windows&) = delete;

    xcb_connection_t* Connection() const { return connection_; }
    uint32_t Root() const { return root_; }
    // The atom of name, interned once per connection.
    uint32_t Atom(const char* name);

    // The deepest window on the path from the root to point that takes drops, or is one of own
    // (our windows, which take drops in-process); none when there is none. What each window
    // announces is read once until ForgetAwareness.
    XdndWindow AwareAt(QPoint point, const QSet<uint32_t>& own = {});
    // Where the pointer is now.
    std::optional<QPoint> PointerPosition();
    // What window announces now (not cached): none when it is gone or takes no drops.
    XdndWindow ReadAware(uint32_t window);
    // Whether window exists and is viewable.
    bool IsViewable(uint32_t window);
    // window's rectangle in root coordinates; none when it is gone.
    std::optional<QRect> RootRect(uint32_t window);
    // Forgets what the windows announced, for a new drag.
    void ForgetAwareness() { aware_.clear(); }

private:
    X11Windows(xcb_connection_t* connection, uint32_t root);
    std::optional<uint32_t> WindowProperty(uint32_t window, uint32_t property, uint32_t type);

    xcb_connection_t* connection_;
    uint32_t root_;
    QHash<QByteArray, uint32_t> atoms_;
    QHash<uint32_t, XdndWindow> aware_;
};
