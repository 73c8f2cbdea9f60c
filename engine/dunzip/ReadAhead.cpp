// SPDX-License-Identifier: MIT
// A range of the archive read ahead on a thread of its own, in pieces, for one reader in order.
#include "ReadAhead.h"

#include <algorithm>
#include <cstring>

namespace dunzip {

// Both counts are raised to at least 1: an empty ring could never be filled and would make the
// modulo divide by zero, and pieces of 0 bytes would never use up left_.
ReadAhead::ReadAhead(const ArchiveInput& in, uint64_t pos, uint64_t size, size_t pieceBytes,
                     size_t pieces)
    : in_(in), pos_(pos), left_(size), pieceBytes_(std::max<size_t>(pieceBytes, 1)),
      ring_(std::max<size_t>(pieces, 1)) {
    thread_ = std::jthread([this](std::stop_token stop) { Work(stop); });
}

ReadAhead::~ReadAhead() {
    // The stop also wakes a thread that waits for room in a full ring; without it the join would
    // never end.
    thread_.request_stop();
    thread_ = {}; // joins
}

void ReadAhead::Work(std::stop_token stop) {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // The wait returns what the predicate says even after a stop, so a stop that comes
            // while there is room needs the second test.
            if (!roomCv_.wait(lock, stop, [this] { return filled_ < ring_.size(); }) ||
                stop.stop_requested())
                return;
        }
        Piece& piece = ring_[tail_];
        // Filled without the lock: Read does not touch this slot until filled_ counts it, so a
        // slow read of the archive holds up nobody who still has pieces.
        Fill(piece);
        {
            std::lock_guard lock(mutex_);
            ++filled_;
        }
        dataCv_.notify_one();
        if (piece.Last)
            return;
        tail_ = (tail_ + 1) % ring_.size();
    }
}

// With pieces of 4 bytes and 10 left, three calls give 4, 4 and 2, the third marked Last. A range
// of 0 bytes gives one empty Last piece.
void ReadAhead::Fill(Piece& piece) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(pieceBytes_, left_));
    piece.Data.resize(want);
    piece.Size = 0;
    piece.Used = 0;
    piece.Last = false;
    while (piece.Size < want) {
        const int64_t n = in_.ReadSome(pos_, piece.Data.data() + piece.Size, want - piece.Size);
        if (n <= 0) {
            // The bytes read before a failure or an early end are still given.
            piece.Last = true;
            piece.Ending = n < 0 ? -1 : 0;
            return;
        }
        piece.Size += static_cast<size_t>(n);
        pos_ += static_cast<uint64_t>(n);
        left_ -= static_cast<uint64_t>(n);
    }
    if (left_ == 0) {
        piece.Last = true;
        piece.Ending = 0;
    }
}

int64_t ReadAhead::Read(uint8_t* buf, size_t cap) {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            dataCv_.wait(lock, [this] { return filled_ > 0; });
        }
        Piece& piece = ring_[head_];
        if (piece.Used < piece.Size) {
            // Never crosses a piece: with 4 bytes in it and a cap of 3, two calls give 3 and then
            // 1.
            const size_t n = std::min(cap, piece.Size - piece.Used);
            std::memcpy(buf, piece.Data.data() + piece.Used, n);
            piece.Used += n;
            return static_cast<int64_t>(n);
        }
        if (piece.Last)
            return piece.Ending; // kept: every later call gives the same
        {
            std::lock_guard lock(mutex_);
            --filled_;
        }
        roomCv_.notify_one();
        head_ = (head_ + 1) % ring_.size();
    }
}

} // namespace dunzip
