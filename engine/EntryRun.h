// SPDX-License-Identifier: MIT
// The engine calls of one run over entries of one archive: extraction or test, one call each.
#pragma once

#include "engine/ExtractionSource.h"
#include "engine/RunMeter.h"
#include "engine/UNZIPOPTIONSSTRUCT.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

// The one loop every run of entries goes through, on the screen (ZUnZipDlg) or not: for each
// row, in order, the meter shows the item, the engine is called once, and after the last row
// (or the one that ended the run) the engine is told that the run is over.
//
// Extract: the options' flags, PathText as the destination and the password with every entry;
// a code that ends a run (any but 0 and 49) stops it at that entry. Test: the engine's test action,
// which writes nothing; an entry that is not whole (any code but 0 and 49) is noted with what the
// engine said of it, which the user is not shown then, and the run goes on; a cancel, or an archive
// that cannot be opened any more, stops it.
class EntryRun {
public:
    enum class Mode { Extract, Test };
    // An entry a test found not whole: its stored name, the engine's words on one line, its code.
    struct Damage {
        QString Name;
        QString Message;
        uint16_t Code = 0;
    };
    // Told after each entry's call, with the entry and its code.
    using EntryDone = std::function<void(const ExtractionEntry& entry, uint16_t code)>;

    // meter and options must outlive the run.
    EntryRun(RunMeter& meter, Mode mode, const UNZIPOPTIONSSTRUCT& options)
        : meter_(meter), mode_(mode), options_(options) {}

    // Runs rows of archive. The meter numbers them first + 1 on, of total (0: of rows.size()),
    // so that several archives make one run on one meter. Returns the code of the last call
    // (0 for no row).
    uint16_t Run(const QString& archive, const std::vector<ExtractionEntry>& rows, size_t first = 0,
                 size_t total = 0, const EntryDone& done = {});

    // Test: the entries with data (not directories) that were tested, whole or not.
    size_t TestedFiles() const { return tested_; }
    // Test: the entries found not whole, in the order tested.
    const std::vector<Damage>& Damaged() const { return damaged_; }

    // What a test found, as the user is told it: "No errors found in N file(s)", or how many
    // were damaged of how many, with a line for each (the first twenty) naming it and saying why.
    static QString TestReport(size_t tested, const std::vector<Damage>& damaged);
    // The entry's stored name, from its two parts.
    static QString StoredName(const ExtractionEntry& entry);

private:
    void SetRunFlags(ENGINECMDSTRUCT& cmd, const QByteArray& dest) const;
    // Test: notes the entry's outcome; true when the run is to stop.
    bool NoteTest(const ExtractionEntry& entry, uint16_t code, const QStringList& said);
    // Announces the run's entries to the engine with the run's flags and password.
    void PlanRun(ENGINECMDSTRUCT cmd, const QByteArray& archive,
                 const std::vector<ExtractionEntry>& rows);
    void EndRun(const QByteArray& archive, const QByteArray& dest);

    RunMeter& meter_;
    Mode mode_;
    const UNZIPOPTIONSSTRUCT& options_;
    size_t tested_ = 0;
    std::vector<Damage> damaged_;
};
