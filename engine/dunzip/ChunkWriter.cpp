// SPDX-License-Identifier: MIT
// Writes an entry's decoded bytes into its output file on a thread of its own, in chunks, so
// that decoding and writing overlap with a bounded number of chunks between them.
#include "ChunkWriter.h"

#include "EngineCodes.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace dunzip {

namespace {

// One write call at most: a stop is seen between two of them.
constexpr size_t kWriteSlice = 1U << 20;
constexpr auto kAskEvery = std::chrono::milliseconds(20);

} // namespace

ChunkWriter::ChunkWriter(OutputFile& out, size_t chunkBytes, size_t chunks)
    : out_(out), chunkBytes_(std::max<size_t>(chunkBytes, 1)), ring_(std::max<size_t>(chunks, 1)),
      sizes_(ring_.size()) {
    thread_ = std::jthread([this](std::stop_token stop) { Work(stop); });
}

ChunkWriter::~ChunkWriter() {
    thread_.request_stop();
    thread_ = {}; // joins
}

void ChunkWriter::Work(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!workCv_.wait(lock, stop, [this] { return queued_ > 0 || ending_; }) ||
            stop.stop_requested() || queued_ == 0)
            return;
        const size_t size = sizes_[writing_];
        const bool write = failure_ == code::Ok;
        lock.unlock();
        // After a failure the rest is only taken off the queue: the entry is lost anyway.
        const uint16_t rc = write ? WriteChunk(ring_[writing_], size, stop) : code::Ok;
        lock.lock();
        if (rc != code::Ok)
            failure_ = rc;
        writing_ = (writing_ + 1) % ring_.size();
        --queued_;
        doneCv_.notify_one();
    }
}

uint16_t ChunkWriter::WriteChunk(const std::vector<uint8_t>& chunk, size_t size,
                                 const std::stop_token& stop) {
    for (size_t done = 0; done < size;) {
        if (stop.stop_requested())
            return code::WriteFailure; // nobody will look: the entry is being given up
        const size_t n = std::min(kWriteSlice, size - done);
        if (const uint16_t rc = out_.Write(chunk.data() + done, n); rc != code::Ok)
            return rc;
        done += n;
    }
    return code::Ok;
}

uint8_t* ChunkWriter::Room(size_t& cap) {
    std::vector<uint8_t>& chunk = ring_[filling_];
    if (chunk.size() != chunkBytes_)
        chunk.resize(chunkBytes_); // made when first needed: a short entry uses few
    cap = std::min(cap, chunkBytes_ - filled_);
    return chunk.data() + filled_;
}

uint16_t ChunkWriter::Append(const uint8_t* data, size_t size, const Cancelled& cancelled) {
    while (size > 0) {
        size_t n = size;
        uint8_t* at = Room(n);
        if (at != data)
            std::memcpy(at, data, n);
        filled_ += n;
        data += n;
        size -= n;
        if (filled_ == chunkBytes_)
            if (const uint16_t rc = Submit(cancelled); rc != code::Ok)
                return rc;
    }
    return code::Ok;
}

uint16_t ChunkWriter::Submit(const Cancelled& cancelled) {
    std::unique_lock lock(mutex_);
    sizes_[filling_] = filled_;
    ++queued_;
    workCv_.notify_one();
    filling_ = (filling_ + 1) % ring_.size();
    filled_ = 0;
    // The chunk to fill next is free once fewer than all are queued.
    while (!doneCv_.wait_for(lock, kAskEvery,
                             [this] { return queued_ < ring_.size() || failure_ != code::Ok; })) {
        lock.unlock();
        if (cancelled && cancelled())
            return code::Cancelled;
        lock.lock();
    }
    return failure_;
}

uint16_t ChunkWriter::Finish() {
    if (filled_ > 0)
        if (const uint16_t rc = Submit({}); rc != code::Ok)
            return rc;
    std::unique_lock lock(mutex_);
    ending_ = true;
    workCv_.notify_one();
    doneCv_.wait(lock, [this] { return queued_ == 0; });
    const uint16_t rc = failure_;
    lock.unlock();
    thread_.request_stop();
    thread_ = {};
    return rc;
}

} // namespace dunzip
