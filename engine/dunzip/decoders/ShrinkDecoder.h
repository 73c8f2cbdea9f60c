// SPDX-License-Identifier: MIT
// Method 1, shrink: LZW with codes of 9 to 13 bits and partial clearing of the table.
#pragma once

#include "decoders/BitReader.h"
#include "decoders/Decoder.h"

#include <array>

namespace dunzip {

class ShrinkDecoder : public Decoder {
public:
    ShrinkDecoder(const DecodeParams& params, ByteSource& raw);
    int64_t Read(uint8_t* out, size_t cap) override;
    uint64_t Unused() const override { return bits_.Unused(); }

private:
    static constexpr int kCodes = 8192;
    static constexpr int kFirstFree = 257;

    bool NextString();
    bool Control();
    void PartialClear();
    void FindFree();
    bool Expand(int code);

    BitReader bits_;
    uint64_t left_;
    int codeSize_ = 9;
    int prev_ = -1;
    int nextFree_ = kFirstFree;
    std::array<int16_t, kCodes> prefix_{};
    std::array<uint8_t, kCodes> suffix_{};
    // The string of the latest code, built backwards; [start_, kCodes) is still to be written.
    std::array<uint8_t, kCodes> string_{};
    int start_ = kCodes;
};

} // namespace dunzip
