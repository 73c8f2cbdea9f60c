// SPDX-License-Identifier: MIT
// The list control every archive view creates, with the archive commands.
#include "view/ZAddExtract.h"

#include "engine/UNZIPOPTIONSSTRUCT.h"
#include "engine/ZUnZipDlg.h"
#include "engine/ZUnZipOptionsDlg.h"
#include "platform/HelpWindow.h"
#include "resources/CommandIds.h"
#include "resources/DialogIds.h"
#include "resources/StringTable.h"
#include "settings/ZINISettings.h"
#include "view/ListSelection.h"
#include "view/ZInfoDlg.h"

ZAddExtract::ZAddExtract(QWidget* parent, int id, const QString& archivePath, XButtonBar* columns,
                         const ViewContext& context)
    : ZReadSort(parent, id, archivePath, columns, context) {}

int ZAddExtract::ExtractSelection(const DropTarget& target) {
    UnZipSettings ownUnZip;
    DirectorySettings ownDirectories;
    ZINISettings* settings = Settings();
    UnZipSettings& unzip = settings ? settings->GetUnZipSettings() : ownUnZip;
    DirectorySettings& directories = settings ? settings->GetDirectories() : ownDirectories;
    // The record's password is wiped when it goes out of scope; the run wipes its own copy.
    UNZIPOPTIONSSTRUCT options;
    if (ZUnZipOptionsDlg::EditOptions(this, unzip, directories, options) != dlgid::Ok)
        return dlgid::Cancel;
    const ListSelection selection(*this);
    ZUnZipDlg run(this, &selection, dlgid::MeterTwoGauges, options, target);
    return run.exec();
}

bool ZAddExtract::CommandEnable(int id, CommandState& state) {
    switch (id) {
    case cmd::ExtractFiles:
    case cmd::DeleteFiles:
        state.enabled = SelectedCount() > 0;
        return true;
    case cmd::AddFiles:
    case cmd::ArchiveInfo:
        return true;
    default:
        return ZReadSort::CommandEnable(id, state);
    }
}

void ZAddExtract::CommandRun(int id) {
    switch (id) {
    case cmd::ExtractFiles:
        ExtractSelection();
        return;
    case cmd::AddFiles:
    case cmd::DeleteFiles:
        // This edition cannot change an archive: both commands point the user at the book.
        HelpWindow::Run(this, StringTable::Text(10075), HelpWindow::Index);
        return;
    case cmd::ArchiveInfo:
        ZInfoDlg::Run(this, {ArchivePath, TotalFiles, TotalSize, TotalCompressed});
        return;
    default:
        ZReadSort::CommandRun(id);
    }
}
