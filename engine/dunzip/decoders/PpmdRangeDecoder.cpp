// SPDX-License-Identifier: MIT
// The range decoder under PPMd: 32-bit, carry-less, with the range renormalised a byte at a time.
#include "decoders/PpmdRangeDecoder.h"

namespace dunzip {

namespace {
constexpr uint32_t kTop = 1u << 24, kBottom = 1u << 15;
} // namespace

bool PpmdRangeDecoder::Start() {
    for (int i = 0; i < 4; ++i)
        code_ = (code_ << 8) | NextByte();
    return !PastEnd() && !failed_;
}

void PpmdRangeDecoder::Decode(uint32_t start, uint32_t size) {
    start *= range_;
    low_ += start;
    code_ -= start;
    range_ *= size;
    // Shift a byte in while the top byte is settled, or, when the range has grown too small
    // without settling, cut it to what is left below the next boundary (no carry ever propagates).
    for (;;) {
        if ((low_ ^ (low_ + range_)) >= kTop) {
            if (range_ >= kBottom)
                break;
            range_ = (0 - low_) & (kBottom - 1);
        }
        code_ = (code_ << 8) | NextByte();
        range_ <<= 8;
        low_ <<= 8;
    }
}

bool PpmdRangeDecoder::AtEnd() {
    if (pos_ < len_ || failed_)
        return pos_ >= len_ && !failed_;
    const int64_t got = raw_.Read(buf_, sizeof buf_);
    if (got < 0)
        failed_ = true;
    pos_ = 0;
    len_ = got > 0 ? static_cast<size_t>(got) : 0;
    return len_ == 0 && !failed_;
}

uint8_t PpmdRangeDecoder::NextByte() {
    if (pos_ == len_) {
        const int64_t got = failed_ ? -1 : raw_.Read(buf_, sizeof buf_);
        if (got <= 0) {
            failed_ = failed_ || got < 0;
            ++pastEnd_;
            return 0;
        }
        pos_ = 0;
        len_ = static_cast<size_t>(got);
    }
    return buf_[pos_++];
}

} // namespace dunzip
