// SPDX-License-Identifier: MIT
// The selection of a list of rows: one flag per row, a counter, the caret and the anchor.
#pragma once

#include <cstdint>
#include <vector>

// Rows are numbered 0..RowCount()-1. Each row carries one selected flag; SelectedCount() is a
// counter kept in step with the flags, so it costs O(1) however the selection is scattered.
// The caret (the focus row) and the anchor (where Shift ranges start) are each a row or -1.
//
// Indices outside the rows are never an error: a read answers as for an unselected row, a
// single-row change does nothing and returns false, a range is clipped to the rows.
//
// Every operation that can change flags returns true when at least one flag changed, and also
// sets a sticky mark read by Changed(); ClearChanged() resets it. An owner clears the mark
// before a user action and reads it after, to learn whether the action changed the selection.
// Inserting or deleting rows, and moving the caret or the anchor, never set the mark.
//
// The model knows nothing of what the rows hold; its owner keeps the row count in step by
// calling InsertRow, InsertRows, DeleteRow and Clear along with its own rows.
class SelectionModel {
public:
    // A model of that many unselected rows (none when negative), with no caret and no anchor.
    explicit SelectionModel(int rows = 0);

    int RowCount() const;
    // False for a row outside the rows.
    bool IsSelected(int row) const;
    // O(1): the counter, always the number of selected flags.
    int SelectedCount() const;
    // The selected rows in ascending order.
    std::vector<int> SelectedRows() const;

    // Gives one row the state on.
    bool SetSelected(int row, bool on);
    // Flips one row.
    bool Toggle(int row);
    // Gives rows first..last the state on; inclusive, either order, clipped to the rows.
    bool SetRange(int first, int last, bool on);
    // Flips every row; true when there is at least one row.
    bool Invert();
    // Selects row and deselects every other row. A row outside the rows deselects them all.
    bool SelectAlone(int row);
    // Gives anchor..row the state on. With no anchor on a row, row becomes the anchor first.
    // Unless keepOthers, the anchor row alone is selected first, so the range replaces the
    // rest of the selection; with keepOthers the rows outside the range keep their state.
    // Rows that first step clears and the range selects again count as changed, so repeating
    // a replacing range over a wider selection reports a change though it ends where it began.
    // Does nothing for a row outside the rows.
    bool SelectAnchorRange(int row, bool keepOthers, bool on);

    // -1 when none.
    int Caret() const;
    int Anchor() const;
    // Accept a row or -1; false, leaving the mark where it was, for anything else.
    bool SetCaret(int row);
    bool SetAnchor(int row);

    // Inserts one unselected row at row (appends when row is negative or past the end) and
    // returns where it went. The caret and the anchor stay on their rows.
    int InsertRow(int row);
    // Inserts positions.size() unselected rows in one pass, O(rows + inserted). positions are
    // the new rows' indices in the result, strictly ascending; any that cannot be met that way
    // become rows at the end. The old rows keep their order, flags, caret and anchor.
    void InsertRows(const std::vector<int>& positions);
    // Deletes one row; false when row is outside the rows. A caret or anchor on the deleted
    // row stays at its index, so it lands on the row that took its place, or on the new last
    // row when the last was deleted (-1 once no row is left).
    bool DeleteRow(int row);
    // No rows, no caret, no anchor.
    void Clear();

    // True when a flag changed since construction or the last ClearChanged().
    bool Changed() const;
    void ClearChanged();

private:
    bool Contains(int row) const;

    std::vector<std::uint8_t> flags_;
    int count_ = 0;
    int caret_ = -1;
    int anchor_ = -1;
    bool changed_ = false;
};
