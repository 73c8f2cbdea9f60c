// SPDX-License-Identifier: MIT
// The history of an LZ77 decoder.
#include "decoders/SlidingWindow.h"

#include <algorithm>

namespace dunzip {

size_t SlidingWindow::Drain(uint8_t* out, size_t cap) {
    const size_t n = std::min<size_t>(cap, left_);
    uint8_t* ring = buf_.data();
    uint64_t from = pos_ - distance_;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t byte = ring[from++ & mask_];
        ring[pos_++ & mask_] = byte;
        out[i] = byte;
    }
    left_ -= static_cast<uint32_t>(n);
    return n;
}

} // namespace dunzip
