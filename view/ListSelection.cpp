// SPDX-License-Identifier: MIT
// The selected rows of an archive list, read for an extraction run.
#include "view/ListSelection.h"

#include "view/ZReadSort.h"

QString ListSelection::ArchivePath() const {
    return list_.ArchivePath;
}

std::vector<ExtractionEntry> ListSelection::SelectedEntries() const {
    std::vector<ExtractionEntry> entries;
    const std::vector<int> rows = list_.SelectedIndices();
    entries.reserve(rows.size());
    for (int row : rows) {
        if (const ZIPRECORDSTRUCT* record = list_.RecordOf(row))
            // The name is copied: it points into the store, which the run may outlive.
            entries.push_back(
                {record->Index, record->DirPath, EntryRows::OwnedText(record->FileName)});
    }
    return entries;
}
