// SPDX-License-Identifier: MIT
// Every row of an archive list as a run reads them: what Test Archive tests.
#pragma once

#include "engine/ExtractionSource.h"

class ZReadSort;

// Reads the list when asked, not before. The rows come in the archive's own order (by Index),
// whatever the list's sort, so that a test reads the file from its start to its end. The list
// must outlive this source. A row without a record is left out.
class ListEntries : public ExtractionSource {
public:
    explicit ListEntries(const ZReadSort& list) : list_(list) {}

    QString ArchivePath() const override;
    // Every row, by ascending Index (the name says so: not only the selected ones).
    std::vector<ExtractionEntry> SelectedEntries() const override;

private:
    const ZReadSort& list_;
};
