// SPDX-License-Identifier: MIT
// A stand-in for the list an extraction runs on: an archive path and chosen selected rows.
#pragma once

#include "engine/ExtractionSource.h"

#include <QString>
#include <vector>

class RowsSource : public ExtractionSource {
public:
    QString archive = QStringLiteral("/archives/some.zip");
    std::vector<ExtractionEntry> rows;
    mutable int asked = 0; // how often the run asked for the selection

    // A row made from a stored name, split at its last '/' as the list's records are.
    static ExtractionEntry Row(const QString& stored, uint32_t index) {
        const qsizetype slash = stored.lastIndexOf(QLatin1Char('/'));
        return {index, slash < 0 ? QString() : stored.left(slash), stored.mid(slash + 1)};
    }

    QString ArchivePath() const override { return archive; }
    std::vector<ExtractionEntry> SelectedEntries() const override {
        ++asked;
        return rows;
    }
};
