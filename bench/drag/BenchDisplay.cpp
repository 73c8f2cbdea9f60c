// SPDX-License-Identifier: MIT
// The drag benchmark's own X connection: fake input, atoms, keys and small property reads.
#include "drag/BenchDisplay.h"

#include <chrono>
#include <cstring>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

BenchDisplay::~BenchDisplay() {
    if (c_)
        xcb_disconnect(c_);
}

bool BenchDisplay::Open() {
    c_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c_))
        return false;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    auto fixes =
        OwnReply(xcb_xfixes_query_version_reply(c_, xcb_xfixes_query_version(c_, 5, 0), 0));
    auto test = OwnReply(xcb_test_get_version_reply(c_, xcb_test_get_version(c_, 2, 2), 0));
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_xfixes_id);
    if (!fixes || !test || !ext || !ext->present)
        return false;
    cursorEvent_ = ext->first_event + XCB_XFIXES_CURSOR_NOTIFY;
    xcb_xfixes_select_cursor_input(c_, root_, XCB_XFIXES_CURSOR_NOTIFY_MASK_DISPLAY_CURSOR);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    return ReadKeys();
}

// The lowest keycode giving each keysym, at any shift level.
bool BenchDisplay::ReadKeys() {
    const xcb_setup_t* setup = xcb_get_setup(c_);
    const uint8_t lo = setup->min_keycode, n = setup->max_keycode - lo + 1;
    auto map = OwnReply(xcb_get_keyboard_mapping_reply(c_, xcb_get_keyboard_mapping(c_, lo, n), 0));
    if (!map)
        return false;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const int per = map->keysyms_per_keycode;
    for (int k = n - 1; k >= 0; --k)
        for (int i = per - 1; i >= 0; --i)
            keys_[syms[k * per + i]] = xcb_keycode_t(lo + k);
    return keys_.count(kReturn) && keys_.count(kKeypadPlus);
}

xcb_atom_t BenchDisplay::Atom(const char* name) {
    auto it = atoms_.find(name);
    if (it != atoms_.end())
        return it->second;
    auto r = OwnReply(
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), 0));
    return atoms_[name] = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

void BenchDisplay::Fake(uint8_t type, uint8_t detail, int16_t x, int16_t y) {
    xcb_test_fake_input(c_, type, detail, XCB_CURRENT_TIME, root_, x, y, 0);
}

double BenchDisplay::Move(int x, int y) {
    Fake(XCB_MOTION_NOTIFY, 0, int16_t(x), int16_t(y));
    const double sent = NowMs();
    xcb_flush(c_);
    return sent;
}

void BenchDisplay::Button(bool press) {
    Fake(press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, 0, 0);
    xcb_flush(c_);
}

void BenchDisplay::Key(xcb_keysym_t sym) {
    Fake(XCB_KEY_PRESS, keys_[sym], 0, 0);
    Fake(XCB_KEY_RELEASE, keys_[sym], 0, 0);
    xcb_flush(c_);
}

std::string BenchDisplay::Text(xcb_window_t w, xcb_atom_t property) {
    auto r = OwnReply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), 0));
    if (!r || r->format != 8)
        return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(r.get())),
                       size_t(xcb_get_property_value_length(r.get())));
}

bool BenchDisplay::Has(xcb_window_t w, xcb_atom_t property) {
    auto r = OwnReply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), 0));
    return r && r->type != XCB_ATOM_NONE;
}

void BenchDisplay::Send(xcb_window_t to, const char* type, xcb_window_t from, uint32_t d1,
                        uint32_t d4) {
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = to;
    ev.type = Atom(type);
    ev.data.data32[0] = from;
    ev.data.data32[1] = d1;
    ev.data.data32[4] = d4;
    xcb_send_event(c_, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
    xcb_flush(c_);
}

uint64_t BenchDisplay::CursorImage() {
    auto r = OwnReply(xcb_xfixes_get_cursor_image_reply(c_, xcb_xfixes_get_cursor_image(c_), 0));
    if (!r)
        return 0;
    // FNV-1a over the size and the pixels.
    uint64_t h = 1469598103934665603ull ^ (uint64_t(r->width) << 16 | r->height);
    const uint32_t* px = xcb_xfixes_get_cursor_image_cursor_image(r.get());
    for (int i = 0; i < xcb_xfixes_get_cursor_image_cursor_image_length(r.get()); ++i)
        h = (h ^ px[i]) * 1099511628211ull;
    return h;
}
