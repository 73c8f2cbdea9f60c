// SPDX-License-Identifier: MIT
// Test support: raw deflate through zlib on the engine's decoder loop, the reference the
// engine's own inflate is compared with.
#pragma once

#include "decoders/LibraryDecoder.h"

#include <algorithm>
#include <climits>
#include <string>
#include <zlib.h>

namespace dunzip::test {

class ZlibInflate : public LibraryDecoder {
public:
    ZlibInflate(const DecodeParams& params, ByteSource& raw) : LibraryDecoder(params, raw) {
        ready_ = inflateInit2(&zs_, -MAX_WBITS) == Z_OK;
        if (!ready_)
            error_ = code::OutOfMemory;
    }
    ~ZlibInflate() override {
        if (ready_)
            inflateEnd(&zs_);
    }
    // True once zlib refused one of a dynamic block's Huffman codes (over-subscribed or
    // incomplete).
    bool RefusedCode() const {
        const std::string msg = zs_.msg != nullptr ? zs_.msg : "";
        return msg == "invalid code lengths set" || msg == "invalid literal/lengths set" ||
               msg == "invalid distances set";
    }

private:
    Step Decode(Buffers& io, bool inputEnded) override {
        const uInt inRoom = static_cast<uInt>(std::min<size_t>(io.InLeft, UINT_MAX));
        const uInt outRoom = static_cast<uInt>(std::min<size_t>(io.OutLeft, UINT_MAX));
        zs_.next_in = const_cast<Bytef*>(io.In);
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
        if (rc == Z_BUF_ERROR)
            return inputEnded ? Step::Starved : Step::Going;
        return rc == Z_OK ? Step::Going : Step::Malformed;
    }

    z_stream zs_{};
    bool ready_ = false;
};

} // namespace dunzip::test
