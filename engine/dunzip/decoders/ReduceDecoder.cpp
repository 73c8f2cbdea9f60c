// SPDX-License-Identifier: MIT
// Methods 2 to 5, reduce: follower sets of the previous byte, then runs and copies behind DLE.
#include "decoders/ReduceDecoder.h"

#include <algorithm>

namespace dunzip {

namespace {
// Expands reduced data in two layers: follower sets turn bits into bytes, and Step's state machine
// turns those bytes into literals and copies out of a 4096-byte window. Read loads the sets once,
// then loops: it drains a pending copy, lets Run do the bulk, and takes single bytes through
// NextByte and Step where Run stops. Both paths share last_ and state_, so a sequence behind DLE
// may span calls.
constexpr uint8_t kDle = 144;

// Bits of an index into a follower set of n bytes.
int IndexBits(int n) {
    // A set of one byte still takes a 1-bit index; from there the width rounds up, so 3 bytes take
    // 2 bits and 32 take 5.
    if (n <= 2)
        return n == 0 ? 0 : 1;
    int bits = 0;
    while ((1 << bits) < n)
        ++bits;
    return bits;
}
} // namespace

// Methods 2 to 5 become factors 1 to 4.
ReduceDecoder::ReduceDecoder(const DecodeParams& params, ByteSource& raw)
    : bits_(raw), left_(params.UncompressedSize), factor_(params.Method - 1) {}

bool ReduceDecoder::ReadFollowerSets() {
    for (int set = 255; set >= 0; --set) {
        uint32_t n = 0;
        if (!bits_.Bits(6, n))
            return false;
        // Six bits can say up to 63, but a row of followers_ holds 32.
        if (n > 32) {
            error_ = code::BadStructure;
            return false;
        }
        count_[set] = static_cast<uint8_t>(n);
        indexBits_[set] = static_cast<uint8_t>(IndexBits(static_cast<int>(n)));
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t byte = 0;
            if (!bits_.Bits(8, byte))
                return false;
            followers_[set][i] = static_cast<uint8_t>(byte);
        }
    }
    return true;
}

bool ReduceDecoder::NextByte(uint8_t& byte) {
    const int n = count_[last_];
    uint32_t value = 0;
    // An empty set has no flag bit before the byte.
    if (n == 0) {
        if (!bits_.Bits(8, value))
            return false;
    } else {
        uint32_t literal = 0;
        if (!bits_.Bits(1, literal))
            return false;
        if (literal != 0) {
            if (!bits_.Bits(8, value))
                return false;
        } else {
            uint32_t index = 0;
            if (!bits_.Bits(indexBits_[last_], index))
                return false;
            // A set of 3 has 2-bit indexes, so index 3 can be read but names no follower.
            if (index >= static_cast<uint32_t>(n)) {
                error_ = code::BadStructure;
                return false;
            }
            value = followers_[last_][index];
        }
    }
    byte = static_cast<uint8_t>(value);
    last_ = byte;
    return true;
}

void ReduceDecoder::Step(uint8_t byte, uint8_t* out, size_t& n) {
    // The low bits of the code byte that hold the length: 0x7F for factor 1, 0x0F for factor 4.
    const uint32_t lengthMask = 0x7Fu >> (factor_ - 1);
    switch (state_) {
    case 0:
        if (byte == kDle) {
            state_ = 1;
        } else {
            window_.Push(byte);
            out[n++] = byte;
        }
        break;
    case 1:
        if (byte == 0) {
            window_.Push(kDle);
            out[n++] = kDle;
            state_ = 0;
        } else {
            code_ = byte;
            length_ = byte & lengthMask;
            // A length with all its bits set goes on in an extra byte; a shorter one skips to the
            // distance.
            state_ = length_ == lengthMask ? 2 : 3;
        }
        break;
    case 2:
        length_ += byte;
        state_ = 3;
        break;
    default: {
        // With factor 2, code 0xC5 and byte 0x10 give distance 3 * 256 + 16 + 1 = 785 and length 5
        // + 3 = 8.
        const uint32_t distance = ((code_ >> (8 - factor_)) << 8) + byte + 1;
        window_.StartCopy(distance, length_ + 3);
        state_ = 0;
        break;
    }
    }
}

// NextByte and Step for as long as a byte's bits (at most 9) come from the buffer at once and out
// has room for the longest copy; false on malformed data.
bool ReduceDecoder::Run(uint8_t* out, size_t& n, size_t cap) {
    BitReader::Hold hold = bits_.Lend();
    uint8_t last = last_;
    bool ok = true;
    // Room for the longest copy means Drain below always finishes it, so none is pending at the
    // next Step.
    while (cap - n >= kLongestCopy && (hold.Count >= 9 || bits_.TopUp(hold))) {
        const uint32_t count = count_[last];
        // A byte of its own: where the set is empty, or behind a 1 bit.
        if (count == 0 || (hold.Bits & 1) != 0) {
            const int flag = count == 0 ? 0 : 1;
            last = static_cast<uint8_t>(hold.Bits >> flag);
            hold.Bits >>= 8 + flag;
            hold.Count -= 8 + flag;
        } else {
            const int bits = indexBits_[last];
            const uint32_t index = static_cast<uint32_t>(hold.Bits >> 1) & ((1u << bits) - 1);
            hold.Bits >>= 1 + bits;
            hold.Count -= 1 + bits;
            if (index >= count) {
                // Leaves by break, not return, so that the borrowed bits still go back to bits_.
                ok = false;
                break;
            }
            last = followers_[last][index];
        }
        Step(last, out, n);
        if (window_.Pending() > 0)
            n += window_.Drain(out + n, cap - n);
    }
    last_ = last;
    bits_.GiveBack(hold);
    if (!ok)
        error_ = code::BadStructure;
    return ok;
}

int64_t ReduceDecoder::Read(uint8_t* out, size_t cap) {
    if (error_ != code::Ok)
        return -1;
    if (!started_) {
        // An entry of size zero reads no sets.
        if (left_ > 0 && !ReadFollowerSets())
            return Fail(error_ != code::Ok ? error_ : code::UnexpectedEnd);
        started_ = true;
    }
    cap = static_cast<size_t>(std::min<uint64_t>(cap, left_));
    size_t n = 0;
    while (n < cap) {
        if (window_.Pending() > 0) {
            n += window_.Drain(out + n, cap - n);
            continue;
        }
        if (!Run(out, n, cap))
            return Fail(error_);
        // Run may fill out exactly; another byte must not be decoded then, as a literal would land
        // past cap.
        if (n == cap)
            break;
        uint8_t byte = 0;
        if (!NextByte(byte))
            return Fail(error_ != code::Ok ? error_ : code::UnexpectedEnd);
        Step(byte, out, n);
    }
    left_ -= n;
    // The entry ends at its size, even inside a copy.
    if (left_ == 0)
        window_.DropPending();
    return static_cast<int64_t>(n);
}

} // namespace dunzip
