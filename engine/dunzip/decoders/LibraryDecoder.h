// SPDX-License-Identifier: MIT
// The streaming loop shared by the decoders that run on a C library (zlib, libbz2, libzstd,
// liblzma): raw data fed in from the ByteSource, output pulled out, the stream's end checked.
#pragma once

#include "decoders/Decoder.h"

namespace dunzip {

class LibraryDecoder : public Decoder {
public:
    LibraryDecoder(const LibraryDecoder&) = delete;
    LibraryDecoder& operator=(const LibraryDecoder&) = delete;
    // Runs the library over the raw data until cap bytes came out or the stream ended. Output
    // beyond the entry's size, or a stream that ends short of it, is code::BadStructure; raw data
    // that ends before the stream does is code::UnexpectedEnd; whatever the library refuses is
    // code::BadStructure.
    int64_t Read(uint8_t* out, size_t cap) final;
    uint64_t Unused() const final { return inLeft_ + Held(); }

protected:
    // What one call of the library came to.
    enum class Step {
        Going,     // made progress or may make more
        Ended,     // the stream is complete
        Starved,   // cannot go on: the raw data has ended (code::UnexpectedEnd)
        Malformed, // the library refused the data (code::BadStructure)
    };
    // The buffers of one call: the library advances In and Out past what it consumed and produced.
    struct Buffers {
        const uint8_t* In;
        size_t InLeft;
        uint8_t* Out;
        size_t OutLeft;
    };

    LibraryDecoder(const DecodeParams& params, ByteSource& raw);
    // Runs before the first output and may Queue input; on failure it sets error_ and returns
    // false. The default has nothing to do.
    virtual bool Start() { return true; }
    // Calls the library once. inputEnded: the raw data has ended, io.InLeft bytes are all that is
    // left. Must not answer Going forever without progress once inputEnded.
    virtual Step Decode(Buffers& io, bool inputEnded) = 0;
    // Whole bytes of input the library took in but did not use; once the stream ended, these
    // follow it. The default holds none back.
    virtual uint64_t Held() const { return 0; }
    // Makes the first n bytes of data (n at most sizeof in_) the next input; for Start only.
    void Queue(const uint8_t* data, size_t n);

    ByteSource& raw_;
    const uint64_t size_;

private:
    bool Pump(Buffers& io);

    uint8_t in_[65536];
    const uint8_t* inNext_ = in_;
    size_t inLeft_ = 0;
    bool started_ = false;
    bool inputEnded_ = false;
    bool ended_ = false;
    uint64_t produced_ = 0;
};

} // namespace dunzip
