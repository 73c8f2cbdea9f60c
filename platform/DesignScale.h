// SPDX-License-Identifier: MIT
// Turns the design's pixel figures into this screen's pixels by the interface font's metrics.
#pragma once

#include <QFont>
#include <QSize>
#include <optional>

class QWidget;

// The design's figures (column widths, the header band, row spacing, toolbar gaps) are design
// units: pixels of a screen whose interface font is 8-point "MS Sans Serif" at 96 dots per inch.
// A design unit across is our interface font's average letter width over the reference's, a
// design unit down our font's line height over the reference's; the font is DesignFont(8) as
// fontconfig resolves it. The arithmetic of layouts, hit zones and drag thresholds stays in
// design units; only where a figure is drawn or measured does it become pixels (X, Y), and a
// pixel measure that is kept (a dragged width) goes back through FromX / CoverX.
//
// Qt widgets work in device-independent pixels, and Qt multiplies those by the screen's device
// pixel ratio itself (QT_SCALE_FACTOR=2 doubles everything), so the factors here leave that
// ratio out; images we paint ourselves take it from DeviceRatio to stay sharp.
class DesignScale {
public:
    // The reference, 8-point MS Sans Serif at 96 dpi: the average of the 52 letters A-Z and a-z
    // rounded to whole pixels (its dialog base unit across), and its character cell height.
    static constexpr int ReferenceAverageWidth = 6;
    static constexpr int ReferenceHeight = 13;

    // Factors across and down, each greater than 0 (1, 1 when not given).
    explicit DesignScale(qreal x = 1, qreal y = 1);

    // The scale of the interface font now.
    static DesignScale Current();
    // The scale widget is drawn at: the one pinned on its window or a window owning it (Pin),
    // else Current().
    static DesignScale Of(const QWidget* widget);
    // The scale of font against the reference.
    static DesignScale ForFont(const QFont& font);
    // A font's base units: the rounded average width of the 52 letters and the line height.
    static QSize BaseUnits(const QFont& font);
    // Fixes the scale of window's window and of the windows it owns to scale, for as long as the
    // window lives (WindowAttachment; tests of the design arithmetic use 1, 1); nullopt
    // measures again.
    static void Pin(QWidget* window, std::optional<DesignScale> scale);
    // The ratio at which images for widget are painted: its screen's device pixel ratio, or the
    // application's when widget is null.
    static qreal DeviceRatio(const QWidget* widget);

    qreal XFactor() const { return x_; }
    qreal YFactor() const { return y_; }
    // A design figure across (down) in pixels, rounded to the nearest.
    int X(int design) const;
    int Y(int design) const;
    // The design coordinate whose pixels hold pixel: X(d) <= pixel < X(d + 1).
    int FromX(int pixel) const;
    int FromY(int pixel) const;
    // The fewest design units across that take at least pixels pixels.
    int CoverX(int pixels) const;

private:
    qreal x_;
    qreal y_;
};
