// SPDX-License-Identifier: MIT
// The view window of one archive: the nine column headers over the archive's entry list.
#pragma once

#include "platform/CommandTarget.h"
#include "view/TListWin.h"
#include "view/ViewContext.h"
#include "view/ZFileDetailsDlg.h"

#include <QString>

class ZAddExtract;

// The client of an archive window. Column visibility comes from the view context's settings at
// construction and goes back into them at the close query; widths start
// from fixed values every time. The list control (number 1000) is created here and gets the
// focus whenever this window does. Handles command 24021 (File Details); the list's own
// commands are the list's. SelectedRowsChanged tells every change of the list's selected rows.
class ZZipWindow : public TListWin, public CommandTarget {
    Q_OBJECT

public:
    static constexpr int ListControlId = 1000;

    // context: the settings, status gadgets and engine sessions of this view and its list.
    ZZipWindow(QWidget* parent, const QString& archivePath, const ViewContext& context);
    ~ZZipWindow() override;

    // Reads the archive into the list and returns the reading's result (1 read, 2 failed or
    // cancelled); the archive window closes itself on a failure.
    int ReadArchive();
    // The close query: ColumnFlags go into the settings, then the list answers (it writes its
    // sort code). True when the window may close.
    bool CanClose();
    // Command 24021: the File Details dialog on ColumnFlags; on OK the columns change.
    void FileDetails();

    // Room for the visible columns at their widths and some rows: the size a new archive
    // window starts with when nothing else decides it.
    QSize sizeHint() const override;

    bool CommandEnable(int id, CommandState& state) override;
    void CommandRun(int id) override;

    // The visibility of columns 3 to 9 (Date to Path), 1 for shown; also the transfer buffer
    // of the File Details dialog.
    ColumnFlagArray ColumnFlags{};
    ZAddExtract* ListControl = nullptr;

Q_SIGNALS:
    // The rows selected in the list changed, whatever changed them; emitted at once.
    void SelectedRowsChanged();

private:
    void AddColumns();

    ZINISettings& settings_;
};
