// SPDX-License-Identifier: MIT
// One Shannon-Fano tree of the implode method.
#include "decoders/ShannonFanoTree.h"

#include <algorithm>

namespace dunzip {

namespace {
// The 16 bits of code in reverse order: a left-aligned code, first bit lowest.
uint32_t Reverse16(uint32_t code) {
    code = (code & 0x5555) << 1 | (code >> 1 & 0x5555);
    code = (code & 0x3333) << 2 | (code >> 2 & 0x3333);
    code = (code & 0x0F0F) << 4 | (code >> 4 & 0x0F0F);
    return (code & 0x00FF) << 8 | (code >> 8 & 0x00FF);
}
} // namespace

ShannonFanoTree::Result ShannonFanoTree::Load(BitReader& bits, int count) {
    uint32_t packed = 0;
    if (!bits.Bits(8, packed))
        return Result::Ended;
    uint8_t lengths[256];
    int have = 0;
    // Each byte gives a run: high nibble = run length - 1, low nibble = bit length - 1.
    for (uint32_t i = 0; i <= packed; ++i) {
        uint32_t byte = 0;
        if (!bits.Bits(8, byte))
            return Result::Ended;
        const int run = static_cast<int>(byte >> 4) + 1;
        if (have + run > count)
            return Result::Malformed;
        std::fill_n(lengths + have, run, static_cast<uint8_t>((byte & 15) + 1));
        have += run;
    }
    if (have != count)
        return Result::Malformed;
    return Build(lengths, count) ? Result::Ok : Result::Malformed;
}

bool ShannonFanoTree::Build(const uint8_t* lengths, int count) {
    if (count < 1 || count > 256)
        return false;
    // The values sorted by length, longest first and, within a length, the last value first: the
    // order in which codes are handed out.
    int start[18] = {};
    maxBits_ = 0;
    for (int i = 0; i < count; ++i) {
        if (lengths[i] < 1 || lengths[i] > 16)
            return false;
        ++start[17 - lengths[i]];
        maxBits_ = std::max<int>(maxBits_, lengths[i]);
    }
    for (int slot = 1; slot < 18; ++slot)
        start[slot] += start[slot - 1];
    uint8_t order[256];
    for (int value = count - 1; value >= 0; --value)
        order[start[16 - lengths[value]]++] = static_cast<uint8_t>(value);
    rootBits_ = std::min(maxBits_, kRootBits);
    rootMask_ = (1u << rootBits_) - 1;
    table_.assign(size_t{1} << rootBits_, 0);
    // Codes are 16-bit left-aligned values counting up from 0 in that order; the stream carries
    // each code first bit first. A length whose first code is not aligned to it would share bits
    // with longer codes.
    uint32_t code = 0;
    int lastLength = 0;
    for (int i = 0; i < count; ++i) {
        const int len = lengths[order[i]];
        if (len != lastLength && (code & ((1u << (16 - len)) - 1)) != 0)
            return false;
        if (code > 0xFFFF)
            return false;
        lastLength = len;
        Place(order[i], len, Reverse16(code) & ((1u << len) - 1));
        code += 1u << (16 - len);
    }
    return true;
}

// Writes the value into every slot its code leads to. The longest codes come first, so the first
// code under a root slot sizes the second table behind it.
void ShannonFanoTree::Place(uint32_t value, int len, uint32_t bitsFirst) {
    const uint32_t leaf = value << 8 | static_cast<uint32_t>(len);
    if (len <= rootBits_) {
        for (uint32_t idx = bitsFirst; idx <= rootMask_; idx += 1u << len)
            table_[idx] = leaf;
        return;
    }
    uint32_t link = table_[bitsFirst & rootMask_];
    if (link == 0) {
        const int sub = len - rootBits_;
        link = static_cast<uint32_t>(table_.size()) << 8 | kLink | static_cast<uint32_t>(sub);
        table_[bitsFirst & rootMask_] = link;
        table_.resize(table_.size() + (size_t{1} << sub), 0);
    }
    const uint32_t base = link >> 8;
    const uint32_t size = 1u << (link & 31);
    for (uint32_t idx = bitsFirst >> rootBits_; idx < size; idx += 1u << (len - rootBits_))
        table_[base + idx] = leaf;
}

} // namespace dunzip
