// SPDX-License-Identifier: MIT
// The CRC-32 of entry data (the ZIP and gzip polynomial), through ISA-L's folded form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <isa-l/crc.h>

namespace dunzip {

class Crc32 {
public:
    // The CRC of the bytes before, continued over len bytes at data; 0 to start.
    static uint32_t Update(uint32_t crc, const uint8_t* data, size_t len) {
        return crc32_gzip_refl(crc, data, len);
    }
};

} // namespace dunzip
