// SPDX-License-Identifier: MIT
// Listing, extracting and testing the command line's archives through the engine.
#include "shell/CommandRun.h"

#include "platform/FileNames.h"
#include "resources/RunTexts.h"
#include "shell/SmartFolder.h"
#include "shell/StagedTarget.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <optional>

namespace {
// Runs several archives through the engine as one batch, in two passes. RunBatch first lists them,
// because each Extract or Test call needs the batch's total and its own starting position for the
// meter's count. An archive whose listing failed is passed over in the second pass. Failures
// gather in unreadable_ and failed_, from which ExitStatus makes the result, while Print both
// keeps each line and hands it to the printer.
constexpr uint8_t kEncryptedFlag = 0x80;
constexpr uint16_t kSkipped = 49;

// Splits a stored name at its last slash: a/b/c.txt gives a/b and c.txt, while c.txt alone gives
// an empty directory. A directory entry a/b/ gives a/b and an empty name, by which Extract knows
// it later.
ExtractionEntry EntryOf(const ENGINEITEMSTRUCT& item, const QString& name) {
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    return {item.Index, slash < 0 ? QString() : name.left(slash), name.mid(slash + 1)};
}
} // namespace

CommandRun::CommandRun(Request request, PasswordAsker asker, Printer printer)
    : request_(std::move(request)), asker_(std::move(asker)), printer_(std::move(printer)) {}

int CommandRun::RunBatch(RunMeter& meter) {
    std::vector<Archive> archives;
    size_t total = 0;
    for (const QString& path : request_.Archives) {
        if (meter.CancelFlag())
            break;
        Archive archive;
        archive.Path = path;
        archive.Read = List(meter, archive);
        // A listing broken off by a cancel does not make the archive unreadable; the cancel is
        // counted as a failure at the end.
        if (!archive.Read && !meter.CancelFlag()) {
            unreadable_ = true;
            Print(RunTexts::NotReadFormat().arg(FileNames::Display(path)), true);
        }
        total += archive.Rows.size();
        archives.push_back(std::move(archive));
    }
    size_t first = 0;
    for (const Archive& archive : archives) {
        if (meter.CancelFlag())
            break;
        if (!archive.Read)
            continue;
        meter.ShowUpperLine(FileNames::Display(archive.Path));
        if (request_.What == Task::Test)
            Test(meter, archive, first, total);
        else
            Extract(meter, archive, first, total);
        // With archives of 3 and 5 entries the second starts at 3 of 8.
        first += archive.Rows.size();
    }
    if (meter.CancelFlag())
        failed_ = true;
    return ExitStatus() == 0 ? 1 : 2;
}

bool CommandRun::List(RunMeter& meter, Archive& archive) {
    meter.ShowUpperLine(FileNames::Display(archive.Path));
    // Has to outlive the loop below, since cmd keeps a pointer into its bytes.
    const QByteArray path = FileNames::Encode(archive.Path);
    ENGINECMDSTRUCT cmd;
    meter.PrepareUnzipCmd(&cmd);
    cmd.EngineAction = DUNZIP_ACTION_COUNT;
    cmd.ZipFileName = path.constData();
    if (meter.RunEngine(&cmd) != 0)
        return false;
    const uint32_t count = cmd.EntryCount;
    for (uint32_t i = 0; i < count; ++i) {
        ENGINEITEMSTRUCT item;
        cmd.EngineAction = DUNZIP_ACTION_NEXT;
        cmd.ItemInfo = &item;
        // Stopping part way returns false, so RunBatch does not run an archive whose rows are
        // incomplete.
        if (meter.RunEngine(&cmd) != 0 || meter.CancelFlag())
            return false;
        const QString name = QString::fromUtf8(item.StoredName);
        archive.Rows.push_back(EntryOf(item, name));
        archive.Stored << name;
        archive.Encrypted = archive.Encrypted || (item.EntryFlags & kEncryptedFlag) != 0;
    }
    return true;
}

UNZIPOPTIONSSTRUCT CommandRun::OptionsFor(const Archive& archive) const {
    UNZIPOPTIONSSTRUCT options;
    options.ExtractBox = 1;
    options.RestoreBox = uint16_t(request_.UnZip.Restore != 0);
    options.OverwriteBox = uint16_t(request_.UnZip.Overwrite != 0);
    options.LfToCrLfBox = uint16_t(request_.UnZip.LFtoCRLF != 0);
    // One encrypted entry is enough to ask, and the asker may leave the password empty.
    if (archive.Encrypted && asker_)
        asker_(archive.Path, options);
    return options;
}

QString CommandRun::Destination(const Archive& archive) {
    if (request_.Directory.isEmpty())
        return QFileInfo(archive.Path).absolutePath();
    const QString dir = request_.Directory;
    // mkpath also succeeds when the directory is already there; the empty result below is how
    // Extract learns of a failure.
    if (!QDir().mkpath(dir)) {
        Print(RunTexts::CannotMakeFormat().arg(FileNames::Display(dir),
                                               QString::fromLocal8Bit(std::strerror(errno))),
              true);
        return {};
    }
    return dir;
}

void CommandRun::Extract(RunMeter& meter, const Archive& archive, size_t first, size_t total) {
    const QString shown = FileNames::Display(archive.Path);
    const QString parent = Destination(archive);
    if (parent.isEmpty()) {
        failed_ = true;
        return;
    }
    // Stays empty without Smart, which is how the code after the run tells a direct extraction
    // from a staged one.
    std::optional<StagedTarget> stage;
    UNZIPOPTIONSSTRUCT options = OptionsFor(archive);
    options.PathText = parent;
    if (request_.Smart) {
        stage.emplace(parent);
        if (!stage->IsValid()) {
            Print(RunTexts::CannotMakeFormat().arg(FileNames::Display(parent), stage->Error()),
                  true);
            failed_ = true;
            return;
        }
        options.PathText = stage->Path();
    }
    EntryRun run(meter, EntryRun::Mode::Extract, options);
    run.Run(archive.Path, archive.Rows, first, total,
            [this](const ExtractionEntry& entry, uint16_t code) {
                // A directory left out because directories are not restored is no failure.
                if (code != 0 && !(code == kSkipped && entry.FileName.isEmpty()))
                    failed_ = true;
            });
    options.WipePassword();
    if (!stage) {
        Print(RunTexts::ExtractedToFormat().arg(shown, FileNames::Display(parent)));
        return;
    }
    // The rule looks at the names as written, so it is given the same RestoreBox the extraction
    // ran with.
    const SmartFolder smart =
        SmartFolder::Decide(QFileInfo(archive.Path).fileName(),
                            SmartFolder::WrittenNames(archive.Stored, options.RestoreBox != 0));
    const QString made = stage->Finish(smart);
    // Finish gives an empty path in two cases: with an error the files could not be moved, without
    // one there was nothing to move, which is not counted as a failure here.
    if (!made.isEmpty()) {
        Print(RunTexts::ExtractedToFormat().arg(shown, FileNames::Display(made)));
    } else if (!stage->Error().isEmpty()) {
        Print(RunTexts::NotMovedFormat().arg(FileNames::Display(stage->Path()), stage->Error()),
              true);
        failed_ = true;
    } else {
        Print(RunTexts::NothingExtractedFormat().arg(shown));
    }
}

void CommandRun::Test(RunMeter& meter, const Archive& archive, size_t first, size_t total) {
    UNZIPOPTIONSSTRUCT options = OptionsFor(archive);
    EntryRun run(meter, EntryRun::Mode::Test, options);
    run.Run(archive.Path, archive.Rows, first, total);
    options.WipePassword();
    // Damage is a result of the test, so it goes out as an ordinary line and not as an error.
    for (const EntryRun::Damage& damage : run.Damaged())
        Print(RunTexts::DamagedEntryFormat().arg(damage.Name, damage.Message));
    const QString shown = FileNames::Display(archive.Path);
    // A test cut short found no errors only in what it reached: no summary claims more.
    if (meter.CancelFlag())
        return;
    if (run.Damaged().empty()) {
        Print(shown + QStringLiteral(": ") + RunTexts::NoErrorsFormat().arg(run.TestedFiles()));
        return;
    }
    failed_ = true;
    Print(shown + QStringLiteral(": ") +
          RunTexts::ErrorsFoundFormat().arg(run.Damaged().size()).arg(run.TestedFiles()));
}

int CommandRun::ExitStatus() const {
    // Checked first: one unreadable archive and one damaged entry give 3, not 1.
    if (unreadable_)
        return 3;
    return failed_ ? 1 : 0;
}

void CommandRun::Print(const QString& line, bool error) {
    lines_ << line;
    if (printer_)
        printer_(line, error);
}
