// SPDX-License-Identifier: MIT
// Writes an entry's decoded bytes into its output file on a thread of its own, in chunks, so
// that decoding and writing overlap with a bounded number of chunks between them.
#pragma once

#include "OutputFile.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace dunzip {

class ChunkWriter {
public:
    // Answers true when the entry is to be given up (asked while Append waits for the writer).
    using Cancelled = std::function<bool()>;

    // Starts the writing thread for out, which nobody else touches until Finish returned (or
    // this is gone): at most chunks chunks of chunkBytes wait to be written.
    ChunkWriter(OutputFile& out, size_t chunkBytes, size_t chunks);
    // Stops the writing thread (within one write of at most 1 MiB) and joins it; what was not
    // written is dropped with the file.
    ~ChunkWriter();
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;

    // Where the next bytes may be put in place, saving Append a copy: at most cap (lowered to
    // what fits) bytes at the pointer, valid until the next Append or Finish.
    uint8_t* Room(size_t& cap);
    // Adds size bytes after those added before (data may be what Room gave, filled); a full chunk
    // goes to the writing thread at once. While no chunk is free it waits, asking cancelled every
    // 20 ms. Returns code::Ok, the code of a write that failed (WriteFailure, DiskFull), or
    // code::Cancelled when cancelled said so.
    uint16_t Append(const uint8_t* data, size_t size, const Cancelled& cancelled);
    // Hands over the last chunk, waits until all is written and ends the writing thread.
    // Returns code::Ok or the code of the write that failed.
    uint16_t Finish();

private:
    void Work(std::stop_token stop);
    uint16_t WriteChunk(const std::vector<uint8_t>& chunk, size_t size,
                        const std::stop_token& stop);
    // Queues the chunk being filled and waits for the next one to be free.
    uint16_t Submit(const Cancelled& cancelled);

    OutputFile& out_;
    const size_t chunkBytes_;

    // mutex_ guards queued_, ending_, failure_ and the hand-over of ring_'s chunks: the calling
    // thread fills the chunk at filling_, the writing thread writes the queued_ ones from
    // writing_ on.
    std::mutex mutex_;
    std::condition_variable_any workCv_; // the writing thread waits for a chunk
    std::condition_variable doneCv_;     // the calling thread waits for a chunk written
    std::vector<std::vector<uint8_t>> ring_;
    std::vector<size_t> sizes_; // bytes in each queued chunk
    size_t queued_ = 0;
    bool ending_ = false; // Finish: the writing thread ends once the queue is empty
    uint16_t failure_ = 0;
    size_t filling_ = 0; // the calling thread's only
    size_t filled_ = 0;  // bytes in the chunk being filled, never all; the calling thread's only
    size_t writing_ = 0; // the writing thread's only

    std::jthread thread_; // last: joined before the rest goes
};

} // namespace dunzip
