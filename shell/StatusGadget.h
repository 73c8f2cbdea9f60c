// SPDX-License-Identifier: MIT
// A text gadget of the status bar: as wide as its longest text, narrower only in a narrow frame.
#pragma once

#include <QLabel>

// A left-aligned, recessed label that asks for a fixed width and gives way, down to nothing,
// when the bar is narrower than all its gadgets together, so that the frame's width stays the
// user's choice.
class StatusGadget : public QLabel {
    Q_OBJECT

public:
    StatusGadget(QWidget* parent, int id);
    // The width asked for; 0 lets the text decide.
    void SetPreferredWidth(int width);
    // The width the gadget needs for the longest of texts, frame and indent included.
    int WidthFor(const QStringList& texts);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int preferred_ = 0;
};
