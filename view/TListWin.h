// SPDX-License-Identifier: MIT
// A container with a band of column headers across its top and a list control below it.
#pragma once

#include "view/XButtonBar.h"

#include <QCursor>
#include <QFont>
#include <QPoint>
#include <QWidget>
#include <cstdint>

class QPainter;
class TrackingBar;

// The band is drawn and handled here, over the plain records of Buttons: layout, drawing, hit
// test, the boundary drag and the header click. Its arithmetic is in design units (Place,
// Width, the figures below); each header's Rect holds the same in pixels (DesignScale). The list
// control is the first child window; it is placed below the band, gets the focus whenever the
// container does, and is sent the header clicks (21001 + column) and, after each of its
// notifications, command 21000, through the ListCommand signal.
//
// A drag or a click holds the mouse from its press to its release. When something else takes
// the mouse in between (a popup, a modal dialog, another widget's grab: a mouse event reaches
// another widget, the window is blocked or hidden, or the next press or a move without the
// button shows the release was missed), the gesture ends there: a drag as if released at the
// bar's last position, a click as if released outside its header. The next press starts afresh.
class TListWin : public QWidget {
    Q_OBJECT

public:
    // Header rectangles run from y 0 to BandBottom; the list starts at BandHeight (design units).
    static constexpr int BandBottom = 20;
    static constexpr int BandHeight = 21;
    // The list cells' text starts this far right of a header's left edge and is clipped this
    // far left of its right edge, in pixels.
    static constexpr int CellTextLeft = 2;
    static constexpr int CellTextRight = 3;

    struct HitResult {
        XButton* Button = nullptr; // null: no header under the point
        bool Boundary = false;
    };

    explicit TListWin(QWidget* parent = nullptr);
    ~TListWin() override;

    // Visible of the button numbered column; 0 when no button has that number.
    int GetColumnVisible(int column) const;
    // Sets Visible of the button numbered column; nothing when no button has that number.
    void SetColumnVisible(int column, bool visible);

    // Places the visible headers in the band for the present width (first, stretch and
    // overflow passes); Width is not changed.
    void LayoutButtons();
    // Repaints every visible header raised.
    void DrawButtons();
    // Draws one header on p, raised or pressed.
    void DrawButton(QPainter& p, const XButton& button, bool pressed) const;
    // The visible header under point (container pixels) and whether the point lies on a
    // boundary, judged in design units; a left edge belongs to the visible column on its left.
    HitResult HitTest(const QPoint& point) const;
    // Each visible button's Width becomes its present width.
    void RecalcWidths();
    // Where the list starts, in pixels: BandHeight scaled.
    int BandHeightPixels() const;
    // The fewest design units of Width with which a list cell shows text in full in font.
    int CoverWidth(const QString& text, const QFont& font) const;

    XButtonBar Buttons;
    QWidget* List = nullptr;
    int16_t Tracking = 0;

Q_SIGNALS:
    // A command for the list control: a header click (21001 + Column) or 21000.
    void ListCommand(int id);

protected:
    // To be called once the list control exists: finds List and hooks its notifications.
    void SetupWindow();
    // Marks part of the list for repainting; rect in container coordinates.
    void RepaintList(const QRect& rect);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct FitResult {
        int x = 0;      // where the next button would start
        int right = 0;  // the right edge of the last placed button
        int placed = 0; // visible buttons placed
    };
    XButton* FitPass(int limit, int each, int rest, FitResult& out);
    int DesignWidth() const;
    int PixelX(int design) const;
    QPoint ToDesign(const QPoint& pixel) const;
    void PlaceRect(XButton& button) const;
    QRect PixelsOf(const QRect& place) const;
    void ShowBar(int t);
    void ControlNotified();
    void BeginResize(XButton* button, const QPoint& at);
    void TrackResize(const QPoint& at);
    void EndResize();
    void TrackClick(const QPoint& at);
    void EndClick();
    void WatchGrab(bool on);
    void LoseGesture();
    void ShowPointerCursor(const QPoint& at);
    static XButton* NextVisible(XButton* button);
    static XButton* PrevVisible(XButton* button);
    static bool InsideHeader(const XButton& button, const QPoint& at);

    TrackingBar* bar_ = nullptr;
    XButton* resizeLeft_ = nullptr;
    XButton* resizeRight_ = nullptr;
    int lo_ = 0;
    int hi_ = 0;
    QPoint lastAccepted_;
    bool hadCursor_ = false;
    QCursor keptCursor_;
    XButton* pressed_ = nullptr; // the header of a click in progress
    bool inside_ = false;
};
