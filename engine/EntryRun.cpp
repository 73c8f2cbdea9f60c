// SPDX-License-Identifier: MIT
// One run of engine calls over entries of an archive, extracting or testing.
#include "engine/EntryRun.h"

#include "engine/MeterMessage.h"
#include "platform/FileNames.h"

#include "resources/RunTexts.h"

#include <algorithm>
#include <iterator>

namespace {
// Drives the engine through a list of archive entries, one blocking call each, and sums up what a
// test found. Run fills one command structure, announces the whole list first when extracting,
// then reuses the structure for each row, and closes with an end-of-run call. Every engine call
// goes through the meter, which also gathers the engine's messages during a test. The tested count
// and the damage list are never reset here, so they add up over several Run calls on one object.
constexpr uint16_t kExtractionMode = 2;
constexpr uint16_t kGoOn = 49;
// Codes after which the rest of a test cannot tell anything more: cancelled, or the archive is
// gone or no longer readable as one.
constexpr uint16_t kTestStops[] = {40, 9, 13, 29};
} // namespace

// An entry with no directory part gets no leading slash: "docs" and "a.txt" give "docs/a.txt", an
// empty path gives "a.txt".
QString EntryRun::StoredName(const ExtractionEntry& entry) {
    if (entry.DirPath.isEmpty())
        return entry.FileName;
    return entry.DirPath + QLatin1Char('/') + entry.FileName;
}

uint16_t EntryRun::Run(const QString& archivePath, const std::vector<ExtractionEntry>& rows,
                       size_t first, size_t total, const EntryDone& done) {
    // The command holds bare pointers into these two arrays, so they must live until EndRun has
    // returned.
    const QByteArray archive = FileNames::Encode(archivePath);
    const QByteArray dest = FileNames::Encode(options_.PathText);
    if (total == 0)
        total = rows.size();
    ENGINECMDSTRUCT cmd;
    meter_.PrepareUnzipCmd(&cmd);
    SetRunFlags(cmd, dest);
    if (mode_ == Mode::Extract)
        PlanRun(cmd, archive, rows);
    uint16_t code = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        ENGINEITEMSTRUCT item;
        cmd.EngineAction = mode_ == Mode::Test ? DUNZIP_ACTION_TEST : DUNZIP_ACTION_EXTRACT;
        meter_.SetEntryStatus(cmd);
        cmd.ZipFileName = archive.constData();
        cmd.ItemInfo = &item;
        cmd.ItemIndex = rows[i].Index;
        if (options_.HasPassword()) {
            cmd.PasswordFlag = 1;
            cmd.PasswordPtr = options_.PasswordText;
        }
        // The position passed is zero-based over the whole run: with first at 10, the first row
        // here goes in as 10 and is shown as the 11th.
        meter_.ShowItem(first + i, total);
        QStringList said;
        if (mode_ == Mode::Test)
            meter_.CollectMessages(&said);
        code = meter_.RunEngine(&cmd);
        // The list is local to this pass of the loop, so the meter must let go of it before it is
        // destroyed.
        meter_.CollectMessages(nullptr);
        if (done)
            done(rows[i], code);
        if (mode_ == Mode::Test) {
            if (NoteTest(rows[i], code, said))
                break;
        } else if (code != 0 && MeterMessage::DescribeCode(code) != 0) {
            // A nonzero code that DescribeCode answers with 0 does not end the extraction.
            break;
        }
    }
    // Both breaks lead here, and so does an empty list, so a run that stops early is still closed.
    EndRun(archive, dest);
    return code;
}

bool EntryRun::NoteTest(const ExtractionEntry& entry, uint16_t code, const QStringList& said) {
    if (!entry.FileName.isEmpty())
        ++tested_;
    // Stopping and noting damage are separate: code 9 is noted and stops the test, 40 stops it
    // without being noted, and 49 does neither unless the user has cancelled.
    const bool stop = meter_.CancelFlag() || std::find(std::begin(kTestStops), std::end(kTestStops),
                                                       code) != std::end(kTestStops);
    if (code == 0 || code == kGoOn || code == 40)
        return stop;
    // The engine's own words come first; the general text for the code is used only when it said
    // nothing.
    QString message = said.join(QLatin1Char(' '));
    if (message.isEmpty())
        MeterMessage::DescribeCode(code, &message);
    message.replace(QLatin1Char('\n'), QLatin1Char(' '));
    damaged_.push_back({StoredName(entry), message.simplified(), code});
    return stop;
}

void EntryRun::SetRunFlags(ENGINECMDSTRUCT& cmd, const QByteArray& dest) const {
    if (mode_ == Mode::Test)
        return;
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

// The command is taken by value, so the action and run list set here do not leak into the entry
// calls that follow.
void EntryRun::PlanRun(ENGINECMDSTRUCT cmd, const QByteArray& archive,
                       const std::vector<ExtractionEntry>& rows) {
    // Told which entries follow, the engine decodes ahead of the calls.
    std::vector<uint32_t> indices;
    indices.reserve(rows.size());
    for (const ExtractionEntry& row : rows)
        indices.push_back(row.Index);
    cmd.EngineAction = DUNZIP_ACTION_PLAN_RUN;
    meter_.SetEntryStatus(cmd);
    cmd.ZipFileName = archive.constData();
    if (options_.HasPassword()) {
        cmd.PasswordFlag = 1;
        cmd.PasswordPtr = options_.PasswordText;
    }
    // The index list is freed when this method returns, so the pointer is good for this one call
    // only.
    cmd.RunIndices = indices.data();
    cmd.RunCount = static_cast<uint32_t>(indices.size());
    meter_.RunEngine(&cmd);
}

void EntryRun::EndRun(const QByteArray& archive, const QByteArray& dest) {
    // The engine holds the destination for the whole run; the next run looks it up by name.
    ENGINECMDSTRUCT cmd;
    meter_.PrepareUnzipCmd(&cmd);
    cmd.EngineAction = DUNZIP_ACTION_END_RUN;
    cmd.ZipFileName = archive.constData();
    cmd.DestDir = dest.constData();
    meter_.RunEngine(&cmd);
}

QString EntryRun::TestReport(size_t tested, const std::vector<Damage>& damaged) {
    // A box holds a screenful of lines; the rest are counted.
    constexpr size_t kMostListed = 20;
    if (damaged.empty())
        return RunTexts::NoErrorsFormat().arg(tested);
    QStringList lines;
    // Both texts go into one arg call, so a "%2" inside a file name is not mistaken for a place
    // marker.
    for (size_t i = 0; i < damaged.size() && i < kMostListed; ++i)
        lines << RunTexts::DamagedEntryFormat().arg(damaged[i].Name, damaged[i].Message);
    // With 23 damaged entries, 20 are listed and this line counts the other 3.
    if (damaged.size() > kMostListed)
        lines << RunTexts::MoreDamagedFormat().arg(damaged.size() - kMostListed);
    return RunTexts::ErrorsFoundFormat().arg(damaged.size()).arg(tested) + QStringLiteral(":\n\n") +
           lines.join(QLatin1Char('\n'));
}
