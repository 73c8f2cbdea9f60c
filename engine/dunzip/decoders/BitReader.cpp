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

void BitReader::Refill(int n) {
    // Fast path: up to 7 whole bytes straight from the buffer, as many as the store takes.
    if (len_ - pos_ >= 8) {
        const int take = (63 - count_) / 8;
        bits_ |= (Word(buf_ + pos_) & ((uint64_t{1} << (8 * take)) - 1)) << count_;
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

bool BitReader::Byte(uint8_t& value) {
    if (count_ >= 8) {
        value = static_cast<uint8_t>(bits_);
        Drop(8);
        return true;
    }
    return NextByte(value);
}

} // namespace dunzip
