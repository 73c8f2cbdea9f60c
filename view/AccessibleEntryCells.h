// SPDX-License-Identifier: MIT
// The texts assistive technology reads of an archive's entry list, as the list draws them.
#pragma once

#include "platform/ListBox.h"

class XButton;
class XButtonBar;
class ZReadSort;

// The columns are the visible headers of the list's ColumnList in band order; a cell reads
// ColumnText of the row's record for its header's column, a header its caption; the sorted
// column is the visible header whose column is the list's SortCode (none for the extension
// order, which has no column, or while that column is hidden).
class AccessibleEntryCells {
public:
    // The cell source of list, read live from its rows and header band.
    static ListBox::CellSource For(ZReadSort& list);
    // The visible header shown as column index (0 up), null past the last.
    static XButton* VisibleHeader(const XButtonBar* band, int index);
};
