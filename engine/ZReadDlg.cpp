// SPDX-License-Identifier: MIT
// Reading an archive's entries through the engine into a listing target.
#include "engine/ZReadDlg.h"

#include "platform/FileNames.h"
#include "platform/Gauge.h"
#include "resources/ShellTexts.h"

#include <QLabel>

namespace {
constexpr uint16_t kListCount = DUNZIP_ACTION_COUNT;
constexpr uint16_t kListNext = DUNZIP_ACTION_NEXT;
constexpr uint16_t kListRelease = DUNZIP_ACTION_RELEASE;
constexpr uint16_t kCancelled = 48;
} // namespace

ZReadDlg::ZReadDlg(QWidget* parent, ListingTarget* target, const QString& archivePath, int form,
                   const EngineSessions& engine)
    : ZMeterDlg(parent, form, engine), target_(target), archivePath_(archivePath) {
    setWindowTitle(ShellTexts::ReadingCaption());
}

uint16_t ZReadDlg::ReadEntries(ENGINECMDSTRUCT& cmd, uint32_t n) {
    uint16_t code = 0;
    for (uint32_t i = 0; i < n; ++i) {
        PendValue(Line::Lower, int((uint64_t(i) + 1) * 100 / n));
        Pace(i == 0);
        ENGINEITEMSTRUCT item;
        cmd.EngineAction = kListNext;
        cmd.ItemInfo = &item;
        code = RunEngine(&cmd);
        if (CancelFlag())
            code = kCancelled;
        if (code != 0 && DescribeEngineCode(code) != 0)
            break;
        target_->AddListingEntry(item);
    }
    return code;
}

void ZReadDlg::RunTask() {
    const QByteArray path = FileNames::Encode(archivePath_);
    if (UpperText())
        UpperText()->setText(FileNames::Display(archivePath_));
    ENGINECMDSTRUCT cmd;
    PrepareUnzipCmd(&cmd);
    target_->ResetListing();
    // The meter is on the screen before the directory is parsed, and its gauge follows the parse.
    Pace(true);
    cmd.EngineAction = kListCount;
    cmd.ZipFileName = path.constData();
    cmd.StatusProc = &ZMeterDlg::MajorStatusProc;
    cmd.StatusProcData = this;
    uint16_t code = RunEngine(&cmd);
    cmd.StatusProc = nullptr;
    cmd.StatusProcData = nullptr;
    if (code == 0 || DescribeEngineCode(code) == 0) {
        target_->PrepareListing(cmd.EntryCount);
        // With no entry to ask for, the count's own code (49 included) is the last call's.
        if (cmd.EntryCount > 0)
            code = ReadEntries(cmd, cmd.EntryCount);
    }
    ShowPending();
    target_->FinishListing();
    if (CancelFlag()) {
        // A cancelled reading leaves no archive behind in the engine's memory.
        cmd.EngineAction = kListRelease;
        RunEngine(&cmd);
    }
    done(code != 0 || CancelFlag() ? 2 : 1);
}
