// SPDX-License-Identifier: MIT
// Worker threads that decode the entries of an announced extraction run into unnamed files
// ahead of their calls, for the calling thread to put in place in entry order.
#pragma once

#include "LineEndTranslator.h"
#include "OutputFile.h"
#include "ZipArchive.h"

#include <atomic>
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

    // The workers of a run: online CPUs, at most 16; QUILLBOX_THREADS (0 to 16) overrides.
    static unsigned WorkerCount();

    // Starts workers threads that decode jobs in order into unnamed files made in dirFd (a copy
    // of it is held), reading archive, which must stay open and unchanged until the pool is
    // gone; password is used for encrypted jobs.
    // The files' context is only read (what never changes in it). At most descriptors are
    // held at once: the unnamed files ahead and the copy of the destination (DescriptorBudget).
    WorkAhead(const ZipArchive& archive, OutputContext& output, int dirFd, std::vector<Job> jobs,
              std::string password, unsigned workers, size_t descriptors);
    // Stops the workers within one chunk of decoding each and drops every file not taken.
    ~WorkAhead();
    WorkAhead(const WorkAhead&) = delete;
    WorkAhead& operator=(const WorkAhead&) = delete;

    // The decoded file of entry index when it is among the run's next entries and a worker
    // decoded it whole (waiting for a worker that is at it); null when the call must do the
    // entry itself. Entries of the run before index are dropped. Calling thread only.
    std::unique_ptr<OutputFile> Take(uint32_t index);
    // Keeps fd, a file just replaced, open for a worker to close (its removal then costs the
    // calling thread nothing); false when no more may be held now. Calling thread only.
    bool HoldReplaced(int fd);

    // Replaced files held at most, out of the descriptors given.
    static constexpr size_t kMostHeld = 16;

private:
    // A slot moves Waiting -> Running (a worker claimed it) -> Done (its file is there), or to
    // Gone when the calling thread passed it over; whoever moves it decides by compare-exchange.
    enum State : uint32_t { Waiting, Running, Done, Gone };
    struct Slot {
        std::atomic<uint32_t> Now{Waiting};
        std::unique_ptr<OutputFile> File; // written before Now becomes Done, read after
    };

    void Work(std::stop_token stop);
    // Claims the next job a worker may start; SIZE_MAX when none may start now.
    size_t Claim();
    // Decodes job into a new unnamed file; null on any failure or when stopped.
    std::unique_ptr<OutputFile> Decode(const Job& job, std::vector<uint8_t>& buffer,
                                       const std::stop_token& stop) const;
    bool MayStart() const;         // with claim_ held
    void Release(size_t position); // slot position's claim on the bounds ends
    // Sleeps until there may be room to claim; returns the lead sleeper's next poll interval.
    long Sleep(const std::stop_token& stop, long poll);
    // Closes the replaced files held (any worker).
    void CloseHeld();
    // Calling thread: wakes a sleeping worker when little is left ahead.
    void WakeForRoom();
    // The calling thread waits for slot position, which a worker runs, to end.
    void AwaitEnd(size_t position);

    const ZipArchive& archive_;
    OutputContext& output_;
    int dirFd_ = -1;
    dev_t device_ = 0; // the file system of dirFd_
    const std::vector<Job> jobs_;
    const std::string password_;
    const size_t descriptors_;

    // The calling thread takes no lock while workers keep ahead of it, and wakes a thread only
    // when it must: in a virtual machine a wake-up costs more than committing a small file.
    // claim_ (workers only) guards next_; the bounds are atomics that only claims raise and
    // only releases lower, so a claim's check never lets more start than they allow.
    std::mutex claim_;
    size_t next_ = 0;                       // the next job a worker looks at
    std::vector<Slot> slots_;               // one per job
    std::atomic<size_t> taken_{0};          // the next job the calling thread takes
    std::atomic<uint64_t> bytesAhead_{0};   // stated sizes of the jobs claimed and not released
    std::atomic<size_t> filesAhead_{0};     // the jobs claimed and not released
    std::atomic<uint32_t> roomEpoch_{0};    // raised to wake workers sleeping for room
    std::atomic<int> sleepers_{0};          // workers asleep on roomEpoch_
    std::atomic<bool> lead_{false};         // one of them wakes by itself to look for room
    std::atomic<size_t> awaited_{SIZE_MAX}; // the slot the calling thread sleeps on
    // Replaced files held open, counted among the files ahead against the descriptors.
    std::mutex heldLock_;
    std::vector<int> held_;
    std::atomic<size_t> heldCount_{0};
    const size_t mostHeld_;

    std::vector<std::jthread> workers_; // last: stopped and joined before the rest goes
};

} // namespace dunzip
