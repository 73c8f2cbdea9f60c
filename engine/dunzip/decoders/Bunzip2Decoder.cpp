// SPDX-License-Identifier: MIT
// Method 12, bzip2: through libbz2.
#include "decoders/Bunzip2Decoder.h"

#include <algorithm>
#include <climits>

namespace dunzip {

Bunzip2Decoder::Bunzip2Decoder(const DecodeParams& params, ByteSource& raw)
    : LibraryDecoder(params, raw) {
    ready_ = BZ2_bzDecompressInit(&bz_, 0, 0) == BZ_OK;
    if (!ready_)
        error_ = code::OutOfMemory;
}

Bunzip2Decoder::~Bunzip2Decoder() {
    if (ready_)
        BZ2_bzDecompressEnd(&bz_);
}

LibraryDecoder::Step Bunzip2Decoder::Decode(Buffers& io, bool inputEnded) {
    // libbz2 counts in unsigned int; a larger buffer is simply used in part.
    const unsigned inRoom = static_cast<unsigned>(std::min<size_t>(io.InLeft, UINT_MAX));
    const unsigned outRoom = static_cast<unsigned>(std::min<size_t>(io.OutLeft, UINT_MAX));
    // libbz2 only reads through next_in.
    bz_.next_in = const_cast<char*>(reinterpret_cast<const char*>(io.In));
    bz_.avail_in = inRoom;
    bz_.next_out = reinterpret_cast<char*>(io.Out);
    bz_.avail_out = outRoom;
    const int rc = BZ2_bzDecompress(&bz_);
    const unsigned used = inRoom - bz_.avail_in;
    const unsigned made = outRoom - bz_.avail_out;
    io.In += used;
    io.InLeft -= used;
    io.Out += made;
    io.OutLeft -= made;
    if (rc == BZ_STREAM_END)
        return Step::Ended;
    if (rc != BZ_OK)
        return Step::Malformed;
    // libbz2 has no code for a stream cut short: it just stops making progress.
    return inputEnded && used == 0 && made == 0 ? Step::Starved : Step::Going;
}

} // namespace dunzip
