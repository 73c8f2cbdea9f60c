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

ZUnZipDlg::ZUnZipDlg(QWidget* parent, const ExtractionSource* source, int form,
                     const UNZIPOPTIONSSTRUCT& options, const EngineSessions& engine,
                     DropTarget target)
    : ZMeterDlg(parent, form, engine), source_(source), options_(options),
      target_(std::move(target)) {
    setWindowTitle(ShellTexts::UnZipStatusCaption());
}

ZUnZipDlg::ZUnZipDlg(QWidget* parent, ExtractionBatch* batch, int form,
                     const EngineSessions& engine)
    : ZMeterDlg(parent, form, engine), batch_(batch) {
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
    if (batch_) {
        done(batch_->RunBatch(*this));
        return;
    }
    const std::vector<ExtractionEntry> rows = source_->SelectedEntries();
    if (rows.empty()) {
        options_.WipePassword();
        // An empty archive tests whole; an extraction of nothing did not happen.
        done(mode_ == EntryRun::Mode::Test ? 1 : 2);
        return;
    }
    if (target_.IsGiven() && mode_ == EntryRun::Mode::Extract) {
        block_.emplace();
        block_->SetPoint(target_.Point, target_.NonClient);
    }
    const uint16_t code = ExtractEntries(rows);
    ShowPending();
    options_.WipePassword();
    PostBlock();
    if (mode_ == EntryRun::Mode::Test)
        done(CancelFlag() ? 2 : 1);
    else
        done(code != 0 || CancelFlag() ? 2 : 1);
}

uint16_t ZUnZipDlg::ExtractEntries(const std::vector<ExtractionEntry>& rows) {
    EntryRun run(*this, mode_, options_);
    const uint16_t code = run.Run(source_->ArchivePath(), rows, 0, 0,
                                  [this](const ExtractionEntry& entry, uint16_t rc) {
                                      if (rc == 0 && block_)
                                          AppendPath(FullPath(options_, entry));
                                  });
    // The run ends at that entry, as a cancel would end it.
    if (mode_ == EntryRun::Mode::Extract && code != 0 && DescribeEngineCode(code) != 0)
        Command(dlgid::Cancel);
    tested_ = run.TestedFiles();
    damaged_ = run.Damaged();
    return code;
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
