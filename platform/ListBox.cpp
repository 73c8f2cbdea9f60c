// SPDX-License-Identifier: MIT
// An owner-drawn extended-selection list box: rows and selection flags in vectors.
#include "platform/ListBox.h"

#include "platform/DesignScale.h"
#include "platform/ListBoxAccessible.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QTimer>
#include <algorithm>
#include <cstdint>

namespace {
// A slice of placing held rows: short enough to paint between slices at a good rate.
constexpr qint64 kSliceNs = 8 * 1000 * 1000;
// Sorting work between looks at the clock.
constexpr std::size_t kSliceWork = 4096;
} // namespace

ListBox::ListBox(QWidget* parent)
    : QAbstractScrollArea(parent),
      gestures_(selection_, {[this](int row) { UpdateRow(row); }, [this] { UpdateAll(); },
                             [this](int row) { SetCaretIndex(row); }}) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // A line of the font and the design's spacing of 2, scaled.
    itemHeight_ = fontMetrics().height() + DesignScale::Of(this).Y(2);
    verticalScrollBar()->setSingleStep(1);
    slices_ = new QTimer(this);
    slices_->setInterval(0);
    connect(slices_, &QTimer::timeout, this, &ListBox::PlaceSlice);
    UpdateScrollBar();
}

ListBox::~ListBox() {
    DeleteRows();
}

void ListBox::SetSorted(CompareFn cmp) {
    Settle();
    rows_.SetCompare(std::move(cmp));
}

void ListBox::SetOwnerDraw(DrawFn draw) {
    draw_ = std::move(draw);
    UpdateAll();
}

void ListBox::SetDeleteItem(DeleteFn fn) {
    deleteItem_ = std::move(fn);
}

void ListBox::SetCellSource(CellSource source) {
    cells_ = std::move(source);
    ListBoxAccessible::NotifyRows(this, QAccessibleTableModelChangeEvent::ModelReset);
}

void ListBox::SetItemHeight(int px) {
    itemHeight_ = qMax(1, px);
    UpdateScrollBar();
    UpdateAll();
}

int ListBox::ItemHeight() const {
    return itemHeight_;
}

// ---- rows ----

int ListBox::AddItem(ItemData data) {
    if (!rows_.Sorted())
        return InsertItem(-1, data);
    if (!redraw_) {
        rows_.Hold(data);
        return -1;
    }
    Settle();
    return InsertItem(rows_.SortedPosition(data), data);
}

int ListBox::InsertItem(int index, ItemData data) {
    Settle();
    index = rows_.Insert(index, data);
    scrollDirty_ = true;
    if (redraw_) {
        UpdateScrollBar();
        if (index < TopIndex() + FullRows() + 1)
            UpdateAll();
    }
    ListBoxAccessible::NotifyRows(this, QAccessibleTableModelChangeEvent::RowsInserted, index);
    return index;
}

bool ListBox::DeleteItem(int index) {
    Settle();
    if (index < 0 || index >= int(rows_.Placed().size()))
        return false;
    const bool wasSelected = selection_.IsSelected(index);
    const ItemData data = rows_.Erase(index);
    scrollDirty_ = true;
    if (redraw_) {
        UpdateScrollBar();
        UpdateAll();
    }
    ListBoxAccessible::NotifyRows(this, QAccessibleTableModelChangeEvent::RowsRemoved, index);
    if (wasSelected)
        Q_EMIT SelectedRowsChanged();
    // Last, so a hook that looks at the list sees it without the row.
    if (deleteItem_)
        deleteItem_(data);
    return true;
}

void ListBox::ResetContent() {
    const bool hadSelection = selection_.SelectedCount() > 0;
    DeleteRows();
    UpdateScrollBar();
    UpdateAll();
    ListBoxAccessible::NotifyRows(this, QAccessibleTableModelChangeEvent::ModelReset);
    if (hadSelection)
        Q_EMIT SelectedRowsChanged();
}

int ListBox::Count() const {
    return int(rows_.Count());
}

ListBox::ItemData ListBox::ItemDataAt(int index) const {
    Settle();
    const std::vector<ItemData>& items = rows_.Placed();
    return index >= 0 && index < int(items.size()) ? items[size_t(index)] : 0;
}

std::vector<ListBox::ItemData> ListBox::TakeAll() {
    Settle();
    const bool hadSelection = selection_.SelectedCount() > 0;
    std::vector<ItemData> out = rows_.TakePlaced();
    scrollDirty_ = true;
    if (redraw_) {
        UpdateScrollBar();
        UpdateAll();
    }
    ListBoxAccessible::NotifyRows(this, QAccessibleTableModelChangeEvent::ModelReset);
    if (hadSelection)
        Q_EMIT SelectedRowsChanged();
    return out;
}

void ListBox::SetRedraw(bool on) {
    if (on == redraw_)
        return;
    redraw_ = on;
    if (on) {
        if (!rows_.Placing() && rows_.Sorted() && rows_.HeldCount() >= kPlaceInSlices)
            StartPlacing();
        else
            Settle();
        UpdateScrollBar();
        UpdateAll();
        // Rows held back were placed in one batch, here or by a read meanwhile.
        if (rows_.BatchPlaced())
            ListBoxAccessible::NotifyRows(this, QAccessibleTableModelChangeEvent::ModelReset);
        rows_.ClearBatchPlaced();
    }
}

bool ListBox::Redraw() const {
    return redraw_;
}

void ListBox::Settle() const {
    if (rows_.Placing())
        FinishPlacing();
    if (rows_.HasHeld()) {
        rows_.PlaceHeld();
        scrollDirty_ = true;
    }
}

void ListBox::StartPlacing() {
    rows_.StartPlacing();
    slices_->start();
}

void ListBox::PlaceSlice() {
    if (!rows_.Placing()) {
        slices_->stop();
        return;
    }
    QElapsedTimer slice;
    slice.start();
    while (!rows_.PlaceSome(kSliceWork))
        if (slice.nsecsElapsed() >= kSliceNs)
            return;
    FinishPlacing();
}

// The rows sorted so far are sorted to the end and take their places. Reads that need indexes
// call this through Settle, so it may run inside any of them: the news goes out later.
void ListBox::FinishPlacing() const {
    slices_->stop();
    rows_.FinishPlacing();
    scrollDirty_ = true;
    auto* self = const_cast<ListBox*>(this);
    if (redraw_) {
        self->UpdateScrollBar();
        self->UpdateAll();
        ListBoxAccessible::NotifyRows(self, QAccessibleTableModelChangeEvent::ModelReset);
        rows_.ClearBatchPlaced();
    }
    QMetaObject::invokeMethod(
        self, [self] { Q_EMIT self->RowsPlaced(); }, Qt::QueuedConnection);
}

// Held rows are deleted unplaced: the compare function may already be gone when the list is.
void ListBox::DeleteRows() {
    slices_->stop();
    const std::vector<ItemData> rows = rows_.TakeEverything();
    scrollDirty_ = true;
    if (deleteItem_)
        for (ItemData d : rows)
            deleteItem_(d);
}

// ---- selection ----

bool ListBox::IsSelected(int index) const {
    Settle();
    return selection_.IsSelected(index);
}

void ListBox::SetSelected(int index, bool on) {
    Settle();
    if (selection_.SetSelected(index, on)) {
        UpdateRow(index);
        ListBoxAccessible::NotifySelection(this);
        Q_EMIT SelectedRowsChanged();
    }
}

void ListBox::SelectRange(int first, int last, bool on) {
    Settle();
    if (selection_.SetRange(first, last, on)) {
        UpdateAll();
        ListBoxAccessible::NotifySelection(this);
        Q_EMIT SelectedRowsChanged();
    }
}

// Held rows are never selected, so the count needs no placing.
int ListBox::SelectedCount() const {
    return selection_.SelectedCount();
}

std::vector<int> ListBox::SelectedIndices() const {
    // Held rows are never selected: with no row selected, none needs its place.
    if (selection_.SelectedCount() == 0)
        return {};
    Settle();
    return selection_.SelectedRows();
}

void ListBox::InvertSelection() {
    Settle();
    selection_.Invert();
    UpdateAll();
    ListBoxAccessible::NotifySelection(this);
    if (Count() > 0)
        Q_EMIT SelectedRowsChanged();
}

// ---- caret, anchor, scrolling ----

int ListBox::CaretIndex() const {
    Settle();
    return selection_.Caret();
}

void ListBox::SetCaretIndex(int index, bool scrollIntoView) {
    Settle();
    const int old = selection_.Caret();
    if (!selection_.SetCaret(index))
        return;
    UpdateRow(old);
    UpdateRow(index);
    if (scrollIntoView)
        EnsureVisible(index);
    ListBoxAccessible::NotifyCaret(this);
}

int ListBox::AnchorIndex() const {
    Settle();
    return selection_.Anchor();
}

void ListBox::SetAnchorIndex(int index) {
    Settle();
    selection_.SetAnchor(index);
}

int ListBox::TopIndex() const {
    if (scrollDirty_)
        UpdateScrollBar();
    return verticalScrollBar()->value();
}

void ListBox::SetTopIndex(int index) {
    if (scrollDirty_)
        UpdateScrollBar();
    verticalScrollBar()->setValue(index);
}

// Rows wholly inside the viewport; the height is not rounded to rows, so the last may show cut.
int ListBox::FullRows() const {
    return qMax(1, viewport()->height() / itemHeight_);
}

int ListBox::IndexAt(const QPoint& pos) const {
    if (pos.y() < 0 || pos.x() < 0 || pos.x() >= viewport()->width())
        return -1;
    int index = TopIndex() + pos.y() / itemHeight_;
    return index < Count() ? index : -1;
}

void ListBox::EnsureVisible(int index) {
    if (index < 0 || index >= Count())
        return;
    int top = TopIndex();
    if (index < top)
        SetTopIndex(index);
    else if (index >= top + FullRows())
        SetTopIndex(index - FullRows() + 1);
}

QRect ListBox::ItemRect(int index) const {
    return QRect(0, (index - TopIndex()) * itemHeight_, viewport()->width(), itemHeight_);
}

// While rows are placed in slices the bar covers the rows placed before.
void ListBox::UpdateScrollBar() const {
    if (!rows_.Placing())
        Settle();
    scrollDirty_ = false;
    QScrollBar* bar = verticalScrollBar();
    int max = qMax(0, int(rows_.Placed().size()) - FullRows());
    bar->setRange(0, max);
    bar->setPageStep(FullRows());
    bar->setEnabled(max > 0);
}

void ListBox::UpdateRow(int index) {
    if (!redraw_ || index < 0)
        return;
    QRect r = ItemRect(index);
    if (r.intersects(viewport()->rect()))
        viewport()->update(r);
}

void ListBox::UpdateAll() {
    if (redraw_)
        viewport()->update();
}

void ListBox::scrollContentsBy(int, int) {
    UpdateAll();
}

void ListBox::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBar();
}

// ---- painting ----

void ListBox::paintEvent(QPaintEvent* event) {
    if (!rows_.Placing())
        Settle();
    const std::vector<ItemData>& items = rows_.Placed();
    QPainter p(viewport());
    const QRect area = event->rect();
    p.fillRect(area, palette().brush(QPalette::Base));
    const int top = TopIndex();
    const int first = top + qMax(0, area.top()) / itemHeight_;
    const int last = qMin(int(items.size()) - 1, top + area.bottom() / itemHeight_);
    const bool focus = hasFocus();
    const int caret = selection_.Caret();
    for (int i = first; i <= last; ++i) {
        QRect r = ItemRect(i);
        bool sel = selection_.IsSelected(i);
        bool foc = focus && i == caret;
        p.save();
        if (draw_)
            draw_(p, r, i, items[size_t(i)], sel, foc);
        else
            DrawDefault(p, r, i, sel, foc);
        p.restore();
    }
}

void ListBox::DrawDefault(QPainter& p, const QRect& r, int index, bool selected,
                          bool focused) const {
    const QPalette& pal = palette();
    if (selected)
        p.fillRect(r, pal.brush(QPalette::Highlight));
    p.setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
    p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
               QString::number(rows_.Placed()[size_t(index)]));
    if (focused) {
        QStyleOptionFocusRect opt;
        opt.initFrom(this);
        opt.rect = r;
        opt.backgroundColor = pal.color(selected ? QPalette::Highlight : QPalette::Base);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
    }
}

// ---- mouse ----

bool ListBox::viewportEvent(QEvent* event) {
    // Mouse events reach the virtual handlers through the base, in viewport coordinates.
    return QAbstractScrollArea::viewportEvent(event);
}

// The row a press acts on: a press below the last row acts on the last row.
int ListBox::PressRow(const QPoint& pos) const {
    if (Count() == 0)
        return -1;
    int top = TopIndex();
    int index = top + qMax(0, pos.y()) / itemHeight_;
    if (pos.y() < 0)
        index = top - 1;
    return qBound(0, index, Count() - 1);
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    int index = PressRow(event->position().toPoint());
    if (index < 0)
        return;
    selection_.ClearChanged();
    Settle();
    gestures_.Click(index, event->modifiers());
    dragging_ = true;
    if (selection_.Changed())
        UserChangedSelection();
}

void ListBox::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !(event->buttons() & Qt::LeftButton))
        return;
    int index = PressRow(event->position().toPoint());
    if (index < 0 || index == selection_.Caret())
        return;
    selection_.ClearChanged();
    gestures_.DragTo(index);
    if (selection_.Changed())
        UserChangedSelection();
}

void ListBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dragging_ = false;
}

// The second press of a double click acts as a press, then the row is reported.
void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    int index = IndexAt(event->position().toPoint());
    if (index >= 0)
        Q_EMIT DoubleClicked(index);
}

// ---- keyboard ----

void ListBox::keyPressEvent(QKeyEvent* event) {
    Settle();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const int target =
        SelectionGestures::KeyTarget(event->key(), Count(), selection_.Caret(), FullRows());
    if (target < 0 && event->key() != Qt::Key_Space) {
        event->ignore();
        return;
    }
    event->accept();
    if (rows_.Placed().empty())
        return;
    selection_.ClearChanged();
    if (target >= 0)
        gestures_.MoveByKey(target, mods);
    else
        gestures_.Space(mods);
    if (selection_.Changed())
        UserChangedSelection();
}

void ListBox::UserChangedSelection() {
    ListBoxAccessible::NotifySelection(this);
    Q_EMIT SelectedRowsChanged();
    Q_EMIT SelectionChanged();
}

void ListBox::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    UpdateRow(selection_.Caret());
    // The caret row is what a screen reader names once the list has the keyboard: told after
    // Qt has told that the list itself took the focus, which happens once this handler returns.
    QMetaObject::invokeMethod(
        this, [this] { ListBoxAccessible::NotifyCaret(this); }, Qt::QueuedConnection);
    // A menu opening over the list does not take the focus from it, as far as users can tell.
    if (event->reason() != Qt::PopupFocusReason)
        Q_EMIT FocusIn();
}

void ListBox::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    UpdateRow(selection_.Caret());
    if (event->reason() != Qt::PopupFocusReason)
        Q_EMIT FocusOut();
}
