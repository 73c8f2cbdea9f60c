// SPDX-License-Identifier: MIT
// The list window of one archive: its sorted entry rows, the archive's path and totals.
#pragma once

#include "engine/ListingTarget.h"
#include "platform/CommandTarget.h"
#include "platform/ListBox.h"
#include "view/EntryRecord.h"
#include "view/EntryRows.h"
#include "view/SortCodes.h"
#include "view/SortOrder.h"
#include "view/ViewContext.h"

#include <QEvent>
#include <QFont>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>

class QLabel;
class XButtonBar;
class ZINISettings;

// A sorted list box whose rows name entry records (EntryRows) and are kept in the sequence of
// SortCode (SortOrder). The list owns every row's record: deleting a row frees it, and the
// destruction of the list deletes all rows.
//
// Rows are drawn cell by cell under the visible headers of ColumnList. A plain left press
// selects the row under the pointer alone, or starts DragSelection once the pointer leaves the
// 10-pixel square around the press; Shift and Ctrl presses are the list box's own. A right click
// acts as a Ctrl+left click. The status texts go to the gadgets of the view context; SortCode
// comes from its settings at construction and goes back into them at the close query.
class ZReadSort : public ListBox, public CommandTarget, public ListingTarget {
    Q_OBJECT

public:
    // columns: the header band's buttons, read whenever rows are drawn (may be null: no cells).
    // context: the settings and gadgets this list works with (none by default).
    ZReadSort(QWidget* parent, int id, const QString& archivePath, XButtonBar* columns = nullptr,
              const ViewContext& context = {});
    ~ZReadSort() override;

    XButtonBar* ColumnList = nullptr;
    QString ArchivePath;
    int64_t TotalFiles = 0;
    uint64_t TotalSize = 0;
    uint64_t TotalCompressed = 0;
    int64_t SelectedFiles = 0;
    uint64_t SelectedSize = 0;

    // The list's sort code, held by its order (SortOrder); Index until the settings say.
    sortcode::Code SortCode() const { return order_.Code(); }
    // Makes code the SortCode without placing the rows again, as for a list about to be read.
    void SetSortCode(sortcode::Code code) { order_.SetCode(code); }

    // The records behind the rows.
    EntryRows& Rows() { return rows_; }
    // The record of row index; null when there is none.
    ZIPRECORDSTRUCT* RecordOf(int index) const;
    // The list's comparison: -1 or +1 under SortCode 1 to 10, 0 under any other code.
    int CompareEntries(ItemData first, ItemData second);

    // The listing reader's target (see ListingTarget): each entry becomes a record (EntryRecord)
    // and a row placed by SortCode; TotalFiles takes the archive's count, TotalSize and
    // TotalCompressed the sums of the entries read. The rows of a big archive are placed in
    // slices after the reading (ListBox::Placing), the sort keys released once they are.
    void ResetListing() override;
    void PrepareListing(uint32_t count) override;
    void AddListingEntry(const ENGINEITEMSTRUCT& item) override;
    void FinishListing() override;
    // Runs the listing reader on this list and returns its result (1 read, 2 failed or
    // cancelled). On 1 the status texts are shown; otherwise a close request is posted to the
    // archive window (the parent of this list's parent).
    int ReadArchive();
    // Makes code the SortCode and re-sorts every row under it, under the wait cursor and a mouse
    // grab, with "Sorting..." painted in the selection gadget while a list with rows is placed
    // again; then the gadget is emptied and ShowStatus runs. No row stays selected and the first
    // row is at the top.
    void SortList(sortcode::Code code);

    // The selection commands (24011, 24013, 24012), each followed by ShowStatus.
    void SelectAll();
    void DeselectAll();
    void InvertSelectionCommand();

    // The drag action; here only the default beep.
    virtual void DragSelection();
    // Recomputes the selection values and writes both status texts.
    virtual void ShowStatus();
    // The close query: SortOn takes SortCode; the list always agrees to close.
    virtual bool CanClose();

    // Runs id when this list handles it and it is enabled now; true if it ran.
    bool Command(int id);
    // 24011-24013 (enabled with at least one row), 24333 Refresh, 21000 status, 21001-21011
    // re-sort by id - 21001, and the sort menu 24023-24032 (checked for the current code).
    bool CommandEnable(int id, CommandState& state) override;
    void CommandRun(int id) override;

    // The sort code of a sort menu command (24023 to 24032), none for any other number.
    static std::optional<sortcode::Code> MenuSortCode(int id);
    // The list's own font.
    const QFont& ListFont() const { return listFont_; }
    // The view context's gadgets (1000 selection, 1010 totals) and settings; each may be null.
    QLabel* SelectedGadget() const { return context_.SelectedGadget; }
    QLabel* TotalGadget() const { return context_.TotalGadget; }
    ZINISettings* Settings() const { return context_.Settings; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The right button is a Ctrl+click here, so its context-menu request goes no further.
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Losing the focus empties the status texts; a menu opening over the list does not count.
    void focusOutEvent(QFocusEvent* event) override;

private:
    void DrawRow(QPainter& p, const QRect& rowRect, ItemData data, bool selected, bool focused);
    void SelectRowAlone(int row);
    void ClearStatus();
    void ReleasePlacing();
    void PostCtrlClick(QEvent::Type type, const QPointF& at);
    void RaiseArchiveWindow();

    // How many lists show each archive, so that the last one to go releases it in the engine.
    static std::map<QString, int>& ListsOf();

    ViewContext context_;
    QString openedPath_; // the archive this list was made for
    EntryRows rows_;
    EntryRecord records_; // makes the rows' records during a reading
    SortOrder order_;
    QFont listFont_;
    bool leftToList_ = false; // the press was the list box's own (Shift or Ctrl)
    bool detecting_ = false;  // a plain press is waiting for a drag or a release
    QPoint pressAt_;
    int pressRow_ = -1;
};
