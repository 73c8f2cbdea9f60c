// SPDX-License-Identifier: MIT
// The list control every archive view creates: the list window with the archive commands.
#pragma once

#include "engine/DropTarget.h"
#include "engine/ExtractionSource.h"
#include "engine/UNZIPOPTIONSSTRUCT.h"
#include "platform/X11Windows.h"
#include "view/ZReadSort.h"

class PrivateDirectory;

#include <QList>
#include <QStringList>
#include <QUrl>
#include <vector>

// Adds the archive commands to the list window. Extract (24042) is enabled while at least one
// row is selected and runs ExtractSelection with no drop target. Add Files (24041) and Delete
// Files (24328, enabled with a selection) open the help book's contents over this list and never
// change the archive. Archive Information (24044, always enabled) runs ZInfoDlg on this list's
// path and totals. Test Archive (25000, always enabled) runs TestArchive. A double click on a row
// runs LaunchEntry. A drag out of the list extracts the
// selection for the window it is dropped on (DragSelection).
class ZAddExtract : public ZReadSort {
    Q_OBJECT

public:
    // context goes to the list window unchanged.
    ZAddExtract(QWidget* parent, int id, const QString& archivePath, XButtonBar* columns,
                const ViewContext& context);

    // Extracts the selected rows with options: the UnZip Options dialog over this list, seeded
    // from the settings; on OK the choices go into the
    // settings (in memory) and ZUnZipDlg runs on the rows selected at that moment, posting its
    // dropped-files block to target when one is given. Returns the run's result, 1 when it
    // finished and 2 otherwise, also when the dialog was cancelled (then nothing changes).
    int ExtractSelection(const DropTarget& target = {});
    // Opens the lowest selected row: nothing for no selection or a directory row. An encrypted
    // row first asks for the password (hidden, at most 64 characters); the run goes on after OK
    // and Cancel alike, with what was typed or, after Cancel, with none. All selected rows are
    // extracted, without their directories, overwriting and never translating line ends, into
    // the Temp Path, or into the private default when the Temp Path is not a PrivateDirectory
    // (the user is told once). The run writes, and the opener checks and hands over, through
    // the directory's descriptor. Every file extracted loses its execute bits and is noted for
    // OpenedCopies. After a finished run the lowest row's file is opened by the shell; a file
    // with no program for it, or one that would run as a program, gives message 10077 instead.
    // The password is wiped when the run ends.
    void LaunchEntry();

    // Drags the selection out: the drop cursor (24501 for one row, 24502 for more) over a window
    // that takes files, 24503 elsewhere. Released over one, ExtractSelection runs with it as the
    // target: one of our own windows gets the block through its receiver, another program's
    // window an XDND drop at the release point, after the run. A release over nothing does
    // nothing. Where no program may look at other windows (Wayland), the desktop's own drag
    // runs instead and the files are extracted by ExtractForDrag when the target asks for them.
    void DragSelection() override;
    // Extracts the selected rows with the stored options, without the dialog, and returns the
    // extracted files (those the run finished) as URLs.
    QList<QUrl> ExtractForDrag();

    // Tests every entry of the archive in the meter (asking first for the password when an entry
    // is encrypted, as LaunchEntry does), writing nothing, and ends with one box: "No errors found
    // in N file(s)", or how many entries were damaged, each named with what the engine said.
    // A cancelled test shows nothing. Returns the meter's result.
    int TestArchive();

    bool CommandEnable(int id, CommandState& state) override;
    void CommandRun(int id) override;

private:
    void DragWithData();
    // Hands the files of block to another program's window; says where they are if it fails.
    void HandOver(const XdndWindow& window, QPoint rootPoint, const DropBlock& block);
    // The Temp Path to open from, or the private default, telling the user as OpenPlace says;
    // invalid (and said so) when neither is private.
    PrivateDirectory LaunchDirectory();
    UNZIPOPTIONSSTRUCT& LaunchOptions(UNZIPOPTIONSSTRUCT& options, const PrivateDirectory& dir);
    void AskPassword(UNZIPOPTIONSSTRUCT& options);
    // Notes the files made (names in dir), clears their execute bits and opens first, if any.
    void OpenExtracted(const PrivateDirectory& dir, const QStringList& made, const QString& first);
};
