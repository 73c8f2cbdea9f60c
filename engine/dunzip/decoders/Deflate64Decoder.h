// SPDX-License-Identifier: MIT
// Method 9, deflate64: deflate with a 64K window, 16-bit lengths and two more distance codes.
#pragma once

#include "decoders/BitReader.h"
#include "decoders/Decoder.h"
#include "decoders/HuffmanTable.h"
#include "decoders/SlidingWindow.h"

namespace dunzip {

class Deflate64Decoder : public Decoder {
public:
    Deflate64Decoder(const DecodeParams& params, ByteSource& raw);
    int64_t Read(uint8_t* out, size_t cap) override;
    uint64_t Unused() const override { return bits_.Unused(); }

private:
    enum class State { Header, Stored, Codes, Done };

    bool BlockHeader();
    bool StoredHeader();
    bool DynamicTables();
    bool ReadCodeLengths(int count, uint8_t* lengths);
    void FixedTables();
    bool StoredByte(uint8_t* out, size_t& n);
    // Decodes one symbol: a literal (written to out), a match (pending) or the end of the block.
    bool Symbol(uint8_t* out, size_t& n);
    bool Match(uint32_t symbol);
    bool Take(HuffmanTable::Result result);
    bool Fail(uint16_t code);

    BitReader bits_;
    SlidingWindow window_{65536};
    uint64_t size_;
    State state_ = State::Header;
    bool last_ = false;
    uint32_t storedLeft_ = 0;
    HuffmanTable litLen_;
    HuffmanTable distance_;
};

} // namespace dunzip
