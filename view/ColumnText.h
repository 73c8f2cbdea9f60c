// SPDX-License-Identifier: MIT
// The texts of the nine list columns, the method names and the size text rule.
#pragma once

#include "view/SortCodes.h"
#include "view/ZIPRECORDSTRUCT.h"

#include <QString>
#include <cstdint>
#include <initializer_list>

// Columns (sortcode): 1 Index, 2 File Name, 3 Date, 4 Original, 5 Current, 6 Ratio, 7 Method,
// 8 Attr., 9 Path. Numbers are plain decimal (minus sign, no leading zeros, no grouping); nothing
// is cut.
class ColumnText {
public:
    static constexpr int kFirstColumn = sortcode::FirstColumn;
    static constexpr int kLastColumn = sortcode::LastColumn;

    // The text column shows for record; empty for a column outside 1 to 9. The text has its own
    // characters, so it may outlive the record and its store.
    static QString Text(const ZIPRECORDSTRUCT& record, int column);
    // The record's method name: "Stored" ... "Deflated" for 0 to 8, "Unknown" for 9, "Deflate64"
    // ... "PPMd" for 10 to 15, "Unknown" for anything else.
    static QString MethodName(int method);

    // A byte count up to 1024 in bytesFormat with the count, above 1024 in kFormat with the count
    // shifted right by 10. Counts are unsigned, so 2^31 and more are large positive numbers.
    static QString SizeText(uint64_t count, const QString& bytesFormat, const QString& kFormat);
    // The same for the status texts, whose formats take the file count ahead of the size.
    static QString SizeText(int64_t files, uint64_t count, const QString& bytesFormat,
                            const QString& kFormat);

    // Fills the integer conversions of a printf-style format ("%-1.ld", "%ld", "%-.d", "%%") with
    // values in order, as plain decimal; a zero prints as "0" whatever the precision. A
    // conversion without a value left prints nothing; any other '%' sequence is kept as written.
    static QString FormatNumbers(const QString& format, std::initializer_list<int64_t> values);
};
