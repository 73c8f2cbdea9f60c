// SPDX-License-Identifier: MIT
// Method 0, stored: passes the raw data through, never more than the entry's size.
#include "decoders/StoredDecoder.h"

#include <algorithm>

namespace dunzip {

int64_t StoredDecoder::Read(uint8_t* out, size_t cap) {
    const uint64_t left = params_.UncompressedSize - done_;
    if (left == 0)
        return 0;
    const int64_t n = raw_.Read(out, static_cast<size_t>(std::min<uint64_t>(cap, left)));
    if (n <= 0)
        return Fail(code::UnexpectedEnd);
    done_ += static_cast<uint64_t>(n);
    return n;
}

} // namespace dunzip
