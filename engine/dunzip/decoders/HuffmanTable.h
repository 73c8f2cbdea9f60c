// SPDX-License-Identifier: MIT
// A canonical Huffman code of the deflate family, decoded by one table lookup.
#pragma once

#include "decoders/BitReader.h"

#include <cstdint>
#include <vector>

namespace dunzip {

class HuffmanTable {
public:
    enum class Result { Ok, Ended, Malformed };

    // Builds the code from bit lengths (0 = unused, at most 15). Over-subscribed lengths fail;
    // an incomplete code is accepted and its unused bit patterns decode as malformed.
    bool Build(const uint8_t* lengths, int count);
    Result Decode(BitReader& bits, uint32_t& symbol) const;

private:
    // Per index of maxBits_ stream bits: symbol << 4 | code length; 0 where no code fits.
    std::vector<uint32_t> table_;
    int maxBits_ = 0;
};

} // namespace dunzip
