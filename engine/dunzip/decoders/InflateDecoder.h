// SPDX-License-Identifier: MIT
// Method 8, deflate: raw deflate through zlib, for entries libzip must not decode itself (AE-2).
#pragma once

#include "decoders/LibraryDecoder.h"

#include <zlib.h>

namespace dunzip {

class InflateDecoder : public LibraryDecoder {
public:
    InflateDecoder(const DecodeParams& params, ByteSource& raw);
    ~InflateDecoder() override;

private:
    Step Decode(Buffers& io, bool inputEnded) override;

    z_stream zs_{};
    bool ready_ = false;
};

} // namespace dunzip
