// SPDX-License-Identifier: MIT
// An entry's data as stored (still encrypted and compressed), read by position from the archive.
#include "RawEntrySource.h"

#include <algorithm>

namespace dunzip {

int64_t RawEntrySource::Read(uint8_t* buf, size_t cap) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(cap, left_));
    if (want == 0)
        return 0;
    const int64_t n = ahead_ != nullptr ? ahead_->Read(buf, want) : in_.ReadSome(pos_, buf, want);
    if (n < 0)
        return -1;
    if (n == 0) {
        left_ = 0; // the file is shorter than when its directory was read
        return 0;
    }
    pos_ += static_cast<uint64_t>(n);
    left_ -= static_cast<uint64_t>(n);
    return n;
}

void RawEntrySource::StartReadAhead(size_t pieceBytes, size_t pieces) {
    if (ahead_ == nullptr && left_ > 0)
        ahead_ = std::make_unique<ReadAhead>(in_, pos_, left_, pieceBytes, pieces);
}

} // namespace dunzip
