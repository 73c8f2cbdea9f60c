// SPDX-License-Identifier: MIT
// Worker threads that decode the entries of an announced extraction run into unnamed files
// ahead of their calls, for the calling thread to put in place in entry order.
#include "WorkAhead.h"

#include "EngineCodes.h"
#include "EntryFacts.h"
#include "EntryStream.h"
#include "SizeBounds.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <openssl/crypto.h>
#include <unistd.h>

namespace dunzip {

namespace {

constexpr size_t kChunk = 256 * 1024;
constexpr unsigned kMaxWorkers = 16;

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

WorkAhead::WorkAhead(const ZipArchive& archive, int dirFd, std::vector<Job> jobs,
                     std::string password, unsigned workers)
    : archive_(archive), dirFd_(fcntl(dirFd, F_DUPFD_CLOEXEC, 0)), jobs_(std::move(jobs)),
      password_(std::move(password)), slots_(jobs_.size()) {
    if (dirFd_ < 0)
        return; // no worker: every entry is done in its call
    workers_.reserve(workers);
    for (unsigned i = 0; i < workers; ++i)
        workers_.emplace_back([this](std::stop_token stop) { Work(stop); });
}

WorkAhead::~WorkAhead() {
    for (std::jthread& worker : workers_)
        worker.request_stop();
    workers_.clear(); // joins; each worker sees the stop between two chunks
    slots_.clear();   // the unnamed files not taken vanish with their descriptors
    if (dirFd_ >= 0)
        close(dirFd_);
    OPENSSL_cleanse(const_cast<char*>(password_.data()), password_.size());
}

bool WorkAhead::MayStart() const {
    if (next_ >= jobs_.size() || next_ - taken_ >= kMaxEntriesAhead ||
        filesAhead_ + 1 >= kMaxDescriptors)
        return false;
    // One entry is always allowed when nothing is ahead, so a big one does not stop the rest.
    return bytesAhead_ == 0 || bytesAhead_ + jobs_[next_].Size <= kMaxBytesAhead;
}

void WorkAhead::Work(std::stop_token stop) {
    std::vector<uint8_t> buffer(kChunk);
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!workCv_.wait(lock, stop, [this] { return MayStart(); }) || stop.stop_requested())
            return;
        const size_t position = next_++;
        const Job& job = jobs_[position];
        slots_[position].Now = State::Running;
        bytesAhead_ += job.Size;
        ++filesAhead_;
        lock.unlock();
        std::unique_ptr<OutputFile> file;
        try {
            if (job.Decodable)
                file = Decode(job, buffer, stop);
        } catch (const std::bad_alloc&) {
            file.reset(); // the entry's call meets the shortage itself and says so
        }
        lock.lock();
        Slot& slot = slots_[position];
        if (slot.Now == State::Gone) {
            Release(position); // dropped meanwhile; its claim ends now that the file is closed
            file.reset();
        } else {
            slot.Now = State::Done;
            slot.File = std::move(file);
        }
        doneCv_.notify_one();
        if (MayStart())
            workCv_.notify_one(); // a dropped job's end made room for another worker too
    }
}

void WorkAhead::Release(size_t position) {
    bytesAhead_ -= jobs_[position].Size;
    --filesAhead_;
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
    auto file = std::make_unique<OutputFile>();
    if (file->CreateUnnamed(dirFd_, job.Permissions) != code::Ok)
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
    if (file->Finish() != code::Ok)
        return nullptr;
    return file;
}

std::unique_ptr<OutputFile> WorkAhead::Take(uint32_t index) {
    std::unique_lock lock(mutex_);
    size_t position = taken_;
    const size_t horizon = std::min(jobs_.size(), taken_ + kMaxEntriesAhead);
    while (position < horizon && jobs_[position].Index != index)
        ++position;
    if (position == horizon)
        return nullptr; // not an entry of the run, or far ahead: the plan was left
    // The entries passed over are not wanted any more.
    for (; taken_ <= position; ++taken_) {
        Slot& slot = slots_[taken_];
        if (slot.Now == State::Waiting) {
            // No worker has it: the call does it, and the workers go on after it.
            slot.Now = State::Gone;
            next_ = std::max(next_, taken_ + 1);
            continue;
        }
        if (taken_ < position) {
            if (slot.Now == State::Done) {
                slot.File.reset();
                Release(taken_);
            }
            slot.Now = State::Gone; // one still running releases itself when it ends
            continue;
        }
        doneCv_.wait(lock, [&slot] { return slot.Now == State::Done; });
        std::unique_ptr<OutputFile> file = std::move(slot.File);
        slot.Now = State::Gone;
        Release(taken_);
        ++taken_;
        workCv_.notify_one();
        return file;
    }
    workCv_.notify_all(); // several jobs may have been dropped
    return nullptr;
}

} // namespace dunzip
