// SPDX-License-Identifier: MIT
// liblzma's part of the streaming loop, shared by the LZMA and xz decoders.
#include "decoders/LiblzmaDecoder.h"

namespace dunzip {

LiblzmaDecoder::~LiblzmaDecoder() {
    lzma_end(&stream_);
}

LibraryDecoder::Step LiblzmaDecoder::Decode(Buffers& io, bool inputEnded) {
    stream_.next_in = io.In;
    stream_.avail_in = io.InLeft;
    stream_.next_out = io.Out;
    stream_.avail_out = io.OutLeft;
    const lzma_ret ret = lzma_code(&stream_, inputEnded ? LZMA_FINISH : LZMA_RUN);
    io.In = stream_.next_in;
    io.InLeft = stream_.avail_in;
    io.Out = stream_.next_out;
    io.OutLeft = stream_.avail_out;
    if (ret == LZMA_STREAM_END)
        return Step::Ended;
    // liblzma reports a second call without progress so: after the raw data ended, a cut stream.
    if (ret == LZMA_BUF_ERROR && inputEnded)
        return Step::Starved;
    return ret == LZMA_OK ? Step::Going : Step::Malformed;
}

} // namespace dunzip
