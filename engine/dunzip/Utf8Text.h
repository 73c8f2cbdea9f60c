// SPDX-License-Identifier: MIT
// Checks stored names for valid UTF-8 and mends those that are not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dunzip {

class Utf8Text {
public:
    // True when the size bytes at text are well-formed UTF-8 (no overlong forms, surrogates or
    // values above U+10FFFF).
    static bool Valid(const uint8_t* text, size_t size);
    // The text with U+FFFD for each fault: a byte that starts no sequence, or the bytes of a
    // sequence that breaks off (the longest start of a well-formed one, as Unicode advises).
    static std::string Repaired(const uint8_t* text, size_t size);

private:
    // The bytes of the sequence at text (left of them remain); valid tells whether it is
    // well-formed, else it is one fault.
    static size_t SequenceAt(const uint8_t* text, size_t left, bool& valid);
};

} // namespace dunzip
