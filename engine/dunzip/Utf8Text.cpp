// SPDX-License-Identifier: MIT
// Checks stored names for valid UTF-8 and mends those that are not.
#include "Utf8Text.h"

namespace dunzip {

size_t Utf8Text::SequenceAt(const uint8_t* text, size_t left, bool& valid) {
    const uint8_t lead = text[0];
    valid = lead < 0x80;
    if (valid)
        return 1;
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong form
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
        return 1;
    }
    if (left < 2 || text[1] < low || text[1] > high)
        return 1;
    // A sequence cut short counts as one fault however many of its bytes are there.
    for (size_t i = 2; i < length; ++i) {
        if (i >= left || (text[i] & 0xC0) != 0x80)
            return i;
    }
    valid = true;
    return length;
}

bool Utf8Text::Valid(const uint8_t* text, size_t size) {
    bool valid = true;
    for (size_t i = 0; i < size && valid;)
        i += SequenceAt(text + i, size - i, valid);
    return valid;
}

std::string Utf8Text::Repaired(const uint8_t* text, size_t size) {
    std::string out;
    out.reserve(size + 8);
    for (size_t i = 0; i < size;) {
        bool valid = false;
        const size_t n = SequenceAt(text + i, size - i, valid);
        if (valid)
            out.append(reinterpret_cast<const char*>(text + i), n);
        else
            out += "\xEF\xBF\xBD";
        i += n;
    }
    return out;
}

} // namespace dunzip
