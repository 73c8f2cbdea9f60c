// SPDX-License-Identifier: MIT
// The numbers of the entry list's columns and sort codes, shared by drawing, sorting and settings.
#pragma once

#include <cstdint>

namespace sortcode {

// Columns 1 to 9 are also the sort codes of their fields; 10 sorts by the extension of the name.
// The values are the ones the settings store (SortOn) and the header clicks send, so they never
// change.
enum Code : int16_t {
    Index = 1,
    FileName = 2,
    Date = 3,
    OriginalSize = 4,
    CompressedSize = 5,
    Ratio = 6,
    Method = 7,
    Attributes = 8,
    Path = 9,
    Extension = 10,
};

constexpr int16_t FirstColumn = Index;
constexpr int16_t LastColumn = Path;
constexpr int16_t First = Index;
constexpr int16_t Last = Extension;

// A code from 1 to 10; any other code compares nothing.
constexpr bool IsKnown(int code) {
    return code >= First && code <= Last;
}

// The codes that collate texts; the rest compare numbers or date keys.
constexpr bool IsText(int code) {
    return code == FileName || code == Attributes || code == Path || code == Extension;
}

} // namespace sortcode
