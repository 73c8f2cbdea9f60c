// SPDX-License-Identifier: MIT
// A canonical Huffman code of the deflate family.
#include "decoders/HuffmanTable.h"

namespace dunzip {

bool HuffmanTable::Build(const uint8_t* lengths, int count) {
    int perLength[16] = {};
    maxBits_ = 0;
    for (int i = 0; i < count; ++i) {
        if (lengths[i] > 15)
            return false;
        ++perLength[lengths[i]];
        if (lengths[i] > maxBits_)
            maxBits_ = lengths[i];
    }
    perLength[0] = 0;
    int spare = 1;
    uint32_t next[16] = {};
    uint32_t code = 0;
    for (int len = 1; len <= 15; ++len) {
        spare = spare * 2 - perLength[len];
        if (spare < 0)
            return false;
        code = (code + perLength[len - 1]) << 1;
        next[len] = code;
    }
    if (maxBits_ == 0)
        maxBits_ = 1; // no codes at all: every lookup is malformed
    table_.assign(size_t{1} << maxBits_, 0);
    for (int sym = 0; sym < count; ++sym) {
        const int len = lengths[sym];
        if (len == 0)
            continue;
        uint32_t c = next[len]++;
        uint32_t reversed = 0;
        for (int i = 0; i < len; ++i) {
            reversed = (reversed << 1) | (c & 1);
            c >>= 1;
        }
        for (uint32_t idx = reversed; idx < table_.size(); idx += 1u << len)
            table_[idx] = static_cast<uint32_t>(sym) << 4 | static_cast<uint32_t>(len);
    }
    return true;
}

HuffmanTable::Result HuffmanTable::Decode(BitReader& bits, uint32_t& symbol) const {
    if (bits.Available() < maxBits_)
        bits.FillUpTo(maxBits_);
    const uint32_t entry = table_[bits.Peek(maxBits_)];
    const int len = static_cast<int>(entry & 15);
    if (len == 0)
        return bits.Available() < maxBits_ ? Result::Ended : Result::Malformed;
    if (len > bits.Available())
        return Result::Ended;
    bits.Drop(len);
    symbol = entry >> 4;
    return Result::Ok;
}

} // namespace dunzip
