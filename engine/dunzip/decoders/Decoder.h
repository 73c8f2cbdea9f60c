// SPDX-License-Identifier: MIT
// The decoding interface: raw (decrypted, still compressed) entry data in, the entry's bytes out.
#pragma once

#include "EngineCodes.h"
#include "decoders/ByteSource.h"

#include <cstddef>
#include <cstdint>

namespace dunzip {

struct DecodeParams {
    uint16_t Method = 0;           // ZIP method number
    uint16_t Flags = 0;            // general purpose bit flags (implode reads bits 1 and 2)
    uint64_t CompressedSize = 0;   // size of the raw data
    uint64_t UncompressedSize = 0; // the size the entry must have
};

// A streaming decoder. Memory stays bounded whatever the entry's size.
class Decoder {
public:
    virtual ~Decoder() = default;
    // Writes up to cap bytes of output. Returns the count, 0 once the entry is complete, or -1 on
    // failure with the engine code in Error(): code::UnexpectedEnd when the raw data ended early,
    // code::BadStructure when it is malformed or would give more than UncompressedSize bytes.
    virtual int64_t Read(uint8_t* out, size_t cap) = 0;
    uint16_t Error() const { return error_; }
    // Whole bytes the decoder took from its source but did not use; once Read gave 0, data that
    // does not end where the decoder did.
    virtual uint64_t Unused() const { return 0; }

protected:
    // Records the code of a failure and gives Read's failure result.
    int64_t Fail(uint16_t code) {
        error_ = code;
        return -1;
    }

    uint16_t error_ = code::Ok;
};

} // namespace dunzip
