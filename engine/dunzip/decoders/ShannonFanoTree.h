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

    // Reads the tree of count values (256 or 64) from its packed form in the stream.
    Result Load(BitReader& bits, int count);
    // Builds the decoding table from bit lengths of 1 to 16; false when they do not form a code.
    bool Build(const std::vector<uint8_t>& lengths);
    // Decodes one value.
    Result Decode(BitReader& bits, uint32_t& value) const;

private:
    // Per index of maxBits_ stream bits: value << 5 | code length; 0 where no code fits.
    std::vector<uint32_t> table_;
    int maxBits_ = 0;
};

} // namespace dunzip
