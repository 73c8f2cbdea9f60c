// SPDX-License-Identifier: MIT
// Least-significant-bit-first reader over raw entry data, shared by the legacy and deflate64
// decoders.
#pragma once

#include "decoders/ByteSource.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

    // The buffered bits, lent to a decoding loop that keeps them in locals (where its stores of
    // output bytes cannot be taken to change them) and gives them back before any other call.
    struct Hold {
        uint64_t Bits;
        int Count;
        size_t Pos;
    };
    Hold Lend() const { return {bits_, count_, pos_}; }
    void GiveBack(const Hold& hold) {
        bits_ = hold.Bits;
        count_ = hold.Count;
        pos_ = hold.Pos;
    }
    // Tops hold up to at least 56 bits, as Fill would; false (hold unchanged) when fewer than 8
    // bytes are left in the buffer, where only Fill itself goes on.
    bool TopUp(Hold& hold) const {
        if (len_ - hold.Pos < 8)
            return false;
        const int take = (63 - hold.Count) / 8;
        hold.Bits |= (Word(buf_ + hold.Pos) & ((uint64_t{1} << (8 * take)) - 1)) << hold.Count;
        hold.Pos += static_cast<size_t>(take);
        hold.Count += 8 * take;
        return true;
    }

private:
    // Eight bytes as a little-endian number.
    static uint64_t Word(const uint8_t* at) {
        uint64_t word = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&word, at, sizeof word);
        } else {
            for (int i = 0; i < 8; ++i)
                word |= uint64_t{at[i]} << (8 * i);
        }
        return word;
    }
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
