// SPDX-License-Identifier: MIT
// The command line's extraction and test runs: several archives as one batch on one meter.
#pragma once

#include "engine/EntryRun.h"
#include "engine/ExtractionBatch.h"
#include "engine/UNZIPOPTIONSSTRUCT.h"
#include "settings/ZINISettings.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// RunBatch first lists every archive (the meter's upper line names it), so that the lower line
// counts the items of the whole run; then asks once for the password of each archive that
// holds an encrypted entry, and runs each archive's entries through EntryRun.
//
// Extraction, with the stored Restore, Overwrite and LF to CRLF (always the Extract action):
// into Directory, or beside each archive when Directory is empty. With Smart the run writes
// into a StagedTarget there, and the smart folder rule picks what is moved into place under a
// free name; without, straight into Directory, made with its parents when missing.
// Test: EntryRun's test, a line for each damaged entry and one for the archive.
//
// A user's cancel ends the batch; a failing archive does not keep the next from running.
class CommandRun : public ExtractionBatch {
public:
    enum class Task { Extract, Test };
    struct Request {
        Task What = Task::Extract;
        std::vector<QString> Archives; // whole paths
        QString Directory;             // whole; empty: beside each archive
        bool Smart = true;
        UnZipSettings UnZip;
    };
    // Sets the password of archive into options, or leaves it empty.
    using PasswordAsker = std::function<void(const QString& archive, UNZIPOPTIONSSTRUCT& options)>;
    // Takes one line of the run's results, or with error one of its failures.
    using Printer = std::function<void(const QString& line, bool error)>;

    CommandRun(Request request, PasswordAsker asker, Printer printer);

    int RunBatch(RunMeter& meter) override;

    // 0 when every archive went through whole, 3 when one could not be read, else 1 (an entry
    // damaged or not extracted, a destination that could not be made, a cancel).
    int ExitStatus() const;
    // Every line printed so far, in order.
    const QStringList& Lines() const { return lines_; }

private:
    struct Archive {
        QString Path;
        std::vector<ExtractionEntry> Rows;
        QStringList Stored;
        bool Encrypted = false;
        bool Read = false;
    };

    bool List(RunMeter& meter, Archive& archive);
    void Extract(RunMeter& meter, const Archive& archive, size_t first, size_t total);
    void Test(RunMeter& meter, const Archive& archive, size_t first, size_t total);
    UNZIPOPTIONSSTRUCT OptionsFor(const Archive& archive) const;
    // The destination of archive, made when missing; empty (and said) when it cannot be.
    QString Destination(const Archive& archive);
    void Print(const QString& line, bool error = false);

    Request request_;
    PasswordAsker asker_;
    Printer printer_;
    QStringList lines_;
    bool unreadable_ = false;
    bool failed_ = false;
};
