// SPDX-License-Identifier: MIT
// Method 9, deflate64: deflate with a 64K window, 16-bit lengths and two more distance codes.
#include "decoders/Deflate64Decoder.h"

namespace dunzip {

namespace {
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                      67, 83, 99, 115, 131, 163, 195, 227, 3};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
constexpr uint32_t kDistanceBase[32] = {1,    2,    3,    4,     5,     7,     9,     13,
                                        17,   25,   33,   49,    65,    97,    129,   193,
                                        257,  385,  513,  769,   1025,  1537,  2049,  3073,
                                        4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr uint8_t kDistanceExtra[32] = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                        7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                          11, 4,  12, 3, 13, 2, 14, 1, 15};
} // namespace

Deflate64Decoder::Deflate64Decoder(const DecodeParams& params, ByteSource& raw)
    : bits_(raw), size_(params.UncompressedSize) {}

bool Deflate64Decoder::Fail(uint16_t code) {
    error_ = code;
    return false;
}

bool Deflate64Decoder::Take(HuffmanTable::Result result) {
    if (result == HuffmanTable::Result::Ok)
        return true;
    return Fail(result == HuffmanTable::Result::Ended ? code::UnexpectedEnd : code::BadStructure);
}

bool Deflate64Decoder::BlockHeader() {
    if (last_) {
        state_ = State::Done;
        return true;
    }
    uint32_t header = 0;
    if (!bits_.Bits(3, header))
        return Fail(code::UnexpectedEnd);
    last_ = (header & 1) != 0;
    switch (header >> 1) {
    case 0:
        return StoredHeader();
    case 1:
        FixedTables();
        state_ = State::Codes;
        return true;
    case 2:
        state_ = State::Codes;
        return DynamicTables();
    default:
        return Fail(code::BadStructure);
    }
}

bool Deflate64Decoder::StoredHeader() {
    bits_.AlignToByte();
    uint32_t len = 0;
    uint32_t notLen = 0;
    if (!bits_.Bits(16, len) || !bits_.Bits(16, notLen))
        return Fail(code::UnexpectedEnd);
    if ((len ^ 0xFFFF) != notLen)
        return Fail(code::BadStructure);
    storedLeft_ = len;
    state_ = State::Stored;
    return true;
}

void Deflate64Decoder::FixedTables() {
    uint8_t lengths[288];
    for (int i = 0; i < 288; ++i)
        lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    litLen_.Build(lengths, 288);
    uint8_t distances[32];
    for (uint8_t& d : distances)
        d = 5;
    distance_.Build(distances, 32);
}

bool Deflate64Decoder::ReadCodeLengths(int count, uint8_t* lengths) {
    uint8_t codeLengths[19] = {};
    uint32_t hclen = 0;
    if (!bits_.Bits(4, hclen))
        return Fail(code::UnexpectedEnd);
    for (uint32_t i = 0; i < hclen + 4; ++i) {
        uint32_t len = 0;
        if (!bits_.Bits(3, len))
            return Fail(code::UnexpectedEnd);
        codeLengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(len);
    }
    HuffmanTable lengthCode;
    if (!lengthCode.Build(codeLengths, 19))
        return Fail(code::BadStructure);
    for (int i = 0; i < count;) {
        uint32_t sym = 0;
        if (!Take(lengthCode.Decode(bits_, sym)))
            return false;
        if (sym < 16) {
            lengths[i++] = static_cast<uint8_t>(sym);
            continue;
        }
        uint32_t repeat = 0;
        uint8_t value = 0;
        const bool ok = sym == 16   ? bits_.Bits(2, repeat) && ((repeat += 3), true)
                        : sym == 17 ? bits_.Bits(3, repeat) && ((repeat += 3), true)
                                    : bits_.Bits(7, repeat) && ((repeat += 11), true);
        if (!ok)
            return Fail(code::UnexpectedEnd);
        if (sym == 16) {
            if (i == 0)
                return Fail(code::BadStructure);
            value = lengths[i - 1];
        }
        if (i + static_cast<int>(repeat) > count)
            return Fail(code::BadStructure);
        while (repeat-- > 0)
            lengths[i++] = value;
    }
    return true;
}

bool Deflate64Decoder::DynamicTables() {
    uint32_t hlit = 0;
    uint32_t hdist = 0;
    if (!bits_.Bits(5, hlit) || !bits_.Bits(5, hdist))
        return Fail(code::UnexpectedEnd);
    const int litCount = static_cast<int>(hlit) + 257;
    const int distCount = static_cast<int>(hdist) + 1;
    // Literal/length and distance lengths form one sequence: a repeat may cross between them.
    uint8_t lengths[288 + 32] = {};
    if (!ReadCodeLengths(litCount + distCount, lengths))
        return false;
    if (lengths[256] == 0)
        return Fail(code::BadStructure); // no end-of-block code
    if (!litLen_.Build(lengths, litCount) || !distance_.Build(lengths + litCount, distCount))
        return Fail(code::BadStructure);
    return true;
}

bool Deflate64Decoder::Match(uint32_t symbol) {
    const uint32_t index = symbol - 257;
    if (index >= 29)
        return Fail(code::BadStructure);
    uint32_t extra = 0;
    if (!bits_.Bits(kLengthExtra[index], extra))
        return Fail(code::UnexpectedEnd);
    const uint32_t length = kLengthBase[index] + extra;
    uint32_t code = 0;
    if (!Take(distance_.Decode(bits_, code)))
        return false;
    if (code >= 32)
        return Fail(code::BadStructure);
    if (!bits_.Bits(kDistanceExtra[code], extra))
        return Fail(code::UnexpectedEnd);
    const uint32_t distance = kDistanceBase[code] + extra;
    if (distance > window_.Total() || window_.Total() + length > size_)
        return Fail(code::BadStructure);
    window_.StartCopy(distance, length);
    return true;
}

bool Deflate64Decoder::Symbol(uint8_t* out, size_t& n) {
    uint32_t symbol = 0;
    if (!Take(litLen_.Decode(bits_, symbol)))
        return false;
    if (symbol < 256) {
        if (window_.Total() >= size_)
            return Fail(code::BadStructure);
        window_.Push(static_cast<uint8_t>(symbol));
        out[n++] = static_cast<uint8_t>(symbol);
        return true;
    }
    if (symbol == 256) {
        state_ = State::Header;
        return true;
    }
    return Match(symbol);
}

bool Deflate64Decoder::StoredByte(uint8_t* out, size_t& n) {
    if (storedLeft_ == 0) {
        state_ = State::Header;
        return true;
    }
    uint8_t byte = 0;
    if (!bits_.Byte(byte))
        return Fail(code::UnexpectedEnd);
    if (window_.Total() >= size_)
        return Fail(code::BadStructure);
    --storedLeft_;
    window_.Push(byte);
    out[n++] = byte;
    return true;
}

int64_t Deflate64Decoder::Read(uint8_t* out, size_t cap) {
    if (error_ != code::Ok)
        return -1;
    size_t n = 0;
    while (n < cap && state_ != State::Done) {
        bool ok = true;
        if (window_.Pending() > 0)
            n += window_.Drain(out + n, cap - n);
        else if (state_ == State::Header)
            ok = BlockHeader();
        else if (state_ == State::Stored)
            ok = StoredByte(out, n);
        else
            ok = Symbol(out, n);
        if (!ok)
            return -1;
    }
    // A stream that ends short of the entry's size contradicts its header.
    if (state_ == State::Done && window_.Pending() == 0 && window_.Total() != size_) {
        error_ = code::BadStructure;
        return -1;
    }
    return static_cast<int64_t>(n);
}

} // namespace dunzip
