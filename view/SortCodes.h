// SPDX-License-Identifier: MIT
// The numbers of the entry list's columns and its sort codes, shared by drawing, sorting and
// settings.
#pragma once

#include <cstdint>

namespace sortcode {

// The column numbers 1 to 9, in the header band's sequence. Each is also the number of the sort
// code of its field (Code).
enum Column : int16_t {
    Index = 1,
    FileName = 2,
    Date = 3,
    OriginalSize = 4,
    CompressedSize = 5,
    Ratio = 6,
    Method = 7,
    Attributes = 8,
    Path = 9,
};

constexpr int16_t FirstColumn = Index;
constexpr int16_t LastColumn = Path;

// A list's sort code: 1 to 9 sort by the field of the column of the same number, 10 by the
// extension of the name, then the name. The numbers are the ones the settings store (SortOn)
// and the header clicks send, so they never change. Any other 16-bit number is a code as well,
// one that compares nothing and checks no menu item: the settings and commands 21001 and 21011
// may bring one, and it is kept as it came, to go back into the settings as it came.
enum class Code : int16_t {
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

// The code stored or sent as number. The code is 16 bits wide, as it always was: a wider number
// keeps its low 16 bits.
constexpr Code FromNumber(int number) {
    return static_cast<Code>(static_cast<int16_t>(number));
}

// The number of code, as the settings store it.
constexpr int16_t Number(Code code) {
    return static_cast<int16_t>(code);
}

// The sort code of a column's field.
constexpr Code OfColumn(int column) {
    return FromNumber(column);
}

// A code from 1 to 10; any other code compares nothing.
constexpr bool IsKnown(Code code) {
    return code >= Code::Index && code <= Code::Extension;
}

// The codes that collate texts; the rest compare numbers or date keys.
constexpr bool IsText(Code code) {
    return code == Code::FileName || code == Code::Attributes || code == Code::Path ||
           code == Code::Extension;
}

} // namespace sortcode
