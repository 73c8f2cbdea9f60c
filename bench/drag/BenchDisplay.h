// SPDX-License-Identifier: MIT
// The drag benchmark's own X connection: fake input, atoms, keys and small property reads.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <xcb/xcb.h>

// Milliseconds on the monotonic clock; every time the benchmark takes comes from here.
double NowMs();

// An xcb reply owned until the end of the scope.
template <typename T> using XReply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> XReply<T> OwnReply(T* reply) {
    return XReply<T>(reply, &std::free);
}

// Owns one connection to the display in DISPLAY. Open() must succeed before any other call;
// the connection then hears cursor notices and the map/unmap of every top-level on the root.
class BenchDisplay {
public:
    static constexpr xcb_keysym_t kReturn = 0xff0d;
    static constexpr xcb_keysym_t kKeypadPlus = 0xffab;

    BenchDisplay() = default;
    BenchDisplay(const BenchDisplay&) = delete;
    BenchDisplay& operator=(const BenchDisplay&) = delete;
    ~BenchDisplay();

    // Connects and checks for XFixes (5) and XTest; false when either is missing.
    bool Open();
    xcb_connection_t* Conn() const { return c_; }
    xcb_window_t Root() const { return root_; }
    // The response type of XFixes cursor notices on this connection.
    uint8_t CursorEvent() const { return cursorEvent_; }
    // The atom of name, interned once.
    xcb_atom_t Atom(const char* name);

    // Sends an absolute pointer motion; returns the time just before it left for the server.
    double Move(int x, int y);
    void Button(bool press);
    void Key(xcb_keysym_t sym);

    // An 8-bit property's bytes (a title), empty when absent.
    std::string Text(xcb_window_t w, xcb_atom_t property);
    bool Has(xcb_window_t w, xcb_atom_t property);
    // A 32-bit client message of type to window `to`: data [from, d1, 0, 0, d4].
    void Send(xcb_window_t to, const char* type, xcb_window_t from, uint32_t d1, uint32_t d4);
    // A digest of the cursor image shown now, 0 when it cannot be read.
    uint64_t CursorImage();

private:
    void Fake(uint8_t type, uint8_t detail, int16_t x, int16_t y);
    bool ReadKeys();

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    uint8_t cursorEvent_ = 0;
    std::map<std::string, xcb_atom_t> atoms_;
    std::map<xcb_keysym_t, xcb_keycode_t> keys_;
};
