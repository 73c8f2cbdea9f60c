// SPDX-License-Identifier: MIT
// The history of an LZ77 decoder.
#include "decoders/SlidingWindow.h"

#include <algorithm>

namespace dunzip {

size_t SlidingWindow::Drain(uint8_t* out, size_t cap) {
    const size_t n = std::min<size_t>(cap, left_);
    uint8_t* ring = buf_.data();
    const uint64_t to = pos_ & mask_;
    const uint64_t from = (pos_ - distance_) & mask_;
    // Byte by byte, each byte seeing the ones before it (a copy may read what it writes).
    if (to + n <= buf_.size() && from + n <= buf_.size()) {
        // Neither end wraps around the ring.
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
