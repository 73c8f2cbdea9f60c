// SPDX-License-Identifier: MIT
// liblzma's part of the streaming loop, shared by the LZMA and xz decoders.
#pragma once

#include "decoders/LibraryDecoder.h"

#include <lzma.h>

namespace dunzip {

class LiblzmaDecoder : public LibraryDecoder {
public:
    ~LiblzmaDecoder() override;

protected:
    LiblzmaDecoder(const DecodeParams& params, ByteSource& raw) : LibraryDecoder(params, raw) {}
    // Subclasses set up stream_ in Start, before the first output.
    Step Decode(Buffers& io, bool inputEnded) override;

    // Dictionaries beyond this are refused rather than allocated: memory stays bounded.
    static constexpr uint64_t kMemoryLimit = uint64_t{512} << 20;

    lzma_stream stream_ = LZMA_STREAM_INIT;
};

} // namespace dunzip
