// SPDX-License-Identifier: MIT
// What the extraction run reads from the list it extracts from: the archive and its selection.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// One selected row as the run needs it: the engine's number of the entry and the two parts of
// its stored name that make the extracted file's path.
struct ExtractionEntry {
    uint32_t Index = 0; // the record's Index, handed back to the engine
    QString DirPath;    // the stored name before its last '/', '/' between directories
    QString FileName;   // the name after the last '/'; empty for a directory entry
};

// The run declares this and a list above it implements it, so the run knows nothing of rows,
// records or sorting. The run asks each question once, when it starts, before any engine call;
// the source must outlive the run.
class ExtractionSource {
public:
    virtual ~ExtractionSource() = default;

    // The full path of the archive the rows belong to.
    virtual QString ArchivePath() const = 0;
    // The selected rows, in list order (ascending row number); empty when none is selected.
    virtual std::vector<ExtractionEntry> SelectedEntries() const = 0;

protected:
    ExtractionSource() = default;
    ExtractionSource(const ExtractionSource&) = default;
    ExtractionSource& operator=(const ExtractionSource&) = default;
};
