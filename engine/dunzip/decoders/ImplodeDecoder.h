// SPDX-License-Identifier: MIT
// Method 6, implode: a 4K or 8K sliding dictionary with two or three Shannon-Fano trees.
#pragma once

#include "decoders/BitReader.h"
#include "decoders/Decoder.h"
#include "decoders/ShannonFanoTree.h"
#include "decoders/SlidingWindow.h"

namespace dunzip {

class ImplodeDecoder : public Decoder {
public:
    ImplodeDecoder(const DecodeParams& params, ByteSource& raw);
    int64_t Read(uint8_t* out, size_t cap) override;
    uint64_t Unused() const override { return bits_.Unused(); }

private:
    bool LoadTrees();
    // Decodes one literal or one match into out[n, cap), advancing n; a match that does not fit
    // is left pending in the window.
    bool Step(uint8_t* out, size_t& n, size_t cap);
    bool Match(uint8_t* out, size_t& n, size_t cap);
    static constexpr size_t kLongestMatch = 63 + 255 + 3;
    // The most bits one symbol takes: flag, low distance bits, two codes, extra length.
    static constexpr int kSymbolBits = 1 + 7 + 16 + 16 + 8;
    bool Run(uint8_t* out, size_t& n, size_t cap);
    bool Take(ShannonFanoTree::Result result);
    int64_t Fail();

    BitReader bits_;
    SlidingWindow window_{8192};
    uint64_t left_;
    bool bigDictionary_;
    bool literalTree_;
    bool started_ = false;
    ShannonFanoTree literals_;
    ShannonFanoTree lengths_;
    ShannonFanoTree distances_;
};

} // namespace dunzip
