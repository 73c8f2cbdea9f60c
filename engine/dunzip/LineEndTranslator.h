// SPDX-License-Identifier: MIT
// Puts CR before each bare LF of a text entry, deciding what is text from the entry's mark or
// from a look at its first bytes, so that pictures and programs pass through unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dunzip {

class LineEndTranslator {
public:
    enum class Mode {
        Off,   // every byte as it is
        Text,  // the archive marks the entry as text: translate
        Sniff, // unmarked: translate only when its first kSample bytes look like text
    };
    // The bytes an unmarked entry is judged by.
    static constexpr size_t kSample = 4096;

    // Bytes to be written: either the caller's own or the translator's buffer, valid until the
    // next call.
    struct Bytes {
        const uint8_t* Data = nullptr;
        size_t Size = 0;
    };

    // Starts a new entry.
    void Start(Mode mode);
    // Takes the entry's next bytes and gives back what is to be written now; while an unmarked
    // entry is still being judged, its bytes are held back (nothing is given back).
    Bytes Take(const uint8_t* data, size_t size);
    // The entry has ended: what is still held back.
    Bytes Finish();

    // Text: no NUL byte, and control characters other than TAB, LF, FF and CR (DEL counted
    // among them) make up at most one byte in a hundred; an escape sequence or a closing ^Z
    // passes, UTF-16, pictures, archives and programs (all of which hold NUL bytes or many
    // controls near their start) do not.
    static bool LooksLikeText(const uint8_t* data, size_t size);

private:
    Bytes Translate(const uint8_t* data, size_t size);
    Bytes Decide(const uint8_t* data, size_t size);

    Mode mode_ = Mode::Off;
    bool translating_ = false;
    bool lastWasCr_ = false; // a CR ended the bytes before: an LF that follows has its CR
    std::vector<uint8_t> held_;
    std::vector<uint8_t> out_;
};

} // namespace dunzip
