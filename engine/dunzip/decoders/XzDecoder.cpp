// SPDX-License-Identifier: MIT
// Method 95, xz: an .xz stream through liblzma.
#include "decoders/XzDecoder.h"

namespace dunzip {

bool XzDecoder::Start() {
    if (lzma_stream_decoder(&stream_, kMemoryLimit, LZMA_CONCATENATED) == LZMA_OK)
        return true;
    error_ = code::BadStructure;
    return false;
}

} // namespace dunzip
