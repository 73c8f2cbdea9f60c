// SPDX-License-Identifier: MIT
// The header band over a list control: layout, drawing, hit test, boundary drag, header click.
#include "view/TListWin.h"

#include "platform/DesignFont.h"
#include "platform/DesignScale.h"
#include "platform/ListBox.h"
#include "resources/CommandIds.h"
#include "resources/ResourceImages.h"
#include "view/TrackingBar.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace {

QFont CaptionFont() {
    return DesignFont(8, 700);
}

// The cursor is fetched at each call with the widget's current device pixel ratio, so it suits
// whichever screen the window is on.
QCursor BoundaryCursor(const QWidget* over) {
    return ResourceCursor(24500, over->devicePixelRatioF());
}

} // namespace

TListWin::TListWin(QWidget* parent) : QWidget(parent) {
    // Without mouse tracking Qt reports moves only while a button is held, and the boundary cursor
    // could not appear on hover.
    setMouseTracking(true);
}

TListWin::~TListWin() = default;

// Call this once: each call connects the ListBox signals anew, so a second one would make every
// notification emit its command twice.
void TListWin::SetupWindow() {
    // Children come in the order they were added, so a list created before other child widgets
    // wins. The bar is made after this search and is skipped by it if it already exists.
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget != bar_) {
            List = widget;
            break;
        }
    }
    if (!bar_)
        bar_ = new TrackingBar(this);
    if (!List)
        return;
    setFocusProxy(List);
    if (auto* box = qobject_cast<ListBox*>(List)) {
        connect(box, &ListBox::SelectionChanged, this, &TListWin::ControlNotified);
        connect(box, &ListBox::DoubleClicked, this, &TListWin::ControlNotified);
    }
}

void TListWin::ControlNotified() {
    Q_EMIT ListCommand(cmd::RefreshStatus);
}

int TListWin::GetColumnVisible(int column) const {
    const XButton* button = Buttons.Find(column);
    return button ? button->Visible : 0;
}

// Changes the flag alone. The places of the columns stay as they were until LayoutButtons runs,
// and a repaint has to be asked for separately.
void TListWin::SetColumnVisible(int column, bool visible) {
    if (XButton* button = Buttons.Find(column))
        button->Visible = visible ? 1 : 0;
}

// One fitting pass: the visible buttons from the head, each widened by each and the first by
// rest more, the last cut at limit. Stops at the first button taken once the limit is reached
// and returns it (null when every button was reached).
XButton* TListWin::FitPass(int limit, int each, int rest, FitResult& out) {
    out = {};
    int extra = each + rest;
    Buttons.Rewind();
    while (XButton* button = Buttons.Next()) {
        // Tested before Visible, so the button returned may be a hidden one; LayoutButtons checks
        // visibility again as it goes on from there.
        if (out.right >= limit)
            return button;
        if (!button->Visible)
            continue;
        out.right = std::min(out.x + button->Width + extra, limit);
        // Place holds inclusive corners, so right minus left equals the width given and the next
        // header starts at right + 1. RecalcWidths relies on the same relation.
        button->Place.setCoords(out.x, 0, out.right, BandBottom);
        PlaceRect(*button);
        out.x = out.right + 1;
        ++out.placed;
        extra = each;
    }
    return nullptr;
}

// The band's width in design units: the last design unit that begins inside the window.
int TListWin::DesignWidth() const {
    return DesignScale::Of(this).FromX(width());
}

// The pixel where design coordinate design begins; the band's design width maps to the window's
// width, so the last column ends at the window's last pixel.
int TListWin::PixelX(int design) const {
    const int px = DesignScale::Of(this).X(design);
    return design >= DesignWidth() ? std::max(px, width()) : px;
}

// Positions at or past the window's right edge are not held back to the last unit, so a drag
// outside the window still yields coordinates beyond the band.
QPoint TListWin::ToDesign(const QPoint& pixel) const {
    const DesignScale scale = DesignScale::Of(this);
    int x = scale.FromX(pixel.x());
    // The pixels between the last design unit and the window's edge belong to that unit.
    if (pixel.x() < width())
        x = std::min(x, std::max(0, DesignWidth() - 1));
    return QPoint(x, scale.FromY(pixel.y()));
}

QRect TListWin::PixelsOf(const QRect& place) const {
    const DesignScale scale = DesignScale::Of(this);
    QRect r;
    // The right edge is one pixel before the start of the next design unit, so neighbours meet
    // without gap or overlap at any scale. If unit 101 begins at pixel 152, a header ending at 100
    // ends at pixel 151.
    r.setCoords(PixelX(place.left()), scale.Y(place.top()), PixelX(place.right() + 1) - 1,
                scale.Y(place.bottom() + 1) - 1);
    return r;
}

void TListWin::PlaceRect(XButton& button) const {
    button.Rect = PixelsOf(button.Place);
}

int TListWin::BandHeightPixels() const {
    return DesignScale::Of(this).Y(BandHeight);
}

// Adds the cell's margins and rounding room before converting: text 60 pixels wide asks for 60 + 2
// + 3 + 2 = 67 pixels.
int TListWin::CoverWidth(const QString& text, const QFont& font) const {
    // One pixel more for the rounding of the header's two edges.
    const int pixels =
        QFontMetrics(font).horizontalAdvance(text) + CellTextLeft + CellTextRight + 2;
    return DesignScale::Of(this).CoverX(pixels);
}

// Starts from the stored Width values and leaves them alone, so columns cut in a narrow window get
// their size back when it widens.
void TListWin::LayoutButtons() {
    const int limit = DesignWidth() - 1;
    FitResult fit;
    XButton* rest = FitPass(limit, 0, 0, fit);
    // The placed test also keeps the divisions below from dividing by zero when no column is
    // visible.
    if (fit.right < limit && fit.placed > 0) {
        // Every visible column fits: the room left over is shared, the first takes the remainder.
        const int slack = limit - fit.right;
        // With limit 300 and widths 100, 80 and 50, the first pass ends at 232, leaving 68: 22
        // each and 2 over. The second pass places 0 to 124, 125 to 227 and 228 to 300, ending
        // exactly at the limit.
        rest = FitPass(limit, slack / fit.placed, slack % fit.placed, fit);
    }
    // The rest lie beyond the right edge, unseen, at their own widths.
    int x = fit.x;
    // rest is null when the pass reached every button. If the band is too narrow for even one
    // design unit of limit, the pass places nothing and all visible columns are laid out here from
    // 0.
    for (XButton* button = rest; button; button = button->NextButton) {
        if (!button->Visible)
            continue;
        button->Place.setCoords(x, 0, x + button->Width, BandBottom);
        PlaceRect(*button);
        x += button->Width + 1;
    }
}

// Only schedules the repaint. paintEvent draws the headers later and takes the pressed look from
// pressed_ and inside_.
void TListWin::DrawButtons() {
    update(0, 0, width(), BandHeightPixels());
}

void TListWin::DrawButton(QPainter& p, const XButton& button, bool pressed) const {
    const QRect& r = button.Rect;
    const QColor face = palette().color(QPalette::Button);
    const QColor shadow = palette().color(QPalette::Dark);
    p.save();
    // The caption fills the header's interior and is clipped to it.
    const QRect inner(QPoint(r.left(), r.top()), QPoint(r.right() - 1, r.bottom() - 1));
    p.fillRect(inner, face);
    p.setClipRect(inner);
    p.setFont(CaptionFont());
    p.setPen(palette().color(QPalette::ButtonText));
    // A pressed caption moves one design unit right and down, from (2, 1) to (3, 2).
    const int offset = pressed ? 3 : 2;
    const DesignScale scale = DesignScale::Of(this);
    // The oversized rectangle keeps the text from being aligned or limited by the header's width;
    // the clip set above does the cutting.
    p.drawText(QRect(r.left() + scale.X(offset), r.top() + scale.Y(offset - 1), 0x7fff, 0x7fff),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, button.Caption);
    p.setClipping(false);
    const QColor light = pressed ? shadow : QColor(255, 255, 255);
    const QColor dark = pressed ? face : shadow;
    const int l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
    // Each line covers its start pixel and not its end pixel.
    p.fillRect(QRect(QPoint(l, t), QPoint(rt - 1, t)), light);
    p.fillRect(QRect(QPoint(l, t), QPoint(l, b - 1)), light);
    p.fillRect(QRect(QPoint(l, b), QPoint(rt - 2, b)), dark);
    // Drawn after the top line on purpose: both cover the pixel at (rt - 1, t), and the dark
    // colour must win there.
    p.fillRect(QRect(QPoint(rt - 1, t), QPoint(rt - 1, b)), dark);
    p.fillRect(QRect(QPoint(rt, t), QPoint(rt, b)), Qt::black);
    p.restore();
}

TListWin::HitResult TListWin::HitTest(const QPoint& pixel) const {
    const QPoint point = ToDesign(pixel);
    const int x = point.x();
    XButton* found = nullptr;
    for (XButton* button = Buttons.Head; button; button = button->NextButton) {
        if (button->Visible && button->Place.left() <= x && x <= button->Place.right() &&
            point.y() <= BandBottom) {
            found = button;
            break;
        }
    }
    if (!found)
        return {};
    const QRect& r = found->Place;
    // A boundary is a header's first unit or its last two. With headers at 0 to 124 and 125 to
    // 227, units 123, 124 and 125 all belong to the boundary between them. The band's own two ends
    // are left out, since no column lies beyond them to trade width with.
    const bool boundary = (x == r.left() || x >= r.right() - 1) && x != 0 && x < DesignWidth() - 2;
    if (boundary && x == r.left()) {
        XButton* before = PrevVisible(found);
        if (!before)
            return {found, false};
        return {before, true};
    }
    return {found, boundary};
}

// Takes the laid out size as the new Width, including any share of slack or cut at the edge: a
// column stored as 80 but placed at 125 to 227 becomes 102.
void TListWin::RecalcWidths() {
    for (XButton* button = Buttons.Head; button; button = button->NextButton) {
        if (button->Visible)
            button->Width =
                static_cast<int16_t>(std::abs(button->Place.right() - button->Place.left()));
    }
}

XButton* TListWin::NextVisible(XButton* button) {
    for (XButton* b = button->NextButton; b; b = b->NextButton)
        if (b->Visible)
            return b;
    return nullptr;
}

XButton* TListWin::PrevVisible(XButton* button) {
    for (XButton* b = button->PrevButton; b; b = b->PrevButton)
        if (b->Visible)
            return b;
    return nullptr;
}

// Stricter than HitTest, which counts the right and bottom edges as part of the header. A release
// on those edges is outside and sends no command.
bool TListWin::InsideHeader(const XButton& button, const QPoint& at) {
    const QRect& r = button.Place;
    return r.left() <= at.x() && at.x() < r.right() && r.top() <= at.y() && at.y() < r.bottom();
}

void TListWin::RepaintList(const QRect& rect) {
    if (!List)
        return;
    // A scroll area paints its contents on its viewport, so updating the area itself would not
    // redraw the rows.
    QWidget* target = List;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(List))
        target = area->viewport();
    // mapTo gives the target's origin in container coordinates; subtracting it turns rect into the
    // target's own coordinates.
    target->update(rect.translated(-target->mapTo(this, QPoint(0, 0))));
}

void TListWin::paintEvent(QPaintEvent* event) {
    const QRect area = event->rect();
    if (!(area.left() < width() - 1 && area.right() + 1 > 0 &&
          area.top() < DesignScale::Of(this).Y(BandBottom) && area.bottom() + 1 > 0))
        return;
    QPainter p(this);
    for (XButton* button = Buttons.Head; button; button = button->NextButton) {
        if (button->Visible)
            DrawButton(p, *button, button == pressed_ && inside_);
    }
}

void TListWin::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutButtons();
    DrawButtons();
    // The list takes what is left below the band, with height 0 when the window is shorter than
    // the band.
    if (List)
        List->setGeometry(0, BandHeightPixels(), width(),
                          std::max(0, height() - BandHeightPixels()));
}

void TListWin::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (List)
        List->setFocus(event->reason());
}

// Qt's default double-click handler calls this too, so the second press of a quick pair opens a
// gesture of its own.
void TListWin::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // A gesture still open here never saw its release.
    LoseGesture();
    const QPoint at = event->position().toPoint();
    const HitResult hit = HitTest(at);
    if (!hit.Button)
        return;
    if (hit.Boundary) {
        BeginResize(hit.Button, at);
        return;
    }
    pressed_ = hit.Button;
    inside_ = true;
    WatchGrab(true);
    update(pressed_->Rect);
}

void TListWin::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!(event->buttons() & Qt::LeftButton))
        LoseGesture();
    const QPoint at = event->position().toPoint();
    if (Tracking)
        TrackResize(at);
    else if (pressed_)
        TrackClick(at);
    // During a drag the boundary cursor set by BeginResize stays, even when the pointer strays off
    // the boundary.
    if (!Tracking)
        ShowPointerCursor(at);
}

void TListWin::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    if (Tracking) {
        EndResize();
    } else if (pressed_) {
        // Judges the release point itself, as no move event need have come before it.
        TrackClick(event->position().toPoint());
        EndClick();
    }
}

void TListWin::ShowPointerCursor(const QPoint& at) {
    if (HitTest(at).Boundary)
        setCursor(BoundaryCursor(this));
    else
        setCursor(Qt::ArrowCursor);
}

void TListWin::BeginResize(XButton* button, const QPoint& at) {
    // The drag trades width between two visible neighbours; with none to the right, no gesture
    // starts and Tracking stays 0.
    XButton* next = NextVisible(button);
    if (!next)
        return;
    Tracking = 1;
    resizeLeft_ = button;
    resizeRight_ = next;
    lo_ = button->Place.left();
    // TrackResize accepts positions strictly between lo_ and hi_, which leaves both columns at
    // least one unit wide. For 0 to 124 and 125 to 227 that is 1 to 225.
    hi_ = next->Place.right() - 1;
    // Must be read before setCursor below, which sets this attribute; EndResize uses it to choose
    // between restoring a cursor and unsetting it.
    hadCursor_ = testAttribute(Qt::WA_SetCursor);
    keptCursor_ = cursor();
    setCursor(BoundaryCursor(this));
    lastAccepted_ = ToDesign(at);
    ShowBar(lastAccepted_.x());
    WatchGrab(true);
}

// The bar covers design columns t - 1 to t + 1, at least three pixels.
void TListWin::ShowBar(int t) {
    const int left = PixelX(t - 1);
    bar_->ShowAt(t, left, std::max(3, PixelX(t + 2) - left));
}

void TListWin::TrackResize(const QPoint& pixel) {
    const QPoint at = ToDesign(pixel);
    // A position out of range is ignored, not clamped, so the bar stays at the last one accepted.
    if (at != lastAccepted_ && lo_ < at.x() && at.x() < hi_) {
        ShowBar(at.x());
        lastAccepted_ = at;
    }
}

void TListWin::EndResize() {
    WatchGrab(false);
    if (hadCursor_)
        setCursor(keptCursor_);
    else
        unsetCursor();
    const int t = bar_->Position();
    bar_->hide();
    XButton* b = resizeLeft_;
    XButton* n = resizeRight_;
    // Only the shared edge moves, so other columns keep their places and no new layout is needed.
    // Dropping at 150 turns 0 to 124 and 125 to 227 into 0 to 150 and 151 to 227.
    b->Place.setRight(t);
    n->Place.setLeft(t + 1);
    PlaceRect(*b);
    PlaceRect(*n);
    Tracking = 0;
    resizeLeft_ = resizeRight_ = nullptr;
    // Has to follow the new places, from which it reads the widths; otherwise the next
    // LayoutButtons would undo the drag.
    RecalcWidths();
    update(QRect(QPoint(b->Rect.left(), 0), QPoint(n->Rect.right(), n->Rect.bottom())));
    const int top = BandHeightPixels();
    RepaintList(
        QRect(QPoint(b->Rect.left(), top), QPoint(n->Rect.right(), std::max(top, height() - 1))));
}

void TListWin::TrackClick(const QPoint& pixel) {
    const bool inside = InsideHeader(*pressed_, ToDesign(pixel));
    if (inside != inside_) {
        inside_ = inside;
        update(pressed_->Rect);
    }
}

void TListWin::EndClick() {
    WatchGrab(false);
    XButton* button = pressed_;
    const bool inside = inside_;
    // The gesture is cleared before the signal goes out, because a receiver may open a dialog or
    // hide the window, and LoseGesture must then find nothing to end.
    pressed_ = nullptr;
    inside_ = false;
    update(button->Rect);
    if (inside)
        Q_EMIT ListCommand(cmd::SortFirst + button->Column);
}

// Only while a gesture is open does the band look at the events of the whole application.
void TListWin::WatchGrab(bool on) {
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void TListWin::LoseGesture() {
    if (Tracking) {
        EndResize();
    } else if (pressed_) {
        // Makes EndClick close the click without sending its command.
        inside_ = false;
        EndClick();
    }
}

// Qt hands native mouse events to the window object before the widget. The isWidgetType test
// passes over that object, which would otherwise end every gesture at its first move.
bool TListWin::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        // While the band holds the mouse, no other widget hears from it.
        if (watched != this && watched->isWidgetType())
            LoseGesture();
        break;
    default:
        break;
    }
    // The base class returns false, so the event still reaches its target, after the gesture has
    // ended.
    return QWidget::eventFilter(watched, event);
}

bool TListWin::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::UngrabMouse:
    case QEvent::WindowBlocked:
    case QEvent::Hide:
        LoseGesture();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}
