// SPDX-License-Identifier: MIT
// The fuzzers' view of their input: a ByteSource over it and a small header of decoding parameters.
#pragma once

#include "decoders/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace dunzip::fuzz {

// Hands the data out in uneven chunks, so that the decoders' refilling is exercised too.
class FuzzInput : public ByteSource {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    int64_t Read(uint8_t* buf, size_t cap) override {
        const size_t n = std::min({cap, size_ - pos_, size_t{1} + (pos_ * 7919) % 3001});
        std::memcpy(buf, data_ + pos_, n);
        pos_ += n;
        return static_cast<int64_t>(n);
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

} // namespace dunzip::fuzz
