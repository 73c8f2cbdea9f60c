// SPDX-License-Identifier: MIT
// Method 14, LZMA: the ZIP framing (version, properties) around a raw LZMA stream, via liblzma.
#pragma once

#include "decoders/LiblzmaDecoder.h"

namespace dunzip {

class LzmaDecoder : public LiblzmaDecoder {
public:
    LzmaDecoder(const DecodeParams& params, ByteSource& raw)
        : LiblzmaDecoder(params, raw), endMarker_((params.Flags & 2) != 0) {}

private:
    bool Start() override;

    bool endMarker_;
};

} // namespace dunzip
