// SPDX-License-Identifier: MIT
// The list control every archive view creates, with the archive commands.
#include "view/ZAddExtract.h"

#include "engine/UNZIPOPTIONSSTRUCT.h"
#include "engine/ZUnZipDlg.h"
#include "engine/ZUnZipOptionsDlg.h"
#include "platform/ExtractedFileOpener.h"
#include "platform/HelpWindow.h"
#include "platform/InputDialog.h"
#include "platform/MessageBox.h"
#include "resources/CommandIds.h"
#include "resources/DialogIds.h"
#include "resources/ShellTexts.h"
#include "resources/StringTable.h"
#include "settings/ZINISettings.h"
#include "view/ListSelection.h"
#include "view/ZInfoDlg.h"

#include <cstring>

ZAddExtract::ZAddExtract(QWidget* parent, int id, const QString& archivePath, XButtonBar* columns,
                         const ViewContext& context)
    : ZReadSort(parent, id, archivePath, columns, context) {
    // The list box has handled the double click first: a plain one leaves its row selected alone.
    connect(this, &ListBox::DoubleClicked, this, [this] { LaunchEntry(); });
}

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

void ZAddExtract::LaunchEntry() {
    const std::vector<int> rows = SelectedIndices();
    if (rows.empty())
        return;
    const ZIPRECORDSTRUCT* record = RecordOf(rows.front());
    if (!record || std::strchr(record->AttrText, 'd'))
        return;
    // Taken now: the row to open is the one selected when the double click came.
    const ExtractionEntry first{record->Index, record->DirPath, record->FileName};
    UNZIPOPTIONSSTRUCT options;
    LaunchOptions(options);
    if (std::strchr(record->AttrText, '*'))
        AskPassword(options);
    const ListSelection selection(*this);
    ZUnZipDlg run(this, &selection, dlgid::MeterTwoGauges, options, {});
    const int result = run.exec();
    options.WipePassword();
    if (result == dlgid::Ok)
        OpenExtracted(options, selection.SelectedEntries(), first);
}

UNZIPOPTIONSSTRUCT& ZAddExtract::LaunchOptions(UNZIPOPTIONSSTRUCT& options) {
    options.ExtractBox = 1;
    options.OverwriteBox = 1;
    ZINISettings* settings = Settings();
    options.PathText = settings ? settings->TempDirectory() : ZINISettings::DefaultTempPath();
    return options;
}

void ZAddExtract::AskPassword(UNZIPOPTIONSSTRUCT& options) {
    constexpr int kPasswordChars = 64;
    InputDialog ask(this, ShellTexts::PasswordCaption(), StringTable::Text(10078), kPasswordChars,
                    true);
    // The answer is not looked at: the run goes on either way. Only OK hands the typed text back,
    // so after Cancel the password stays empty.
    if (ask.exec() == QDialog::Accepted)
        options.SetPassword(ask.Text());
    ask.ClearText();
}

void ZAddExtract::OpenExtracted(const UNZIPOPTIONSSTRUCT& options,
                                const std::vector<ExtractionEntry>& extracted,
                                const ExtractionEntry& first) {
    // The file to open keeps its bits until the opener has read them.
    for (const ExtractionEntry& entry : extracted) {
        if (entry.Index != first.Index)
            ExtractedFileOpener::ClearExecuteBits(ZUnZipDlg::FullPath(options, entry));
    }
    const QString file = ZUnZipDlg::FullPath(options, first);
    if (ExtractedFileOpener::Open(file, options.PathText) <= 32)
        ShowMessageBox(this, StringTable::Text(10077), QString(), mb::OK | mb::ICONSTOP);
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
