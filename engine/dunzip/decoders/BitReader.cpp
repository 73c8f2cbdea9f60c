// SPDX-License-Identifier: MIT
// Least-significant-bit-first reader over raw entry data.
#include "decoders/BitReader.h"

namespace dunzip {

bool BitReader::NextByte(uint8_t& value) {
    if (pos_ == len_) {
        if (ended_)
            return false;
        const int64_t got = source_.Read(buf_, sizeof buf_);
        // A read failure ends the data just as its end does: the decoder reports code 2.
        if (got <= 0) {
            ended_ = true;
            return false;
        }
        pos_ = 0;
        len_ = static_cast<size_t>(got);
    }
    value = buf_[pos_++];
    return true;
}

bool BitReader::Fill(int n) {
    FillUpTo(n);
    return count_ >= n;
}

void BitReader::FillUpTo(int n) {
    if (count_ >= n)
        return;
    // Fast path: up to 7 whole bytes straight from the buffer, as many as the store takes.
    if (len_ - pos_ >= 8) {
        uint64_t word = 0;
        for (int i = 0; i < 8; ++i)
            word |= uint64_t{buf_[pos_ + i]} << (8 * i);
        const int take = (63 - count_) / 8;
        bits_ |= (word & ((uint64_t{1} << (8 * take)) - 1)) << count_;
        pos_ += static_cast<size_t>(take);
        count_ += 8 * take;
        if (count_ >= n)
            return;
    }
    while (count_ < n) {
        uint8_t byte = 0;
        if (!NextByte(byte))
            return;
        bits_ |= uint64_t{byte} << count_;
        count_ += 8;
    }
}

bool BitReader::Bits(int n, uint32_t& value) {
    if (!Fill(n))
        return false;
    value = static_cast<uint32_t>(Peek(n));
    Drop(n);
    return true;
}

bool BitReader::Byte(uint8_t& value) {
    if (count_ >= 8) {
        value = static_cast<uint8_t>(bits_);
        Drop(8);
        return true;
    }
    return NextByte(value);
}

} // namespace dunzip
