// SPDX-License-Identifier: MIT
// The history of an LZ77 decoder.
#include "decoders/SlidingWindow.h"

#include <algorithm>
#include <cstring>

namespace dunzip {

size_t SlidingWindow::Drain(uint8_t* out, size_t cap) {
    const size_t n = std::min<size_t>(cap, left_);
    uint8_t* ring = buf_.data();
    const uint64_t to = pos_ & mask_;
    const uint64_t from = (pos_ - distance_) & mask_;
    // Byte by byte, each byte seeing the ones before it (a copy may read what it writes).
    if (to + n <= buf_.size() && from + n <= buf_.size()) {
        // Neither end wraps around the ring. A long copy that does not read what it writes
        // moves as a block.
        if (n >= 32 && distance_ >= n) {
            std::memmove(ring + to, ring + from, n);
            std::memcpy(out, ring + to, n);
            pos_ += n;
            left_ -= static_cast<uint32_t>(n);
            return n;
        }
        for (size_t i = 0; i < n; ++i) {
            const uint8_t byte = ring[from + i];
            ring[to + i] = byte;
            out[i] = byte;
        }
        pos_ += n;
    } else {
        uint64_t at = pos_ - distance_;
        for (size_t i = 0; i < n; ++i) {
            const uint8_t byte = ring[at++ & mask_];
            ring[pos_++ & mask_] = byte;
            out[i] = byte;
        }
    }
    left_ -= static_cast<uint32_t>(n);
    return n;
}

} // namespace dunzip
