// SPDX-License-Identifier: MIT
// One Shannon-Fano tree of the implode method: read from its packed bit lengths, decoded by table.
#pragma once

#include "decoders/BitReader.h"

#include <cstdint>
#include <vector>

namespace dunzip {

class ShannonFanoTree {
public:
    enum class Result { Ok, Ended, Malformed };

    // Reads the tree of count values (at most 256) from its packed form in the stream.
    Result Load(BitReader& bits, int count);
    // Builds the decoding table from count bit lengths of 1 to 16; false when they do not form a
    // code (two codes would share bits, or the code space runs out). A code that leaves bit
    // patterns unused is accepted: those patterns decode as malformed.
    bool Build(const uint8_t* lengths, int count);
    // Decodes one value.
    Result Decode(BitReader& bits, uint32_t& value) const {
        bits.FillUpTo(maxBits_);
        const uint32_t entry = Entry(bits.Peek(maxBits_));
        const int len = LengthOf(entry);
        if (len == 0)
            return bits.Available() < maxBits_ ? Result::Ended : Result::Malformed;
        if (len > bits.Available())
            return Result::Ended;
        bits.Drop(len);
        value = ValueOf(entry);
        return Result::Ok;
    }
    // The code that the next stream bits (first bit lowest; at least the longest code's length
    // of them) begin with, for loops that keep the bits themselves: its length and value below,
    // length 0 where no code fits.
    uint32_t Entry(uint64_t ahead) const {
        const uint32_t entry = table_[ahead & rootMask_];
        if ((entry & kLink) == 0)
            return entry;
        return table_[(entry >> 8) + ((ahead >> rootBits_) & ((1u << (entry & 31)) - 1))];
    }
    static int LengthOf(uint32_t entry) { return static_cast<int>(entry & 31); }
    static uint32_t ValueOf(uint32_t entry) { return entry >> 8; }

private:
    // Codes up to this long decode with one look-up; longer ones follow a link to a second table.
    static constexpr int kRootBits = 10;
    // Marks a root entry that holds a second table's offset (<< 8) and index bits (low 5 bits).
    static constexpr uint32_t kLink = 0x40;

    void Place(uint32_t value, int len, uint32_t bitsFirst);

    // The root table (indexed by the next rootBits_ stream bits), then the second tables. A leaf
    // holds value << 8 | code length; 0 where no code fits.
    std::vector<uint32_t> table_;
    int maxBits_ = 0;
    int rootBits_ = 0;
    uint32_t rootMask_ = 0;
};

} // namespace dunzip
