// SPDX-License-Identifier: MIT
// Shows 16-bit values in place of a file's bytes at given positions, as read.
#pragma once

#include "CentralDirectory.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace dunzip {

class BytePatches {
public:
    // Shows patches (sorted by position) in data, the bytes from position from up to to.
    static void Apply(const std::vector<BytePatch>& patches, uint8_t* data, uint64_t from,
                      uint64_t to) {
        // A patch starting one byte before the range still reaches into it.
        const BytePatch first{from == 0 ? 0 : from - 1, 0};
        for (auto it = std::lower_bound(patches.begin(), patches.end(), first);
             it != patches.end() && it->first < to; ++it) {
            const auto& [at, value] = *it;
            for (uint64_t k = 0; k < 2; ++k) {
                if (at + k >= from && at + k < to)
                    data[at + k - from] = static_cast<uint8_t>(value >> (8 * k));
            }
        }
    }
};

} // namespace dunzip
