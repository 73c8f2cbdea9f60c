// SPDX-License-Identifier: MIT
// The history of an LZ77 decoder: a ring of the latest output and the match being copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dunzip {

class SlidingWindow {
public:
    // size is a power of two no smaller than the largest distance of the method.
    explicit SlidingWindow(uint32_t size) : buf_(size, 0), mask_(size - 1) {}

    void Push(uint8_t byte) { buf_[pos_++ & mask_] = byte; }
    // Starts a copy of length bytes from distance bytes back. Bytes before the start of the
    // output read as zero, as the legacy methods expect.
    void StartCopy(uint32_t distance, uint32_t length) {
        distance_ = distance;
        left_ = length;
    }
    // Writes up to cap bytes of the pending copy to out; returns the count.
    size_t Drain(uint8_t* out, size_t cap);
    // With no copy pending: the whole copy at once, to out, which has room for length bytes.
    void Copy(uint8_t* out, uint32_t distance, uint32_t length) {
        const uint64_t to = pos_ & mask_;
        const uint64_t from = (pos_ - distance) & mask_;
        if (to + length > buf_.size() || from + length > buf_.size()) {
            StartCopy(distance, length);
            Drain(out, length);
            return;
        }
        // Byte by byte, each byte seeing the ones before it (a copy may read what it writes).
        uint8_t* ring = buf_.data();
        for (uint32_t i = 0; i < length; ++i) {
            const uint8_t byte = ring[from + i];
            ring[to + i] = byte;
            out[i] = byte;
        }
        pos_ += length;
    }
    uint32_t Pending() const { return left_; }
    // Cancels the rest of the pending copy.
    void DropPending() { left_ = 0; }
    uint64_t Total() const { return pos_; }

private:
    std::vector<uint8_t> buf_;
    uint64_t mask_;
    uint64_t pos_ = 0;
    uint32_t distance_ = 0;
    uint32_t left_ = 0;
};

} // namespace dunzip
