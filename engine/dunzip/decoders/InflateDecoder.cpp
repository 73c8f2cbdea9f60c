// SPDX-License-Identifier: MIT
// Method 8, deflate: raw deflate through zlib, for entries libzip must not decode itself (AE-2).
#include "decoders/InflateDecoder.h"

#include <algorithm>
#include <climits>

namespace dunzip {

InflateDecoder::InflateDecoder(const DecodeParams& params, ByteSource& raw)
    : LibraryDecoder(params, raw) {
    ready_ = inflateInit2(&zs_, -MAX_WBITS) == Z_OK;
    if (!ready_)
        error_ = code::OutOfMemory;
}

InflateDecoder::~InflateDecoder() {
    if (ready_)
        inflateEnd(&zs_);
}

LibraryDecoder::Step InflateDecoder::Decode(Buffers& io, bool inputEnded) {
    // zlib counts in uInt; a larger buffer is simply used in part.
    const uInt inRoom = static_cast<uInt>(std::min<size_t>(io.InLeft, UINT_MAX));
    const uInt outRoom = static_cast<uInt>(std::min<size_t>(io.OutLeft, UINT_MAX));
    zs_.next_in = const_cast<Bytef*>(io.In); // zlib only reads through next_in
    zs_.avail_in = inRoom;
    zs_.next_out = io.Out;
    zs_.avail_out = outRoom;
    const int rc = inflate(&zs_, Z_NO_FLUSH);
    io.In += inRoom - zs_.avail_in;
    io.InLeft -= inRoom - zs_.avail_in;
    io.Out += outRoom - zs_.avail_out;
    io.OutLeft -= outRoom - zs_.avail_out;
    if (rc == Z_STREAM_END)
        return Step::Ended;
    // Z_BUF_ERROR is zlib's "no progress possible": fatal only once no more input will come.
    if (rc == Z_BUF_ERROR)
        return inputEnded ? Step::Starved : Step::Going;
    return rc == Z_OK ? Step::Going : Step::Malformed;
}

} // namespace dunzip
