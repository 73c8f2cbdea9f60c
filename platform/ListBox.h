// SPDX-License-Identifier: MIT
// An owner-drawn extended-selection list box that stays fast with a hundred thousand rows.
#pragma once

#include "platform/ListRows.h"
#include "platform/SelectionGestures.h"
#include "platform/SelectionModel.h"

#include <QAbstractScrollArea>
#include <QRect>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QPainter;
class QTimer;

// Rows are item data values in a vector (ListRows); the selection is a SelectionModel (one flag
// per row plus a counter), so Select All, Invert and paint never depend on how the selection is
// scattered.
//
// Mouse and keyboard follow an extended-selection list box (SelectionGestures): clicks with
// Shift and Ctrl, a press-drag, arrows, Page Up/Down, Home/End and Space. A press below the last
// row acts on the last row. The
// second press of a double click goes through mousePressEvent like any press, then
// DoubleClicked reports the row under the pointer. Inserting and deleting rows keeps the caret
// and the anchor on their rows.
//
// Subclasses that want to look at presses first override mousePressEvent (and the other mouse
// handlers, keyPressEvent) of the ListBox: viewport mouse events reach them through
// viewportEvent, with positions in viewport coordinates. Call ListBox::mousePressEvent for the
// presses left to the list.
class ListBox : public QAbstractScrollArea {
    Q_OBJECT

public:
    using ItemData = quintptr;
    // Negative, 0 or positive as a sorts before, with or after b.
    using CompareFn = std::function<int(ItemData a, ItemData b)>;
    using DrawFn = std::function<void(QPainter& p, const QRect& rowRect, int index, ItemData data,
                                      bool selected, bool focused)>;
    using DeleteFn = std::function<void(ItemData)>;
    // What assistive technology reads of the rows, asked whenever it looks: the columns the
    // owner draws, numbered 0 up in drawing order, their captions, each cell's text as drawn,
    // the column the rows are sorted by (-1: none shown) and each column's left and right x in
    // viewport coordinates. A missing function reads as one column showing the row's data as a
    // number, the default drawing.
    struct CellSource {
        std::function<int()> columnCount;
        std::function<QString(int column)> header;
        std::function<QString(int row, int column)> text;
        std::function<int()> sortedColumn;
        std::function<std::pair<int, int>(int column)> span;
    };

    explicit ListBox(QWidget* parent = nullptr);
    ~ListBox() override;

    // A list with a compare function is sorted: AddItem places each row by it.
    void SetSorted(CompareFn cmp);
    // Before held rows are placed in slices, prepare(work) runs in slices of its own until it
    // answers true: whatever the comparison needs is made meanwhile (sort keys), about work
    // comparisons' worth a call, without holding the screen. Optional.
    using PrepareFn = std::function<bool(std::size_t work)>;
    void SetPrepareSort(PrepareFn prepare) { rows_.SetPrepare(std::move(prepare)); }
    // Draws each row that a paint reaches (only visible rows), after the list has filled the
    // paint area with the base colour. focused is true for the caret row while the list has the
    // keyboard focus; the owner draws the focus rectangle itself. Without an owner draw a row
    // shows its data as a number.
    void SetOwnerDraw(DrawFn draw);
    // Called once for each row deleted by DeleteItem, ResetContent or the destruction of the
    // list, so the owner frees what the data names. TakeAll does not call it. A subclass whose
    // hook reads its own members calls ResetContent in its destructor, while they still exist.
    void SetDeleteItem(DeleteFn fn);
    // The texts assistive technology reads (see CellSource).
    void SetCellSource(CellSource source);
    const CellSource& Cells() const { return cells_; }
    void SetItemHeight(int px);
    int ItemHeight() const;

    // Sorted: placed after every row comparing equal, returns its index. Unsorted: appended.
    // While redraw is off on a sorted list the row may be held back and -1 returned;
    // SetRedraw(true) then places the held rows giving the very sequence one-by-one adds give.
    // Many held rows (kPlaceInSlices or more) are placed in slices of the event loop, each a few
    // milliseconds long, so that the list and everything else paints meanwhile: the list shows
    // the rows placed before, and the held rows once all of them are placed (Placing() is true
    // until then, and RowsPlaced follows). Whatever needs a row's index (selection, caret, the
    // rows' data, adding, deleting, sorting anew) places the rest at once first, so that it acts
    // on every row in its place; counting, the selected count and an empty selection do not.
    int AddItem(ItemData data);
    // Inserts at index (appends when index is -1 or past the end); returns the index or -1.
    int InsertItem(int index, ItemData data);
    // Deletes one row, calling the delete hook; false when index is out of range.
    bool DeleteItem(int index);
    // Deletes every row, calling the delete hook for each.
    void ResetContent();
    int Count() const;
    // The data of row index; 0 when out of range.
    ItemData ItemDataAt(int index) const;
    // Removes every row without calling the delete hook and returns the data in row order.
    std::vector<ItemData> TakeAll();
    // Redraw off: no painting and deferred sorted placement; on: places held rows and repaints.
    void SetRedraw(bool on);
    bool Redraw() const;
    // Held rows are being placed in slices.
    bool Placing() const { return rows_.Placing(); }
    static constexpr std::size_t kPlaceInSlices = 32768;

    // Selection. Programmatic changes emit SelectedRowsChanged but not SelectionChanged. Every
    // change of the rows, the selection or the caret is told to assistive technology
    // (ListBoxAccessible) while it listens.
    bool IsSelected(int index) const;
    void SetSelected(int index, bool on);
    // Inclusive; either order; clipped to the rows.
    void SelectRange(int first, int last, bool on);
    // Kept as a counter: O(1).
    int SelectedCount() const;
    std::vector<int> SelectedIndices() const;
    void InvertSelection();

    // Caret (focus row), anchor (start of Shift ranges) and the first visible row; -1 when none.
    int CaretIndex() const;
    void SetCaretIndex(int index, bool scrollIntoView = true);
    int AnchorIndex() const;
    void SetAnchorIndex(int index);
    int TopIndex() const;
    void SetTopIndex(int index);
    // The row under a viewport point, -1 if none.
    int IndexAt(const QPoint& viewportPos) const;
    void EnsureVisible(int index);
    // The row's rectangle in viewport coordinates (may lie outside the viewport).
    QRect ItemRect(int index) const;

Q_SIGNALS:
    // After any change made by the user's mouse or keys.
    void SelectionChanged();
    // After any change of which rows are selected, whatever made it: the user, a call of the
    // program, or selected rows deleted (one or all); at most once a call. Not emitted while the
    // list is destroyed.
    void SelectedRowsChanged();
    void DoubleClicked(int index);
    // Rows held back were placed in slices and are shown; told from the event loop.
    void RowsPlaced();
    // Keyboard focus gained and lost; a popup menu opening or closing over the list is neither.
    void FocusIn();
    void FocusOut();

protected:
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int FullRows() const;
    void Settle() const;
    void StartPlacing();
    void PlaceSlice();
    void FinishPlacing() const;
    void UpdateScrollBar() const;
    void UpdateRow(int index);
    void UpdateAll();
    int PressRow(const QPoint& pos) const;
    void DeleteRows();
    void UserChangedSelection();
    void DrawDefault(QPainter& p, const QRect& r, int index, bool selected, bool focused) const;

    // Rows held back while redraw is off are placed by the first read that needs an index,
    // which a const read may trigger: hence mutable. The selection's rows follow the rows'.
    mutable SelectionModel selection_;
    mutable ListRows rows_{selection_};
    SelectionGestures gestures_;
    QTimer* slices_ = nullptr;
    mutable bool scrollDirty_ = false;
    DrawFn draw_;
    DeleteFn deleteItem_;
    CellSource cells_;
    int itemHeight_ = 16;
    bool redraw_ = true;
    bool dragging_ = false;
};
