// SPDX-License-Identifier: MIT
// The one place that decides how an entry's data is decoded: by libzip or by which decoder of ours.
#pragma once

#include "decoders/ByteSource.h"
#include "decoders/Decoder.h"

#include <cstdint>
#include <memory>

namespace dunzip {

class DecoderFactory {
public:
    // True when libzip's own decoding of an entry is sound: stored data, unless the entry is AES
    // AE-2 (which carries no CRC for libzip to check). The entry is then read decoded from libzip
    // and no decoder is made.
    static bool LibzipDecodes(uint16_t method, bool ae2);
    // A decoder of raw data of params.Method reading from raw, which must outlive it; null when
    // there is none for the method (code::UnknownMethod). Covers stored, deflate and bzip2 too, for
    // the entries libzip must not decode.
    static std::unique_ptr<Decoder> Make(const DecodeParams& params, ByteSource& raw);
};

} // namespace dunzip
