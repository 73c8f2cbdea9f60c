// SPDX-License-Identifier: MIT
// The CRC-32 of a range of the archive computed on a thread of its own, following a copy of
// that range as it goes, so that it reads bytes the copy has just brought into the page cache.
#pragma once

#include "ArchiveInput.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <thread>

namespace dunzip {

class RangeCrc {
public:
    // Starts the thread for size bytes of in at start, read in pieces of pieceBytes as the copy
    // reaches them. in must allow reads from any thread and outlive this.
    RangeCrc(const ArchiveInput& in, uint64_t start, uint64_t size, size_t pieceBytes);
    // Stops the thread (within one piece) and joins it.
    ~RangeCrc();
    RangeCrc(const RangeCrc&) = delete;
    RangeCrc& operator=(const RangeCrc&) = delete;

    // The copy has the range's first bytes bytes (never fewer than told before).
    void Reached(uint64_t bytes);
    // Waits until the whole range has been read and gives its CRC; false when a read failed or
    // the file ended first.
    bool Result(uint32_t& crc);

private:
    void Work(std::stop_token stop);

    const ArchiveInput& in_;
    const uint64_t start_;
    const uint64_t size_;
    const size_t pieceBytes_;

    // mutex_ guards reached_, done_, failed_ and crc_.
    std::mutex mutex_;
    std::condition_variable_any reachedCv_; // the thread waits for the copy to go on
    std::condition_variable doneCv_;        // Result waits for the thread
    uint64_t reached_ = 0;
    uint64_t done_ = 0;
    bool failed_ = false;
    uint32_t crc_ = 0;

    std::jthread thread_; // last: joined before the rest goes
};

} // namespace dunzip
