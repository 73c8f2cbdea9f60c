// SPDX-License-Identifier: MIT
// Where a decoder pulls the raw (decrypted, still compressed) entry data from.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dunzip {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to cap bytes into buf. Returns the count, 0 at the end of the raw data, or -1 on a
    // read failure.
    virtual int64_t Read(uint8_t* buf, size_t cap) = 0;
};

} // namespace dunzip
