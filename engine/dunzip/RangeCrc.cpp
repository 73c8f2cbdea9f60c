// SPDX-License-Identifier: MIT
// The CRC-32 of a range of the archive computed on a thread of its own, following a copy of
// that range as it goes, so that it reads bytes the copy has just brought into the page cache.
#include "RangeCrc.h"

#include "Crc32.h"

#include <algorithm>
#include <vector>

namespace dunzip {

RangeCrc::RangeCrc(const ArchiveInput& in, uint64_t start, uint64_t size, size_t pieceBytes)
    : in_(in), start_(start), size_(size), pieceBytes_(std::max<size_t>(pieceBytes, 1)) {
    thread_ = std::jthread([this](std::stop_token stop) { Work(stop); });
}

RangeCrc::~RangeCrc() {
    thread_.request_stop();
    thread_ = {}; // joins
}

void RangeCrc::Reached(uint64_t bytes) {
    {
        std::lock_guard lock(mutex_);
        reached_ = std::min(std::max(reached_, bytes), size_);
    }
    reachedCv_.notify_one();
}

void RangeCrc::Work(std::stop_token stop) {
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(pieceBytes_, size_)));
    uint64_t done = 0;
    uint32_t crc = 0;
    while (done < size_) {
        uint64_t reached = 0;
        {
            std::unique_lock lock(mutex_);
            if (!reachedCv_.wait(lock, stop, [&] { return reached_ > done; }) ||
                stop.stop_requested())
                return;
            reached = reached_;
        }
        while (done < reached && !stop.stop_requested()) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), reached - done));
            if (!in_.ReadAt(start_ + done, buffer.data(), n)) {
                std::lock_guard lock(mutex_);
                failed_ = true;
                doneCv_.notify_one();
                return;
            }
            crc = Crc32::Update(crc, buffer.data(), n);
            done += n;
        }
        std::lock_guard lock(mutex_);
        done_ = done;
        crc_ = crc;
        doneCv_.notify_one();
    }
}

bool RangeCrc::Result(uint32_t& crc) {
    std::unique_lock lock(mutex_);
    doneCv_.wait(lock, [this] { return failed_ || done_ == size_; });
    crc = crc_;
    return !failed_;
}

} // namespace dunzip
