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
    // The text with every byte that starts no well-formed sequence replaced by U+FFFD.
    static std::string Repaired(const uint8_t* text, size_t size);

private:
    // The length of the well-formed sequence at text (left bytes remain), 0 when there is none.
    static size_t SequenceAt(const uint8_t* text, size_t left);
};

} // namespace dunzip
