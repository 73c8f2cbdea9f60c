// SPDX-License-Identifier: MIT
// Method 93, zstd: one or more zstd frames through libzstd's streaming decoder.
#pragma once

#include "decoders/LibraryDecoder.h"

#include <zstd.h>

namespace dunzip {

class ZstdDecoder : public LibraryDecoder {
public:
    ZstdDecoder(const DecodeParams& params, ByteSource& raw);
    ~ZstdDecoder() override;

private:
    Step Decode(Buffers& io, bool inputEnded) override;

    ZSTD_DStream* stream_;
    // What the last call returned: 0 exactly when a frame has just been completed.
    size_t hint_ = 1;
};

} // namespace dunzip
