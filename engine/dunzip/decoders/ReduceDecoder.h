// SPDX-License-Identifier: MIT
// Methods 2 to 5, reduce: follower sets of the previous byte, then runs and copies behind DLE.
#pragma once

#include "decoders/BitReader.h"
#include "decoders/Decoder.h"
#include "decoders/SlidingWindow.h"

#include <array>

namespace dunzip {

class ReduceDecoder : public Decoder {
public:
    ReduceDecoder(const DecodeParams& params, ByteSource& raw);
    int64_t Read(uint8_t* out, size_t cap) override;
    uint64_t Unused() const override { return bits_.Unused(); }

private:
    bool ReadFollowerSets();
    bool NextByte(uint8_t& byte);
    // Feeds one decoded byte to the DLE state machine; may emit a literal or start a copy.
    void Step(uint8_t byte, uint8_t* out, size_t& n);
    bool Run(uint8_t* out, size_t& n, size_t cap);

    // The longest copy: a length of 127 (factor 1) plus an extra byte's 255, plus 3.
    static constexpr size_t kLongestCopy = 127 + 255 + 3;

    BitReader bits_;
    SlidingWindow window_{4096};
    uint64_t left_;
    int factor_;
    bool started_ = false;
    uint8_t last_ = 0;
    int state_ = 0;
    uint32_t length_ = 0;
    uint32_t code_ = 0;
    std::array<std::array<uint8_t, 32>, 256> followers_{};
    std::array<uint8_t, 256> count_{};
    std::array<uint8_t, 256> indexBits_{}; // bits of an index into each set
};

} // namespace dunzip
