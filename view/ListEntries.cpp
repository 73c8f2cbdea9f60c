// SPDX-License-Identifier: MIT
// Every row of an archive list, read for a run over the whole archive.
#include "view/ListEntries.h"

#include "view/ZReadSort.h"

#include <algorithm>

QString ListEntries::ArchivePath() const {
    return list_.ArchivePath;
}

std::vector<ExtractionEntry> ListEntries::SelectedEntries() const {
    std::vector<ExtractionEntry> entries;
    entries.reserve(size_t(list_.Count()));
    for (int row = 0; row < list_.Count(); ++row) {
        if (const ZIPRECORDSTRUCT* record = list_.RecordOf(row))
            // The name is copied: it points into the store, which the run may outlive.
            entries.push_back(
                {record->Index, record->DirPath, EntryRows::OwnedText(record->FileName)});
    }
    std::sort(entries.begin(), entries.end(),
              [](const ExtractionEntry& a, const ExtractionEntry& b) { return a.Index < b.Index; });
    return entries;
}
