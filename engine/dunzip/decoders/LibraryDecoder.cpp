// SPDX-License-Identifier: MIT
// The streaming loop shared by the decoders that run on a C library.
#include "decoders/LibraryDecoder.h"

#include <cstring>

namespace dunzip {

LibraryDecoder::LibraryDecoder(const DecodeParams& params, ByteSource& raw)
    : raw_(raw), size_(params.UncompressedSize) {}

void LibraryDecoder::Queue(const uint8_t* data, size_t n) {
    std::memcpy(in_, data, n);
    inNext_ = in_;
    inLeft_ = n;
}

// Fills io.Out until it is full or the stream ended; false once a failure is recorded.
bool LibraryDecoder::Pump(Buffers& io) {
    while (!ended_ && io.OutLeft > 0) {
        if (io.InLeft == 0 && !inputEnded_) {
            const int64_t got = raw_.Read(in_, sizeof in_);
            if (got <= 0) {
                inputEnded_ = true;
            } else {
                io.In = in_;
                io.InLeft = static_cast<size_t>(got);
            }
        }
        switch (Decode(io, inputEnded_)) {
        case Step::Going:
            break;
        case Step::Ended:
            ended_ = true;
            break;
        case Step::Starved:
            Fail(code::UnexpectedEnd);
            return false;
        case Step::Malformed:
            Fail(code::BadStructure);
            return false;
        }
    }
    return true;
}

int64_t LibraryDecoder::Read(uint8_t* out, size_t cap) {
    if (error_ != code::Ok)
        return -1;
    if (!started_) {
        if (!Start())
            return -1;
        started_ = true;
    }
    Buffers io{inNext_, inLeft_, out, cap};
    if (!Pump(io))
        return -1;
    inNext_ = io.In;
    inLeft_ = io.InLeft;
    const size_t n = cap - io.OutLeft;
    produced_ += n;
    if (produced_ > size_ || (ended_ && produced_ != size_))
        return Fail(code::BadStructure);
    return static_cast<int64_t>(n);
}

} // namespace dunzip
