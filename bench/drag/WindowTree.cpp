// SPDX-License-Identifier: MIT
// The drag benchmark's tree of 200 foreign windows, some carrying XdndAware, beside the frame.
#include "drag/WindowTree.h"

WindowTree::WindowTree(BenchDisplay& display, int left) : display_(display) {
    for (int top = 0; top < 20; ++top)
        AddTopLevel(top, left + (top % 4) * 150, 2 + (top / 4) * 204);
    for (const TreeNode& n : nodes_)
        xcb_map_window(display_.Conn(), n.id);
    xcb_flush(display_.Conn());
}

void WindowTree::AddTopLevel(int index, int x, int y) {
    const bool awareTop = index % 2 == 0;
    const int top = Add(-1, x, y, 140, 200, awareTop);
    AddProbe(top, 0.5, 0.95);
    for (int child = 0; child < 3; ++child) {
        // In an unaware top-level only the middle child is aware; in an aware one two are.
        const bool awareChild = awareTop ? child != 2 : child == 1;
        const int c = Add(top, 10, 10 + child * 60, 120, 50, awareChild);
        AddProbe(c, 0.5, 0.9);
        for (int g = 0; g < 2; ++g) {
            const bool awareGrand = g == 0 ? child != 2 : awareTop && child == 0;
            AddProbe(Add(c, 5 + g * 60, 5, 50, 30, awareGrand), 0.5, 0.5);
        }
    }
}

int WindowTree::Add(int parent, int dx, int dy, int w, int h, bool aware) {
    xcb_connection_t* c = display_.Conn();
    const TreeNode* p = parent < 0 ? nullptr : &nodes_[size_t(parent)];
    const xcb_window_t id = xcb_generate_id(c);
    const uint32_t background = aware ? 0x5080c0u : 0x909090u;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id, p ? p->id : display_.Root(), int16_t(dx),
                      int16_t(dy), uint16_t(w), uint16_t(h), 1, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, &background);
    if (aware) {
        const uint32_t version = 5;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, display_.Atom("XdndAware"), XCB_ATOM_ATOM,
                            32, 1, &version);
    }
    const std::string name = "drag bench " + std::to_string(nodes_.size());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(name.size()), name.data());
    // A child's origin is inside its parent's one-pixel border.
    const int ox = p ? p->x + 1 : 0, oy = p ? p->y + 1 : 0;
    nodes_.push_back({id, ox + dx, oy + dy, w, h, aware, parent});
    return int(nodes_.size()) - 1;
}

void WindowTree::AddProbe(int node, double fx, double fy) {
    const TreeNode& n = nodes_[size_t(node)];
    bool aware = false;
    for (int i = node; i >= 0; i = nodes_[size_t(i)].parent)
        aware |= nodes_[size_t(i)].aware;
    const TreeProbe p{n.x + 1 + int(n.w * fx), n.y + 1 + int(n.h * fy), aware};
    (aware ? aware_ : unaware_).push_back(p);
}
