// SPDX-License-Identifier: MIT
// The entry list's cells for assistive technology: the visible headers over ColumnText.
#include "view/AccessibleEntryCells.h"

#include "view/ColumnText.h"
#include "view/XButtonBar.h"
#include "view/ZReadSort.h"

XButton* AccessibleEntryCells::VisibleHeader(const XButtonBar* band, int index) {
    for (XButton* b = band ? band->Head : nullptr; b; b = b->NextButton) {
        if (b->Visible && index-- == 0)
            return b;
    }
    return nullptr;
}

ListBox::CellSource AccessibleEntryCells::For(ZReadSort& list) {
    ZReadSort* l = &list;
    ListBox::CellSource s;
    s.columnCount = [l] {
        int n = 0;
        while (VisibleHeader(l->ColumnList, n))
            ++n;
        return n;
    };
    s.header = [l](int column) {
        const XButton* b = VisibleHeader(l->ColumnList, column);
        return b ? b->Caption : QString();
    };
    s.text = [l](int row, int column) {
        const XButton* b = VisibleHeader(l->ColumnList, column);
        const ZIPRECORDSTRUCT* record = l->RecordOf(row);
        return b && record ? ColumnText::Text(*record, b->Column) : QString();
    };
    s.sortedColumn = [l] {
        for (int i = 0; const XButton* b = VisibleHeader(l->ColumnList, i); ++i)
            if (sortcode::OfColumn(b->Column) == l->SortCode())
                return i;
        return -1;
    };
    // The cell a row is drawn in (ZReadSort::DrawRow).
    s.span = [l](int column) {
        const XButton* b = VisibleHeader(l->ColumnList, column);
        return b ? std::pair<int, int>(b->Rect.left() - 3, b->Rect.right() - 3)
                 : std::pair<int, int>(0, -1);
    };
    return s;
}
