// SPDX-License-Identifier: MIT
// Method 12, bzip2: through libbz2.
#pragma once

#include "decoders/LibraryDecoder.h"

#include <bzlib.h>

namespace dunzip {

class Bunzip2Decoder : public LibraryDecoder {
public:
    Bunzip2Decoder(const DecodeParams& params, ByteSource& raw);
    ~Bunzip2Decoder() override;

private:
    Step Decode(Buffers& io, bool inputEnded) override;

    bz_stream bz_{};
    bool ready_ = false;
};

} // namespace dunzip
