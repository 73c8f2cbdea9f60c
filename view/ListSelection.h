// SPDX-License-Identifier: MIT
// The selected rows of an archive list as the extraction run reads them.
#pragma once

#include "engine/ExtractionSource.h"

class ZReadSort;

// Reads the list when asked, not before: the run takes the rows selected at the moment it starts.
// The list must outlive this source. A row without a record is left out.
class ListSelection : public ExtractionSource {
public:
    explicit ListSelection(const ZReadSort& list) : list_(list) {}

    QString ArchivePath() const override;
    // The selected rows in ascending row order, each with its record's Index, DirPath and
    // FileName.
    std::vector<ExtractionEntry> SelectedEntries() const override;

private:
    const ZReadSort& list_;
};
