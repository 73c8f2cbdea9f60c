// SPDX-License-Identifier: MIT
// Method 1, shrink: LZW with codes of 9 to 13 bits and partial clearing of the table.
#include "decoders/ShrinkDecoder.h"

#include <algorithm>
#include <cstring>

namespace dunzip {

namespace {
constexpr int16_t kUnused = -1;
constexpr int kMaxCodeSize = 13;
} // namespace

ShrinkDecoder::ShrinkDecoder(const DecodeParams& params, ByteSource& raw)
    : bits_(raw), left_(params.UncompressedSize) {
    prefix_.fill(kUnused);
    for (int c = 0; c < 256; ++c) {
        prefix_[c] = 0; // literals are always in use
        suffix_[c] = static_cast<uint8_t>(c);
    }
}

int64_t ShrinkDecoder::Read(uint8_t* out, size_t cap) {
    if (error_ != code::Ok)
        return -1;
    size_t n = 0;
    while (n < cap && left_ > 0) {
        if (start_ == kCodes && !NextString())
            return Fail(error_);
        const size_t take = std::min<size_t>({cap - n, size_t(kCodes - start_), left_});
        std::memcpy(out + n, string_.data() + start_, take);
        start_ += static_cast<int>(take);
        n += take;
        left_ -= take;
    }
    return static_cast<int64_t>(n);
}

// Decodes codes until one yields a string, which lands in string_.
bool ShrinkDecoder::NextString() {
    // Each control code consumes bits, so the loop ends with the data.
    for (;;) {
        uint32_t code = 0;
        if (!bits_.Bits(codeSize_, code)) {
            error_ = code::UnexpectedEnd;
            return false;
        }
        if (code == 256) {
            if (!Control())
                return false;
            continue;
        }
        return Expand(static_cast<int>(code));
    }
}

bool ShrinkDecoder::Control() {
    uint32_t what = 0;
    if (!bits_.Bits(codeSize_, what)) {
        error_ = code::UnexpectedEnd;
        return false;
    }
    if (what == 1 && codeSize_ < kMaxCodeSize) {
        ++codeSize_;
        return true;
    }
    if (what == 2) {
        PartialClear();
        return true;
    }
    error_ = code::BadStructure;
    return false;
}

// Frees every code that no other code uses as its prefix.
void ShrinkDecoder::PartialClear() {
    // keep[p + 1] = 1 for every prefix p in use (slot 0 stands for kUnused), so that the marking
    // runs without a branch.
    std::array<int16_t, kCodes + 1> keep{};
    for (int c = kFirstFree; c < kCodes; ++c)
        keep[prefix_[c] + 1] = 1;
    // Four codes at a time: a code not kept has all bits of its prefix set, which is kUnused.
    static_assert(kUnused == -1 && (kCodes - kFirstFree) % 4 == 3);
    int c = kFirstFree;
    for (; c + 4 <= kCodes; c += 4) {
        uint64_t prefixes = 0;
        uint64_t kept = 0;
        std::memcpy(&prefixes, &prefix_[c], sizeof prefixes);
        std::memcpy(&kept, &keep[c + 1], sizeof kept);
        prefixes |= (~kept & 0x0001000100010001u) * 0xFFFF;
        std::memcpy(&prefix_[c], &prefixes, sizeof prefixes);
    }
    for (; c < kCodes; ++c)
        if (keep[c + 1] == 0)
            prefix_[c] = kUnused;
    nextFree_ = kFirstFree;
    FindFree();
}

void ShrinkDecoder::FindFree() {
    while (nextFree_ < kCodes && prefix_[nextFree_] != kUnused)
        ++nextFree_;
}

// Writes the string of code into string_ and adds the previous string plus its first byte.
bool ShrinkDecoder::Expand(int code) {
    if (prev_ < 0) {
        if (code > 255) {
            error_ = code::BadStructure;
            return false;
        }
        string_[kCodes - 1] = static_cast<uint8_t>(code);
        start_ = kCodes - 1;
        prev_ = code;
        return true;
    }
    int pos = kCodes;
    int walk = code;
    if (prefix_[code] == kUnused) {
        // The code being defined right now: the previous string plus its own first byte.
        if (code != nextFree_) {
            error_ = code::BadStructure;
            return false;
        }
        --pos; // filled in below, once the first byte is known
        walk = prev_;
    }
    // A chain longer than the table (kCodes - 257 steps) means a cycle: malformed data.
    const int lowest = pos - (kCodes - 257);
    for (; walk > 255; --pos) {
        if (pos == lowest || prefix_[walk] == kUnused) {
            error_ = code::BadStructure;
            return false;
        }
        string_[pos - 1] = suffix_[walk];
        walk = prefix_[walk];
    }
    string_[--pos] = static_cast<uint8_t>(walk);
    const uint8_t first = string_[pos];
    if (prefix_[code] == kUnused)
        string_[kCodes - 1] = first;
    if (nextFree_ < kCodes) {
        prefix_[nextFree_] = static_cast<int16_t>(prev_);
        suffix_[nextFree_] = first;
        ++nextFree_;
        FindFree();
    }
    start_ = pos;
    prev_ = code;
    return true;
}

} // namespace dunzip
