// SPDX-License-Identifier: MIT
// Method 98, PPMd: ZIP's variant I revision 1 behind a two-byte header of order, memory, restore.
#pragma once

#include "decoders/Decoder.h"
#include "decoders/PpmdHeap.h"
#include "decoders/PpmdModel.h"
#include "decoders/PpmdRangeDecoder.h"

#include <memory>

namespace dunzip {

// The header is 16 bits little-endian: model order - 1 (bits 0-3, order 2..16), memory in MiB - 1
// (bits 4-11) and the restoration method when memory is full (bits 12-15: 0 restart, 1 cut off).
// The model's memory is exactly what the header states, at most 256 MiB, taken when the first byte
// is asked for (code::OutOfMemory when it cannot be had). The data must hold exactly
// UncompressedSize symbols, optionally followed by the encoder's end mark, and nothing more; an
// end mark before that size or data after it is code::BadStructure, data that ends too soon
// code::UnexpectedEnd.
class PpmdDecoder : public Decoder {
public:
    static constexpr uint32_t kMaxMemory = 256u << 20;

    PpmdDecoder(const DecodeParams& params, ByteSource& raw);
    int64_t Read(uint8_t* out, size_t cap) override;

private:
    bool Start();
    bool Finish();

    ByteSource& raw_;
    uint64_t left_;
    PpmdRangeDecoder rc_;
    PpmdHeap heap_;
    std::unique_ptr<PpmdModel> model_;
    bool finished_ = false;
};

} // namespace dunzip
