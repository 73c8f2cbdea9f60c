// SPDX-License-Identifier: MIT
// Extracting the selected entries of a list through the engine, one call per entry.
#include "engine/ZUnZipDlg.h"

#include "platform/FileNames.h"
#include "platform/Gauge.h"
#include "resources/DialogIds.h"
#include "resources/ShellTexts.h"

#include <QFile>
#include <QLabel>
#include <QMetaObject>

namespace {
constexpr uint16_t kExtractionMode = 2;
} // namespace

ZUnZipDlg::ZUnZipDlg(QWidget* parent, const ExtractionSource* source, int form,
                     const UNZIPOPTIONSSTRUCT& options, DropTarget target)
    : ZMeterDlg(parent, form), source_(source), options_(options), target_(std::move(target)) {
    setWindowTitle(ShellTexts::UnZipStatusCaption());
}

QString ZUnZipDlg::FullPath(const UNZIPOPTIONSSTRUCT& options, const ExtractionEntry& entry) {
    QString path = options.PathText;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    if (options.RestoreBox != 0 && !entry.DirPath.isEmpty())
        path += entry.DirPath + QLatin1Char('/');
    return path + entry.FileName;
}

void ZUnZipDlg::RunTask() {
    const std::vector<ExtractionEntry> rows = source_->SelectedEntries();
    if (rows.empty()) {
        options_.WipePassword();
        done(2);
        return;
    }
    if (target_.IsGiven()) {
        block_.emplace();
        block_->SetPoint(target_.Point, target_.NonClient);
    }
    const uint16_t code = ExtractEntries(rows);
    options_.WipePassword();
    PostBlock();
    done(code != 0 || CancelFlag() ? 2 : 1);
}

uint16_t ZUnZipDlg::ExtractEntries(const std::vector<ExtractionEntry>& rows) {
    const QByteArray archive = FileNames::Encode(source_->ArchivePath());
    const QByteArray dest = QFile::encodeName(options_.PathText);
    ENGINECMDSTRUCT cmd;
    PrepareUnzipCmd(&cmd);
    SetRunFlags(cmd, dest);
    PlanRun(cmd, archive, rows);
    uint16_t code = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        ENGINEITEMSTRUCT item;
        SetEntryFields(cmd, archive, rows[i].Index, item);
        ShowItem(i, rows.size());
        code = CallEngine(&cmd);
        if (code != 0 && DescribeEngineCode(code) != 0) {
            Command(dlgid::Cancel);
            break;
        }
        if (code == 0 && block_)
            AppendPath(FullPath(options_, rows[i]));
    }
    EndRun(archive, dest);
    return code;
}

void ZUnZipDlg::PlanRun(ENGINECMDSTRUCT cmd, const QByteArray& archive,
                        const std::vector<ExtractionEntry>& rows) {
    // Told which entries follow, the engine decodes ahead of the calls.
    std::vector<uint32_t> indices;
    indices.reserve(rows.size());
    for (const ExtractionEntry& row : rows)
        indices.push_back(row.Index);
    ENGINEITEMSTRUCT item;
    SetEntryFields(cmd, archive, 0, item);
    cmd.EngineAction = DUNZIP_ACTION_PLAN_RUN;
    cmd.ItemInfo = nullptr;
    cmd.RunIndices = indices.data();
    cmd.RunCount = static_cast<uint32_t>(indices.size());
    CallEngine(&cmd);
}

void ZUnZipDlg::EndRun(const QByteArray& archive, const QByteArray& dest) {
    // The engine holds the destination for the whole run; the next run looks it up by name.
    ENGINECMDSTRUCT cmd;
    PrepareUnzipCmd(&cmd);
    cmd.EngineAction = DUNZIP_ACTION_END_RUN;
    cmd.ZipFileName = archive.constData();
    cmd.DestDir = dest.constData();
    CallEngine(&cmd);
}

void ZUnZipDlg::SetRunFlags(ENGINECMDSTRUCT& cmd, const QByteArray& dest) const {
    cmd.DestDir = dest.constData();
    cmd.FreshenFlag = options_.FreshenBox;
    cmd.UpdateFlag = options_.UpdateBox;
    cmd.OverwriteFlag = options_.OverwriteBox;
    if (options_.RestoreBox == 0) {
        cmd.NoDirsA = 1;
        cmd.NoDirsB = 1;
    }
    cmd.LfToCrLfFlag = options_.LfToCrLfBox;
    cmd.EngineMode = kExtractionMode;
}

void ZUnZipDlg::SetEntryFields(ENGINECMDSTRUCT& cmd, const QByteArray& archive, uint32_t index,
                               ENGINEITEMSTRUCT& item) {
    cmd.EngineAction = DUNZIP_ACTION_EXTRACT;
    cmd.StatusProc = &ZMeterDlg::MinorStatusProc;
    cmd.StatusProcData = static_cast<ZMeterDlg*>(this);
    cmd.ZipFileName = archive.constData();
    cmd.ItemInfo = &item;
    cmd.ItemIndex = index;
    if (options_.HasPassword()) {
        cmd.PasswordFlag = 1;
        cmd.PasswordPtr = options_.PasswordText;
    }
}

void ZUnZipDlg::ShowItem(size_t i, size_t n) {
    if (LowerGauge())
        LowerGauge()->SetValue(int((uint64_t(i) + 1) * 100 / n));
    if (LowerText())
        LowerText()->setText(QString::asprintf(ShellTexts::ItemOfFormat(), int(i + 1), int(n)));
    PumpMessages(i == 0);
}

bool ZUnZipDlg::GrowBlock(DropBlock& block, qsizetype size) {
    return block.Grow(size);
}

void ZUnZipDlg::AppendPath(const QString& path) {
    // Once a growth failed the list stays as it is: a later, shorter path must not slip in
    // after a hole.
    if (blockFull_)
        return;
    const QByteArray bytes = QFile::encodeName(path);
    // Every append leaves the list's final NUL as the block's last byte, so it is found
    // without walking a list that holds thousands of paths.
    const qsizetype end = block_->Bytes().size() - 1;
    if (!GrowBlock(*block_, end + 1 + bytes.size() + 1)) {
        blockFull_ = true;
        return;
    }
    // The zero-filled growth supplies the path's NUL and the new final NUL.
    block_->Write(end, bytes);
}

void ZUnZipDlg::PostBlock() {
    if (!block_ || !target_.IsGiven()) {
        block_.reset();
        return;
    }
    QMetaObject::invokeMethod(
        target_.Receiver.data(),
        [deliver = target_.Deliver, block = std::move(*block_)]() mutable {
            deliver(std::move(block));
        },
        Qt::QueuedConnection);
    block_.reset();
}
