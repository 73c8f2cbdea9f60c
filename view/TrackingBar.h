// SPDX-License-Identifier: MIT
// The inverted three-pixel bar that follows a column boundary while it is dragged.
#pragma once

#include <QWidget>

// A child laid over its parent's whole height, in front of every sibling, that inverts the
// pixels under it. Showing it at x and hiding it again restores what lay beneath.
class TrackingBar : public QWidget {
    Q_OBJECT

public:
    explicit TrackingBar(QWidget* parent);
    // Inverts the columns x - 1 to x + 1 over the parent's height.
    void ShowAt(int x) { ShowAt(x, x - 1, 3); }
    // Remembers position and inverts width pixel columns from left over the parent's height.
    void ShowAt(int position, int left, int width);
    int Position() const { return x_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int x_ = 0;
};
