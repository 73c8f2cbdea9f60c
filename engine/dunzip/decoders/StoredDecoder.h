// SPDX-License-Identifier: MIT
// Method 0, stored: passes the raw data through, never more than the entry's size.
#pragma once

#include "decoders/Decoder.h"

namespace dunzip {

class StoredDecoder : public Decoder {
public:
    StoredDecoder(const DecodeParams& params, ByteSource& raw) : params_(params), raw_(raw) {}
    int64_t Read(uint8_t* out, size_t cap) override;

private:
    DecodeParams params_;
    ByteSource& raw_;
    uint64_t done_ = 0;
};

} // namespace dunzip
