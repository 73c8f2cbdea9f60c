// SPDX-License-Identifier: MIT
// The list control every archive view creates: the list window with the archive commands.
#pragma once

#include "engine/DropTarget.h"
#include "engine/ExtractionSource.h"
#include "engine/UNZIPOPTIONSSTRUCT.h"
#include "view/ZReadSort.h"

#include <vector>

// Adds the archive commands to the list window. Extract (24042) is enabled while at least one
// row is selected and runs ExtractSelection with no drop target. Add Files (24041) and Delete
// Files (24328, enabled with a selection) open the help book's contents over this list and never
// change the archive. Archive Information (24044, always enabled) runs ZInfoDlg on this list's
// path and totals. A double click on a row runs LaunchEntry. Its drag action is, for now, the
// list window's.
class ZAddExtract : public ZReadSort {
    Q_OBJECT

public:
    // context goes to the list window unchanged.
    ZAddExtract(QWidget* parent, int id, const QString& archivePath, XButtonBar* columns,
                const ViewContext& context);

    // Extracts the selected rows with options: the UnZip Options dialog over this list, seeded
    // from the settings (the record's defaults without any); on OK the choices go into the
    // settings (in memory) and ZUnZipDlg runs on the rows selected at that moment, posting its
    // dropped-files block to target when one is given. Returns the run's result, 1 when it
    // finished and 2 otherwise, also when the dialog was cancelled (then nothing changes).
    int ExtractSelection(const DropTarget& target = {});
    // Opens the lowest selected row: nothing for no selection or a directory row. An encrypted
    // row first asks for the password (hidden, at most 64 characters); the run goes on after OK
    // and Cancel alike, with what was typed or, after Cancel, with none. All selected rows are
    // extracted, without their directories and overwriting, into the Temp Path; every file
    // extracted loses its execute bits. After a finished run the lowest row's file is opened by the
    // shell; a file with no program for it, or one that would run as a program, gives message 10077
    // instead. The password is wiped when the run ends.
    void LaunchEntry();

    bool CommandEnable(int id, CommandState& state) override;
    void CommandRun(int id) override;

private:
    UNZIPOPTIONSSTRUCT& LaunchOptions(UNZIPOPTIONSSTRUCT& options);
    void AskPassword(UNZIPOPTIONSSTRUCT& options);
    void OpenExtracted(const UNZIPOPTIONSSTRUCT& options,
                       const std::vector<ExtractionEntry>& extracted, const ExtractionEntry& first);
};
