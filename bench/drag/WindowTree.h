// SPDX-License-Identifier: MIT
// The drag benchmark's tree of 200 foreign windows, some carrying XdndAware, beside the frame.
#pragma once

#include "drag/BenchDisplay.h"

#include <vector>

// One window in root coordinates (its outer corner); aware when it carries XdndAware itself.
struct TreeNode {
    xcb_window_t id;
    int x, y, w, h;
    bool aware;
    int parent;
};

// A point inside the tree and whether some window on its path from the root is aware, i.e.
// whether a drag there is over a drop target.
struct TreeProbe {
    int x, y;
    bool aware;
};

// 20 top-levels of ten windows each (three children of two grandchildren each), about half of
// them aware: aware and unaware top-levels, awares nested in unaware and in aware windows. One
// probe a window, at a spot none of its children covers. Needs 600 x 1020 pixels from left.
class WindowTree {
public:
    // Creates and maps the windows on display; they live as long as its connection.
    WindowTree(BenchDisplay& display, int left);

    const std::vector<TreeNode>& Nodes() const { return nodes_; }
    const std::vector<TreeProbe>& Aware() const { return aware_; }
    const std::vector<TreeProbe>& Unaware() const { return unaware_; }
    // The aware top-level that answers as a drop target, and a point over it alone.
    xcb_window_t Target() const { return nodes_.front().id; }
    TreeProbe Release() const { return aware_.front(); }

private:
    int Add(int parent, int dx, int dy, int w, int h, bool aware);
    void AddProbe(int node, double fx, double fy);
    void AddTopLevel(int index, int x, int y);

    BenchDisplay& display_;
    std::vector<TreeNode> nodes_;
    std::vector<TreeProbe> aware_, unaware_;
};
