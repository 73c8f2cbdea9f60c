// SPDX-License-Identifier: MIT
// Method 6, implode: a 4K or 8K sliding dictionary with two or three Shannon-Fano trees.
#include "decoders/ImplodeDecoder.h"

#include <algorithm>

namespace dunzip {

ImplodeDecoder::ImplodeDecoder(const DecodeParams& params, ByteSource& raw)
    : bits_(raw), left_(params.UncompressedSize), bigDictionary_((params.Flags & 2) != 0),
      literalTree_((params.Flags & 4) != 0) {}

int64_t ImplodeDecoder::Fail() {
    if (error_ == code::Ok)
        error_ = code::UnexpectedEnd;
    return -1;
}

bool ImplodeDecoder::Take(ShannonFanoTree::Result result) {
    if (result == ShannonFanoTree::Result::Ok)
        return true;
    error_ = result == ShannonFanoTree::Result::Ended ? code::UnexpectedEnd : code::BadStructure;
    return false;
}

bool ImplodeDecoder::LoadTrees() {
    if (literalTree_ && !Take(literals_.Load(bits_, 256)))
        return false;
    return Take(lengths_.Load(bits_, 64)) && Take(distances_.Load(bits_, 64));
}

bool ImplodeDecoder::Match(uint8_t* out, size_t& n, size_t cap) {
    const int lowBits = bigDictionary_ ? 7 : 6;
    uint32_t low = 0;
    if (!bits_.Bits(lowBits, low)) {
        error_ = code::UnexpectedEnd;
        return false;
    }
    uint32_t high = 0;
    uint32_t length = 0;
    if (!Take(distances_.Decode(bits_, high)) || !Take(lengths_.Decode(bits_, length)))
        return false;
    if (length == 63) {
        uint32_t more = 0;
        if (!bits_.Bits(8, more)) {
            error_ = code::UnexpectedEnd;
            return false;
        }
        length += more;
    }
    length += literalTree_ ? 3 : 2;
    const uint32_t distance = ((high << lowBits) | low) + 1;
    if (length <= cap - n) {
        window_.Copy(out + n, distance, length);
        n += length;
    } else {
        window_.StartCopy(distance, length);
    }
    return true;
}

bool ImplodeDecoder::Step(uint8_t* out, size_t& n, size_t cap) {
    uint32_t isLiteral = 0;
    if (!bits_.Bits(1, isLiteral)) {
        error_ = code::UnexpectedEnd;
        return false;
    }
    if (isLiteral == 0)
        return Match(out, n, cap);
    uint32_t byte = 0;
    if (literalTree_) {
        if (!Take(literals_.Decode(bits_, byte)))
            return false;
    } else if (!bits_.Bits(8, byte)) {
        error_ = code::UnexpectedEnd;
        return false;
    }
    window_.Push(static_cast<uint8_t>(byte));
    out[n++] = static_cast<uint8_t>(byte);
    return true;
}

namespace {

// One tree's code from the held bits: false when none fits, which with the longest code's bits
// at hand is malformed data.
[[gnu::always_inline]] inline bool Code(const ShannonFanoTree& tree, BitReader::Hold& hold,
                                        uint32_t& value) {
    const uint32_t entry = tree.Entry(hold.Bits);
    const int len = ShannonFanoTree::LengthOf(entry);
    hold.Bits >>= len;
    hold.Count -= len;
    value = ShannonFanoTree::ValueOf(entry);
    return len != 0;
}

} // namespace

// Step's work for as long as every symbol's bits come from the buffer at once and out has room
// for the longest match; false on malformed data.
bool ImplodeDecoder::Run(uint8_t* out, size_t& n, size_t cap) {
    const int lowBits = bigDictionary_ ? 7 : 6;
    const uint32_t minLength = literalTree_ ? 3 : 2;
    BitReader::Hold hold = bits_.Lend();
    bool ok = true;
    while (ok && cap - n >= kLongestMatch && (hold.Count >= kSymbolBits || bits_.TopUp(hold))) {
        const bool literal = (hold.Bits & 1) != 0;
        hold.Bits >>= 1;
        hold.Count -= 1;
        uint32_t value = 0;
        if (literal) {
            if (literalTree_) {
                ok = Code(literals_, hold, value);
            } else {
                value = static_cast<uint32_t>(hold.Bits & 0xFF);
                hold.Bits >>= 8;
                hold.Count -= 8;
            }
            window_.Push(static_cast<uint8_t>(value));
            out[n++] = static_cast<uint8_t>(value);
            continue;
        }
        const uint32_t low = static_cast<uint32_t>(hold.Bits & ((1u << lowBits) - 1));
        hold.Bits >>= lowBits;
        hold.Count -= lowBits;
        uint32_t high = 0;
        ok = Code(distances_, hold, high) && Code(lengths_, hold, value);
        if (value == 63) {
            value += static_cast<uint32_t>(hold.Bits & 0xFF);
            hold.Bits >>= 8;
            hold.Count -= 8;
        }
        if (ok) {
            window_.Copy(out + n, ((high << lowBits) | low) + 1, value + minLength);
            n += value + minLength;
        }
    }
    bits_.GiveBack(hold);
    if (!ok)
        error_ = code::BadStructure;
    return ok;
}

int64_t ImplodeDecoder::Read(uint8_t* out, size_t cap) {
    if (error_ != code::Ok)
        return -1;
    if (!started_) {
        if (left_ > 0 && !LoadTrees())
            return Fail();
        started_ = true;
    }
    cap = static_cast<size_t>(std::min<uint64_t>(cap, left_));
    size_t n = 0;
    while (n < cap) {
        if (window_.Pending() > 0)
            n += window_.Drain(out + n, cap - n);
        else if (!Run(out, n, cap) || (n < cap && !Step(out, n, cap)))
            return Fail();
    }
    left_ -= n;
    // The entry ends at its size, even inside a copy.
    if (left_ == 0)
        window_.DropPending();
    return static_cast<int64_t>(n);
}

} // namespace dunzip
