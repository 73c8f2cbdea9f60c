// SPDX-License-Identifier: MIT
// One Shannon-Fano tree of the implode method.
#include "decoders/ShannonFanoTree.h"

#include <algorithm>
#include <numeric>

namespace dunzip {

namespace {
uint32_t Reverse(uint32_t code, int bits) {
    uint32_t out = 0;
    for (int i = 0; i < bits; ++i) {
        out = (out << 1) | (code & 1);
        code >>= 1;
    }
    return out;
}
} // namespace

ShannonFanoTree::Result ShannonFanoTree::Load(BitReader& bits, int count) {
    uint32_t packed = 0;
    if (!bits.Bits(8, packed))
        return Result::Ended;
    std::vector<uint8_t> lengths;
    lengths.reserve(count);
    // Each byte gives a run: high nibble = run length - 1, low nibble = bit length - 1.
    for (uint32_t i = 0; i <= packed; ++i) {
        uint32_t byte = 0;
        if (!bits.Bits(8, byte))
            return Result::Ended;
        const size_t run = (byte >> 4) + 1;
        if (lengths.size() + run > static_cast<size_t>(count))
            return Result::Malformed;
        lengths.insert(lengths.end(), run, static_cast<uint8_t>((byte & 15) + 1));
    }
    if (lengths.size() != static_cast<size_t>(count))
        return Result::Malformed;
    return Build(lengths) ? Result::Ok : Result::Malformed;
}

bool ShannonFanoTree::Build(const std::vector<uint8_t>& lengths) {
    const int n = static_cast<int>(lengths.size());
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return lengths[a] < lengths[b]; });
    maxBits_ = *std::max_element(lengths.begin(), lengths.end());
    table_.assign(size_t{1} << maxBits_, 0);
    // Codes are handed out from the longest length up, as 16-bit left-aligned values; the stream
    // carries each code first bit first.
    uint32_t code = 0;
    uint32_t step = 0;
    int lastLength = 0;
    for (int i = n - 1; i >= 0; --i) {
        const int value = order[i];
        const int len = lengths[value];
        code += step;
        if (code > 0xFFFF)
            return false;
        if (len != lastLength) {
            lastLength = len;
            step = 1u << (16 - len);
        }
        const uint32_t bitsFirst = Reverse((code >> (16 - len)) & ((1u << len) - 1), len);
        for (uint32_t idx = bitsFirst; idx < table_.size(); idx += 1u << len) {
            if (table_[idx] != 0)
                return false; // two codes claim the same bits
            table_[idx] = static_cast<uint32_t>(value) << 5 | static_cast<uint32_t>(len);
        }
    }
    return true;
}

ShannonFanoTree::Result ShannonFanoTree::Decode(BitReader& bits, uint32_t& value) const {
    bits.FillUpTo(maxBits_);
    const uint32_t entry = table_[bits.Peek(maxBits_)];
    const int len = static_cast<int>(entry & 31);
    if (len == 0)
        return bits.Available() < maxBits_ ? Result::Ended : Result::Malformed;
    if (len > bits.Available())
        return Result::Ended;
    bits.Drop(len);
    value = entry >> 5;
    return Result::Ok;
}

} // namespace dunzip
