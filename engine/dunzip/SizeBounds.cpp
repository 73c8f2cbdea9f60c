// SPDX-License-Identifier: MIT
// Tells whether an entry's stated sizes can be true of the archive that holds it.
#include "SizeBounds.h"

namespace dunzip {

uint64_t SizeBounds::MostOutput(uint16_t method, uint64_t raw) {
    // Deflate's best case is two bits for a 258-byte match; deflate64 spends 18 bits on a match
    // of at most 65538. A little slack covers the block headers' rounding.
    constexpr uint64_t kDeflateRatio = 1032, kDeflate64Ratio = 29128, kSlack = 1024;
    switch (method) {
    case 0:
        return raw;
    case 8:
        return raw > (UINT64_MAX - kSlack) / kDeflateRatio ? UINT64_MAX
                                                           : raw * kDeflateRatio + kSlack;
    case 9:
        return raw > (UINT64_MAX - kSlack) / kDeflate64Ratio ? UINT64_MAX
                                                             : raw * kDeflate64Ratio + kSlack;
    default:
        return UINT64_MAX;
    }
}

bool SizeBounds::Possible(const CdEntry& cd, uint64_t overhead, uint64_t dataEnd) {
    constexpr uint64_t kLocalHeaderSize = 30;
    if (cd.LocalOffset > dataEnd || dataEnd - cd.LocalOffset < kLocalHeaderSize ||
        dataEnd - cd.LocalOffset - kLocalHeaderSize < cd.CompressedSize ||
        cd.CompressedSize < overhead)
        return false;
    const uint64_t raw = cd.CompressedSize - overhead;
    if (cd.Method == 0)
        return cd.UncompressedSize == raw;
    return cd.UncompressedSize <= MostOutput(cd.Method, raw);
}

} // namespace dunzip
