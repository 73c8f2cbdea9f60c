// SPDX-License-Identifier: MIT
// Least-significant-bit-first reader over raw entry data, shared by the legacy and deflate64
// decoders.
#pragma once

#include "decoders/ByteSource.h"

#include <cstddef>
#include <cstdint>

namespace dunzip {

class BitReader {
public:
    explicit BitReader(ByteSource& source) : source_(source) {}

    // Makes at least n (at most 57) bits available; false when the raw data ends first.
    bool Fill(int n) {
        FillUpTo(n);
        return count_ >= n;
    }
    // Buffers as many bits as it can, up to n, without failing at the end of the data.
    void FillUpTo(int n) {
        if (count_ < n)
            Refill(n);
    }
    // The next n bits (n <= 57); bits past the end of the data read as zero.
    uint64_t Peek(int n) const { return bits_ & ((uint64_t{1} << n) - 1); }
    // Consumes n buffered bits; the caller has checked Available().
    void Drop(int n) {
        bits_ >>= n;
        count_ -= n;
    }
    int Available() const { return count_; }
    // Reads n bits into value; false when the raw data ends first.
    bool Bits(int n, uint32_t& value) {
        if (!Fill(n))
            return false;
        value = static_cast<uint32_t>(Peek(n));
        Drop(n);
        return true;
    }
    // Drops the bits up to the next byte boundary.
    void AlignToByte() { Drop(count_ % 8); }
    // Whole bytes read from the source and not yet consumed.
    uint64_t Unused() const { return len_ - pos_ + static_cast<uint64_t>(count_ / 8); }
    // Hands back the buffered whole bytes and the rest of the raw data, byte by byte.
    bool Byte(uint8_t& value);

private:
    void Refill(int n);
    bool NextByte(uint8_t& value);

    ByteSource& source_;
    uint8_t buf_[16384];
    size_t pos_ = 0;
    size_t len_ = 0;
    bool ended_ = false;
    uint64_t bits_ = 0;
    int count_ = 0;
};

} // namespace dunzip
