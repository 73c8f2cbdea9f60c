// SPDX-License-Identifier: MIT
// The range decoder under PPMd: 32-bit, carry-less, with the range renormalised a byte at a time.
#pragma once

#include "decoders/ByteSource.h"

#include <cstddef>
#include <cstdint>

namespace dunzip {

class PpmdRangeDecoder {
public:
    explicit PpmdRangeDecoder(ByteSource& raw) : raw_(raw) {}

    // Reads the first four code bytes; false when the raw data is shorter.
    bool Start();
    // Narrows the range to total parts and gives the part the code falls in (may be >= total on
    // damaged data).
    uint32_t Threshold(uint32_t total) {
        range_ /= total;
        if (range_ == 0) { // only a damaged model sums past the range; never divide by 0
            range_ = 1;
            return total;
        }
        return code_ / range_;
    }
    // The same for a binary choice out of 2^14.
    uint32_t BinaryThreshold() {
        range_ >>= 14;
        return code_ / range_;
    }
    // Takes [start, start + size) of the parts Threshold chose from.
    void Decode(uint32_t start, uint32_t size);

    // True once the decoder has wanted bytes past the end of the raw data (or a read failed).
    bool PastEnd() const { return pastEnd_ > 0; }
    bool ReadFailed() const { return failed_; }
    // True when every byte of the raw data has been taken.
    bool AtEnd();
    // True when the code has come down to exactly where the encoder's final flush put it, as it
    // does after the last symbol of a whole stream.
    bool Settled() const { return code_ == 0; }

private:
    uint8_t NextByte();

    ByteSource& raw_;
    uint32_t low_ = 0, range_ = 0xFFFFFFFF, code_ = 0; // code_ is relative to low_
    uint8_t buf_[4096];
    size_t pos_ = 0, len_ = 0;
    uint32_t pastEnd_ = 0;
    bool failed_ = false;
};

} // namespace dunzip
