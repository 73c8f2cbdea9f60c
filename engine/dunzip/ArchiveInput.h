// SPDX-License-Identifier: MIT
// The bytes of an archive by position: one file, or the segments of a split set read as one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dunzip {

class ArchiveInput {
public:
    virtual ~ArchiveInput() = default;
    // Reads up to len bytes at pos into buf; returns how many (0 at the end), -1 on a read
    // failure. A short count is not the end: the caller asks again.
    virtual int64_t ReadSome(uint64_t pos, uint8_t* buf, size_t len) const = 0;
    // Reads exactly len bytes at pos; false when they are not all there.
    bool ReadAt(uint64_t pos, uint8_t* buf, size_t len) const {
        size_t done = 0;
        while (done < len) {
            const int64_t n = ReadSome(pos + done, buf + done, len - done);
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
};

} // namespace dunzip
