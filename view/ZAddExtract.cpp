// SPDX-License-Identifier: MIT
// The list control every archive view creates, with the archive commands.
#include "view/ZAddExtract.h"

#include "engine/UNZIPOPTIONSSTRUCT.h"
#include "engine/ZUnZipDlg.h"
#include "engine/ZUnZipOptionsDlg.h"
#include "resources/CommandIds.h"
#include "resources/DialogIds.h"
#include "settings/ZINISettings.h"
#include "view/ListSelection.h"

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
    if (id == cmd::ExtractFiles) {
        state.enabled = SelectedCount() > 0;
        return true;
    }
    return ZReadSort::CommandEnable(id, state);
}

void ZAddExtract::CommandRun(int id) {
    if (id == cmd::ExtractFiles) {
        ExtractSelection();
        return;
    }
    ZReadSort::CommandRun(id);
}
