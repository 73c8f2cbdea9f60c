// SPDX-License-Identifier: MIT
// Worker threads that decode the entries of an announced extraction run into unnamed files
// ahead of their calls, for the calling thread to put in place in entry order.
#include "WorkAhead.h"

#include "EngineCodes.h"
#include "EntryFacts.h"
#include "EntryStream.h"
#include "SizeBounds.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <linux/futex.h>
#include <new>
#include <openssl/crypto.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace dunzip {

namespace {

constexpr size_t kChunk = 256 * 1024;
constexpr unsigned kMaxWorkers = 16;
// How often the lead sleeper looks for room by itself: first soon, then less often while the
// calling thread takes nothing (a question may be up for minutes).
constexpr long kFirstPollNs = 100L * 1000;
constexpr long kLastPollNs = 10L * 1000 * 1000;

// Sleeps while word holds expected, at most timeoutNs (< 0: no limit), or until woken.
void FutexWait(std::atomic<uint32_t>& word, uint32_t expected, long timeoutNs) {
    struct timespec timeout {};
    timeout.tv_nsec = timeoutNs;
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected,
            timeoutNs < 0 ? nullptr : &timeout, nullptr, 0);
}

void FutexWake(std::atomic<uint32_t>& word, int count) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, count, nullptr,
            nullptr, 0);
}

} // namespace

unsigned WorkAhead::WorkerCount() {
    if (const char* text = std::getenv("QUILLBOX_THREADS"); text != nullptr && text[0] != '\0') {
        char* end = nullptr;
        const long n = std::strtol(text, &end, 10);
        if (*end == '\0' && n >= 0)
            return static_cast<unsigned>(std::min<long>(n, kMaxWorkers));
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return static_cast<unsigned>(std::clamp<long>(online, 1, kMaxWorkers));
}

WorkAhead::WorkAhead(const ZipArchive& archive, OutputContext& output, int dirFd,
                     std::vector<Job> jobs, std::string password, unsigned workers,
                     size_t descriptors)
    : archive_(archive), output_(output), dirFd_(fcntl(dirFd, F_DUPFD_CLOEXEC, 0)),
      jobs_(std::move(jobs)), password_(std::move(password)), descriptors_(descriptors),
      slots_(jobs_.size()), mostHeld_(std::min(kMostHeld, descriptors / 4)) {
    struct stat st {};
    if (dirFd_ < 0 || descriptors_ < 2 || fstat(dirFd_, &st) != 0)
        return; // no worker: every entry is done in its call
    device_ = st.st_dev;
    workers_.reserve(workers);
    for (unsigned i = 0; i < workers; ++i)
        workers_.emplace_back([this](std::stop_token stop) { Work(stop); });
}

WorkAhead::~WorkAhead() {
    for (std::jthread& worker : workers_)
        worker.request_stop();
    roomEpoch_.fetch_add(1);
    FutexWake(roomEpoch_, INT_MAX);
    workers_.clear(); // joins; each worker sees the stop between two chunks
    slots_.clear();   // the unnamed files not taken vanish with their descriptors
    for (const int fd : held_)
        close(fd);
    if (dirFd_ >= 0)
        close(dirFd_);
    OPENSSL_cleanse(const_cast<char*>(password_.data()), password_.size());
}

bool WorkAhead::MayStart() const {
    const size_t taken = taken_.load();
    if (next_ >= jobs_.size() || (next_ > taken && next_ - taken >= kMaxEntriesAhead) ||
        filesAhead_.load() + 1 >= descriptors_)
        return false;
    // One entry is always allowed when nothing is ahead, so a big one does not stop the rest.
    const uint64_t bytes = bytesAhead_.load();
    return bytes == 0 || bytes + jobs_[next_].Size <= kMaxBytesAhead;
}

size_t WorkAhead::Claim() {
    const std::lock_guard hold(claim_);
    // The calling thread passes over jobs no worker started; they are Gone.
    next_ = std::max(next_, taken_.load());
    while (MayStart()) {
        const size_t position = next_++;
        uint32_t expected = Waiting;
        if (!slots_[position].Now.compare_exchange_strong(expected, Running))
            continue; // passed over meanwhile
        bytesAhead_ += jobs_[position].Size;
        ++filesAhead_;
        // Room for more: a sleeping worker is woken here, not by the calling thread.
        if (sleepers_.load() > 0 && MayStart()) {
            roomEpoch_.fetch_add(1);
            FutexWake(roomEpoch_, 1);
        }
        return position;
    }
    return SIZE_MAX;
}

void WorkAhead::Work(std::stop_token stop) {
    std::vector<uint8_t> buffer(kChunk);
    long poll = kFirstPollNs;
    while (!stop.stop_requested()) {
        if (heldCount_.load() > 0)
            CloseHeld();
        const size_t position = Claim();
        if (position == SIZE_MAX) {
            poll = Sleep(stop, poll);
            continue;
        }
        poll = kFirstPollNs;
        const Job& job = jobs_[position];
        std::unique_ptr<OutputFile> file;
        try {
            if (job.Decodable)
                file = Decode(job, buffer, stop);
        } catch (const std::bad_alloc&) {
            file.reset(); // the entry's call meets the shortage itself and says so
        }
        Slot& slot = slots_[position];
        slot.File = std::move(file);
        uint32_t expected = Running;
        if (slot.Now.compare_exchange_strong(expected, Done)) {
            if (awaited_.load() == position)
                slot.Now.notify_one();
        } else {
            slot.File.reset(); // dropped meanwhile; its claim ends now that the file is closed
            Release(position);
        }
    }
}

long WorkAhead::Sleep(const std::stop_token& stop, long poll) {
    // Announced first, so that a release after the look below sees a sleeper.
    ++sleepers_;
    const uint32_t epoch = roomEpoch_.load();
    bool room = false;
    {
        const std::lock_guard hold(claim_);
        next_ = std::max(next_, taken_.load());
        room = MayStart();
    }
    bool lead = false;
    if (!room && !stop.stop_requested()) {
        // One sleeper (the lead) wakes by itself now and then to look for room, so that the
        // calling thread need wake nobody while it keeps taking files; the others sleep until
        // a worker that found room wakes them.
        lead = !lead_.exchange(true);
        FutexWait(roomEpoch_, epoch, lead ? poll : -1);
        if (lead)
            lead_.store(false);
    }
    --sleepers_;
    return lead ? std::min(poll * 2, kLastPollNs) : poll;
}

bool WorkAhead::HoldReplaced(int fd) {
    if (workers_.empty() || heldCount_.load() >= mostHeld_)
        return false;
    {
        const std::lock_guard hold(heldLock_);
        held_.push_back(fd);
    }
    ++filesAhead_;
    // Half the room taken: a sleeping worker is woken to close them.
    if (++heldCount_ >= mostHeld_ / 2 && sleepers_.load() > 0) {
        roomEpoch_.fetch_add(1);
        FutexWake(roomEpoch_, 1);
    }
    return true;
}

void WorkAhead::CloseHeld() {
    std::vector<int> fds;
    {
        const std::lock_guard hold(heldLock_);
        fds.swap(held_);
    }
    for (const int fd : fds)
        close(fd);
    heldCount_ -= fds.size();
    filesAhead_ -= fds.size();
}

void WorkAhead::Release(size_t position) {
    bytesAhead_ -= jobs_[position].Size;
    --filesAhead_;
}

void WorkAhead::WakeForRoom() {
    // The lead sleeper finds the room made; the calling thread wakes a worker only when little
    // is left ahead, so that it need not wait for one.
    constexpr size_t kWakeBelow = kMaxEntriesAhead / 8;
    if (sleepers_.load() == 0 || filesAhead_.load() > kWakeBelow)
        return;
    roomEpoch_.fetch_add(1);
    FutexWake(roomEpoch_, 1);
}

void WorkAhead::AwaitEnd(size_t position) {
    Slot& slot = slots_[position];
    awaited_.store(position);
    while (slot.Now.load() == Running)
        slot.Now.wait(Running);
    awaited_.store(SIZE_MAX);
}

std::unique_ptr<OutputFile> WorkAhead::Decode(const Job& job, std::vector<uint8_t>& buffer,
                                              const std::stop_token& stop) const {
    const CdEntry& cd = archive_.Entry(job.Index);
    const EntryFacts facts(cd, archive_.Name(job.Index));
    // The stream reads where the sizes say: only sizes that fit the archive are read at all.
    if (!SizeBounds::Possible(cd, facts.EncryptionOverhead(), archive_.DataEnd()))
        return nullptr;
    EntryStream stream;
    const char* password = facts.IsEncrypted() ? password_.c_str() : nullptr;
    if (stream.Open(archive_, job.Index, password) != code::Ok)
        return nullptr;
    auto file = std::make_unique<OutputFile>(output_);
    if (file->CreateUnnamed(dirFd_, device_, job.Permissions) != code::Ok)
        return nullptr;
    file->TranslateLineEnds(job.LineEnds);
    for (;;) {
        if (stop.stop_requested())
            return nullptr;
        const int64_t n = stream.Read(buffer.data(), buffer.size());
        if (n < 0)
            return nullptr;
        if (n == 0)
            break;
        if (file->Write(buffer.data(), static_cast<size_t>(n)) != code::Ok)
            return nullptr;
    }
    // Its time is set while nothing can see it yet: the calling thread then only links it.
    if (file->Finish() != code::Ok || file->SetTime(facts.ModificationTime()) != code::Ok)
        return nullptr;
    // A file renamed over another is written out first by the rename (so that a crash leaves
    // no empty file); started here, that is done by the time it is renamed.
    if (output_.Replacing())
        file->StartWriteOut();
    return file;
}

std::unique_ptr<OutputFile> WorkAhead::Take(uint32_t index) {
    size_t position = taken_.load();
    const size_t horizon = std::min(jobs_.size(), position + kMaxEntriesAhead);
    while (position < horizon && jobs_[position].Index != index)
        ++position;
    if (position == horizon)
        return nullptr; // not an entry of the run, or far ahead: the plan was left
    std::unique_ptr<OutputFile> file;
    // The entries passed over are not wanted any more; a job no worker has started is done in
    // its call (for the wanted one) or not at all, and the workers go on after it.
    for (size_t at = taken_.load(); at <= position; ++at) {
        Slot& slot = slots_[at];
        uint32_t now = Waiting;
        if (slot.Now.compare_exchange_strong(now, Gone))
            continue;
        if (now == Running && at < position && slot.Now.compare_exchange_strong(now, Gone))
            continue; // the worker at it releases its claim when it ends
        if (now == Running)
            AwaitEnd(at);
        if (at == position)
            file = std::move(slot.File);
        else
            slot.File.reset();
        slot.Now.store(Gone);
        Release(at);
    }
    taken_.store(position + 1);
    WakeForRoom();
    return file;
}

} // namespace dunzip
