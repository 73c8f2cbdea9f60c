// SPDX-License-Identifier: MIT
// Method 93, zstd: one or more zstd frames through libzstd's streaming decoder.
#include "decoders/ZstdDecoder.h"

namespace dunzip {

namespace {
// Windows beyond 2^27 bytes (128 MiB) are refused: memory stays bounded.
constexpr int kWindowLogMax = 27;
} // namespace

ZstdDecoder::ZstdDecoder(const DecodeParams& params, ByteSource& raw)
    : LibraryDecoder(params, raw), stream_(ZSTD_createDStream()) {
    if (stream_ == nullptr ||
        ZSTD_isError(ZSTD_DCtx_setParameter(stream_, ZSTD_d_windowLogMax, kWindowLogMax)))
        error_ = code::BadStructure;
}

ZstdDecoder::~ZstdDecoder() {
    ZSTD_freeDStream(stream_);
}

LibraryDecoder::Step ZstdDecoder::Decode(Buffers& io, bool inputEnded) {
    const bool drained = inputEnded && io.InLeft == 0;
    // All data read and the last frame complete: the entry is done. A frame may follow another.
    if (drained && hint_ == 0)
        return Step::Ended;
    ZSTD_inBuffer in{io.In, io.InLeft, 0};
    ZSTD_outBuffer out{io.Out, io.OutLeft, 0};
    const size_t ret = ZSTD_decompressStream(stream_, &out, &in);
    io.In += in.pos;
    io.InLeft -= in.pos;
    io.Out += out.pos;
    io.OutLeft -= out.pos;
    if (ZSTD_isError(ret))
        return Step::Malformed;
    hint_ = ret;
    // Without input the decoder can only flush what it holds; no progress means it wants more.
    return drained && ret != 0 && out.pos == 0 ? Step::Starved : Step::Going;
}

} // namespace dunzip
