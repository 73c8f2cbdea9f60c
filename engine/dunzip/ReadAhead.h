// SPDX-License-Identifier: MIT
// A range of the archive read ahead on a thread of its own, in pieces, for one reader in order.
#pragma once

#include "ArchiveInput.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace dunzip {

class ReadAhead {
public:
    // Starts reading size bytes of in at pos, at most pieces pieces of pieceBytes ahead of
    // Read. in must allow reads from any thread and outlive this.
    ReadAhead(const ArchiveInput& in, uint64_t pos, uint64_t size, size_t pieceBytes,
              size_t pieces);
    // Stops the reading thread (within one read) and joins it.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // As a plain read would give them, in order: up to cap bytes, 0 at the end of the range (or
    // where the file ends early), -1 where a read failed. One thread only.
    int64_t Read(uint8_t* buf, size_t cap);

private:
    struct Piece {
        std::vector<uint8_t> Data;
        size_t Size = 0;    // bytes read into Data
        size_t Used = 0;    // of them, given to Read
        bool Last = false;  // nothing follows this piece's bytes
        int64_t Ending = 0; // when Last: 0 for the end, -1 for a failed read
    };

    void Work(std::stop_token stop);
    void Fill(Piece& piece);

    const ArchiveInput& in_;
    uint64_t pos_;  // reading thread only
    uint64_t left_; // reading thread only
    const size_t pieceBytes_;

    // mutex_ guards filled_ and the hand-over of ring_'s pieces: the reading thread fills the
    // piece at tail_ while filled_ < ring_.size(), Read uses the one at head_ while filled_ > 0.
    std::mutex mutex_;
    std::condition_variable_any roomCv_; // the reading thread waits for a piece to fill
    std::condition_variable dataCv_;     // Read waits for a filled piece
    std::vector<Piece> ring_;
    size_t filled_ = 0;
    size_t head_ = 0; // Read's only
    size_t tail_ = 0; // the reading thread's only

    std::jthread thread_; // last: joined before the rest goes
};

} // namespace dunzip
