// SPDX-License-Identifier: MIT
// The one place that decides which decoder an entry's data goes through.
#pragma once

#include "decoders/ByteSource.h"
#include "decoders/Decoder.h"

#include <cstdint>
#include <memory>

namespace dunzip {

class DecoderFactory {
public:
    // A decoder of raw data of params.Method reading from raw, which must outlive it; null when
    // there is none for the method (code::UnknownMethod).
    static std::unique_ptr<Decoder> Make(const DecodeParams& params, ByteSource& raw);
};

} // namespace dunzip
