// SPDX-License-Identifier: MIT
// Test support: a ByteSource over bytes in memory, handed out in chunks of a chosen size.
#pragma once

#include "decoders/ByteSource.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace dunzip::test {

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::vector<uint8_t> data, size_t chunk = 4096)
        : data_(std::move(data)), chunk_(chunk) {}

    int64_t Read(uint8_t* buf, size_t cap) override {
        const size_t n = std::min({cap, chunk_, data_.size() - pos_});
        if (n == 0)
            return 0; // an empty vector may have no storage at all
        std::memcpy(buf, data_.data() + pos_, n);
        pos_ += n;
        return static_cast<int64_t>(n);
    }

    // Bytes not handed out yet.
    size_t Left() const { return data_.size() - pos_; }

private:
    std::vector<uint8_t> data_;
    size_t chunk_;
    size_t pos_ = 0;
};

} // namespace dunzip::test
