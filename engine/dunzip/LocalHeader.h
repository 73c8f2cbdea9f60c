// SPDX-License-Identifier: MIT
// An entry's local header, read to see that it tells the same as the entry's central record.
#pragma once

#include "ArchiveInput.h"
#include "CentralDirectory.h"

namespace dunzip {

class LocalHeader {
public:
    enum class Verdict {
        Agrees,     // every field that both records carry is the same
        Unreadable, // no local header there: reading the entry's data tells what is wrong
        Differs,    // name, method, CRC or a size disagrees
    };

    // Reads the local header of cd (whose decoded name is name) from in and compares it with the
    // central record. Sizes and CRC are compared unless a data descriptor holds them; nothing is
    // compared when the central directory is encrypted, since the local header then hides its
    // values. Names are compared where both are ASCII, decoded by the rules of the same host.
    static Verdict Check(const ArchiveInput& in, const CdEntry& cd, const char* name);

private:
    static bool SizesAgree(const uint8_t* h, const uint8_t* extra, size_t extraLen,
                           const CdEntry& cd);
    static bool NameAgrees(const uint8_t* h, const uint8_t* stored, const CdEntry& cd,
                           const char* name);
};

} // namespace dunzip
