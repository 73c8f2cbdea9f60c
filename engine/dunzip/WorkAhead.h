// SPDX-License-Identifier: MIT
// Worker threads that decode the entries of an announced extraction run into unnamed files
// ahead of their calls, for the calling thread to put in place in entry order.
#pragma once

#include "LineEndTranslator.h"
#include "OutputFile.h"
#include "ZipArchive.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace dunzip {

class WorkAhead {
public:
    // One entry of the run as the workers see it; never changed once the pool started.
    struct Job {
        uint32_t Index = 0;
        uint64_t Size = 0;      // the entry's stated size, counted against the data ahead
        bool Decodable = false; // false: the entry's own call does it (a worker only skips it)
        mode_t Permissions = 0600;
        LineEndTranslator::Mode LineEnds = LineEndTranslator::Mode::Off;
    };

    // At most this much is decoded and not yet taken; one entry larger than kMaxBytesAhead is
    // never decoded ahead.
    static constexpr size_t kMaxEntriesAhead = 64;
    static constexpr uint64_t kMaxBytesAhead = 256ULL << 20;
    // Descriptors held at once: the unnamed files ahead and the copy of the destination.
    static constexpr size_t kMaxDescriptors = 64;

    // The workers of a run: online CPUs, at most 16; QUILLBOX_THREADS (0 to 16) overrides.
    static unsigned WorkerCount();

    // Starts workers threads that decode jobs in order into unnamed files made in dirFd (a copy
    // of it is held), reading archive, which must stay open and unchanged until the pool is
    // gone; password is used for encrypted jobs.
    WorkAhead(const ZipArchive& archive, int dirFd, std::vector<Job> jobs, std::string password,
              unsigned workers);
    // Stops the workers within one chunk of decoding each and drops every file not taken.
    ~WorkAhead();
    WorkAhead(const WorkAhead&) = delete;
    WorkAhead& operator=(const WorkAhead&) = delete;

    // The decoded file of entry index when it is among the run's next entries and a worker
    // decoded it whole (waiting for a worker that is at it); null when the call must do the
    // entry itself. Entries of the run before index are dropped. Calling thread only.
    std::unique_ptr<OutputFile> Take(uint32_t index);

private:
    enum class State { Waiting, Running, Done, Gone };
    struct Slot {
        State Now = State::Waiting;
        std::unique_ptr<OutputFile> File; // when Done and decoded whole
    };

    void Work(std::stop_token stop);
    // Decodes job into a new unnamed file; null on any failure or when stopped.
    std::unique_ptr<OutputFile> Decode(const Job& job, std::vector<uint8_t>& buffer,
                                       const std::stop_token& stop) const;
    bool MayStart() const;         // with mutex_ held
    void Release(size_t position); // with mutex_ held: slot position's claim on the bounds ends

    const ZipArchive& archive_;
    int dirFd_ = -1;
    const std::vector<Job> jobs_;
    const std::string password_;

    // mutex_ guards slots_, next_, taken_, bytesAhead_ and filesAhead_. workCv_ wakes one
    // waiting worker when room ahead was made; doneCv_ wakes the calling thread when a job
    // ended (one at a time each: a crowd woken for one job only fights over the mutex).
    mutable std::mutex mutex_;
    std::condition_variable_any workCv_;
    std::condition_variable_any doneCv_;
    std::vector<Slot> slots_; // one per job
    size_t next_ = 0;         // the next job a worker starts
    size_t taken_ = 0;        // the next job the calling thread takes
    uint64_t bytesAhead_ = 0; // stated sizes of the jobs started and not yet taken
    size_t filesAhead_ = 0;   // the jobs started and not yet taken

    std::vector<std::jthread> workers_; // last: stopped and joined before the rest goes
};

} // namespace dunzip
