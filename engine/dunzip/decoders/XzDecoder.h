// SPDX-License-Identifier: MIT
// Method 95, xz: an .xz stream through liblzma.
#pragma once

#include "decoders/LiblzmaDecoder.h"

namespace dunzip {

class XzDecoder : public LiblzmaDecoder {
public:
    XzDecoder(const DecodeParams& params, ByteSource& raw) : LiblzmaDecoder(params, raw) {}

private:
    bool Start() override;
};

} // namespace dunzip
