// SPDX-License-Identifier: MIT
// Turns a central record's stored name into the UTF-8 name the engine shows and extracts under.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dunzip {

// The rules, those other readers apply too, so that listing and extraction agree on every name:
// a name marked UTF-8 is taken as it is; an unmarked name from a Unix or OS X host is taken as
// UTF-8 when it reads as such, as is one of plain ASCII from any host; every other name is
// CP437. An Info-ZIP Unicode path field whose CRC matches the stored name replaces it. A NUL in
// a name becomes a blank, so that no name is cut short. DOS and Windows writers separate
// directories with '\', which becomes '/'.
class NameDecoder {
public:
    // The raw parts of one record that decide its name.
    struct Stored {
        const uint8_t* Name = nullptr;
        size_t NameLen = 0;
        const uint8_t* Comment = nullptr;
        size_t CommentLen = 0;
        const uint8_t* UnicodePath = nullptr; // the data of the first 0x7075 field, or null
        size_t UnicodePathLen = 0;
        bool MarkedUtf8 = false; // general purpose flag bit 11
        uint8_t Host = 0;        // the high byte of "version made by"
    };

    // Appends the decoded name and a terminating NUL to out. False, with out unchanged, when a
    // name or comment marked UTF-8 does not read as UTF-8.
    static bool Append(const Stored& stored, std::vector<char>& out);

private:
    enum class Kind { Ascii, Utf8, Cp437 };
    // nulIsBlank: a NUL counts as the blank it is shown as (names; comments are taken as stored).
    static Kind Classify(const uint8_t* s, size_t len, bool nulIsBlank);
    static bool UsesUnicodePath(const Stored& stored);
    static void AppendCp437(const uint8_t* s, size_t len, std::vector<char>& out);
    static void AppendRaw(const uint8_t* s, size_t len, std::vector<char>& out);
};

} // namespace dunzip
