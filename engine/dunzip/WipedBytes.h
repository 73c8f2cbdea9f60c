// SPDX-License-Identifier: MIT
// A buffer for keys and other secrets: its bytes are overwritten before its memory is given back.
#pragma once

#include <openssl/crypto.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace dunzip {

class WipedBytes {
public:
    WipedBytes() = default;
    explicit WipedBytes(size_t size) : bytes_(size) {}
    ~WipedBytes() { Wipe(); }
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;
    WipedBytes(WipedBytes&& other) noexcept : bytes_(std::move(other.bytes_)) {}
    WipedBytes& operator=(WipedBytes&& other) noexcept {
        Wipe();
        bytes_ = std::move(other.bytes_);
        return *this;
    }

    uint8_t* Data() { return bytes_.data(); }
    const uint8_t* Data() const { return bytes_.data(); }
    size_t Size() const { return bytes_.size(); }
    bool Empty() const { return bytes_.empty(); }
    // Keeps the first size bytes and wipes the others. The buffer never grows, so no copy of a
    // secret is left behind in memory given back.
    void Shrink(size_t size) {
        if (size >= bytes_.size())
            return;
        OPENSSL_cleanse(bytes_.data() + size, bytes_.size() - size);
        bytes_.resize(size);
    }
    void Wipe() {
        if (!bytes_.empty())
            OPENSSL_cleanse(bytes_.data(), bytes_.size());
        bytes_.clear();
    }

private:
    std::vector<uint8_t> bytes_;
};

} // namespace dunzip
