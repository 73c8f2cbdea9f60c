// SPDX-License-Identifier: MIT
// An entry's local header: read where the central record says, checked against that record, and
// where the entry's data starts.
#pragma once

#include "ArchiveInput.h"
#include "CentralDirectory.h"

#include <cstdint>

namespace dunzip {

class LocalHeader {
public:
    // What in the local header disagrees with the central record; Signature: there is no local
    // header where the record says.
    enum class Mismatch { None, Signature, Name, Method, Flags, Sizes, Crc };

    // Reads the local header of entry cd, whose decoded name is name, from in and checks it.
    // Sizes and CRC are compared unless a data descriptor holds them; nothing is compared when
    // the central directory is encrypted, since the local header then hides its values. Names
    // are compared where both are ASCII (writers put other names in a local header as they
    // please), decoded by the rules of the same host. Returns code::Ok (Fault() then says
    // whether the header agrees), UnexpectedEnd when the archive ends inside it.
    uint16_t Read(const ArchiveInput& in, const CdEntry& cd, const char* name);
    Mismatch Fault() const { return fault_; }
    // Where the entry's data starts: after the header's name and extra field.
    uint64_t DataStart() const { return dataStart_; }
    // The DOS time of the local header: traditional encryption's check byte may come from it.
    uint16_t DosTime() const { return dosTime_; }

private:
    static constexpr size_t kSize = 30;
    static bool SameName(const uint8_t* stored, size_t len, const CdEntry& cd, const char* name);
    static Mismatch Compare(const uint8_t* h, const uint8_t* extra, size_t extraLen,
                            const CdEntry& cd);
    static bool SizesAgree(const uint8_t* h, const uint8_t* extra, size_t extraLen,
                           const CdEntry& cd);

    Mismatch fault_ = Mismatch::None;
    uint64_t dataStart_ = 0;
    uint16_t dosTime_ = 0;
};

} // namespace dunzip
