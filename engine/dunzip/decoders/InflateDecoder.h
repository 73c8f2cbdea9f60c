// SPDX-License-Identifier: MIT
// Method 8, deflate: raw deflate through ISA-L's streaming inflate.
#pragma once

#include "decoders/LibraryDecoder.h"

#include <isa-l/igzip_lib.h>
#include <memory>

namespace dunzip {

class InflateDecoder : public LibraryDecoder {
public:
    InflateDecoder(const DecodeParams& params, ByteSource& raw);

private:
    Step Decode(Buffers& io, bool inputEnded) override;
    uint64_t Held() const override;

    // About 40 KB of tables and history: kept off the stack and out of the decoder's own block.
    std::unique_ptr<inflate_state> state_;
};

} // namespace dunzip
