// SPDX-License-Identifier: MIT
// Tells whether an entry's stated sizes can be true of the archive that holds it.
#pragma once

#include "CentralDirectory.h"

#include <cstdint>

namespace dunzip {

class SizeBounds {
public:
    // False when the entry's data (a local header, then the compressed size) would run past
    // dataEnd, when stored data (less the encryption's overhead bytes) differs in size from the
    // entry, or when the entry claims more than its method can make of that much data.
    static bool Possible(const CdEntry& cd, uint64_t overhead, uint64_t dataEnd);

private:
    // The most output the method can make of raw bytes; UINT64_MAX when it has no useful bound.
    static uint64_t MostOutput(uint16_t method, uint64_t raw);
};

} // namespace dunzip
