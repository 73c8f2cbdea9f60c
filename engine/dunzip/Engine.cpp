// SPDX-License-Identifier: MIT
// The engine's state between calls (the open archive, the entry sequence, the destination)
// and its three actions.
#include "Engine.h"

#include "DescriptorBudget.h"
#include "EngineCodes.h"
#include "EngineTexts.h"
#include "EntryFacts.h"
#include "Extractor.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <openssl/crypto.h>
#include <sys/stat.h>

namespace dunzip {

namespace {

constexpr size_t kBufferSize = 256 * 1024;
constexpr long kRecheckNs = 250L * 1000 * 1000;

// Sets every byte of an item record the engine does not fill to zero.
void ClearItem(ENGINEITEMSTRUCT& item) {
    item = ENGINEITEMSTRUCT{};
}

// Every extracted entry's DOS time is turned into local time; with TZ unset the C library looks
// at /etc/localtime again for each one. Naming that same zone keeps extracting many entries fast
// and shows the same times: an unset TZ means /etc/localtime to
// the C library and to Qt alike. What changes: child processes inherit the value, and a change
// of the system's zone while the program runs is seen only by a new start. It is set before
// main, while no other thread can be reading the environment; a TZ the user set is kept.
[[gnu::constructor]] void NameTheZone() {
    setenv("TZ", ":/etc/localtime", 0);
}

} // namespace

Engine& Engine::Instance() {
    static Engine engine;
    return engine;
}

Engine::Engine() : buffer_(kBufferSize) {
    // The umask can only be read by setting it; the engine reads it once.
    umask_ = umask(022);
    umask(umask_);
    // A write beyond the file-size limit must fail with EFBIG and end in "disk full", not kill
    // the program; a handler the program installed itself is left alone.
    struct sigaction current {};
    if (sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        std::signal(SIGXFSZ, SIG_IGN);
}

uint16_t Engine::Run(ENGINECMDSTRUCT& cmd) {
    CallbackChannel channel(cmd);
    if (running_)
        return channel.Fail(code::CannotReenter); // a callback called the engine again
    running_ = true;
    const uint16_t rc = Dispatch(cmd, channel);
    running_ = false;
    return channel.Fail(rc);
}

uint16_t Engine::Dispatch(ENGINECMDSTRUCT& cmd, CallbackChannel& channel) {
    // The record's size as this header makes it, or the 80 bytes of the original layout.
    constexpr uint16_t kOriginalSize = 80;
    if ((cmd.StructSize != sizeof(ENGINECMDSTRUCT) && cmd.StructSize != kOriginalSize) ||
        cmd.ZipFileName == nullptr)
        return code::NothingToDo;
    switch (cmd.EngineAction) {
    case DUNZIP_ACTION_COUNT:
        return Count(cmd, channel);
    case DUNZIP_ACTION_NEXT:
        return Next(cmd, channel);
    case DUNZIP_ACTION_EXTRACT:
        return Extract(cmd, channel);
    case DUNZIP_ACTION_TEST:
        return Test(cmd, channel);
    case DUNZIP_ACTION_RELEASE:
        Release(cmd.ZipFileName);
        return code::Ok;
    case DUNZIP_ACTION_END_RUN:
        DropWorkers(true);
        tree_.EndRun();
        return code::Ok;
    case DUNZIP_ACTION_PLAN_RUN:
        // The record's original layout has no list of entries.
        if (cmd.StructSize != sizeof(ENGINECMDSTRUCT))
            return code::NothingToDo;
        return PlanRun(cmd, channel);
    default:
        return code::NothingToDo;
    }
}

uint16_t Engine::Prepare(const char* path, bool mayTrust, const CallbackChannel& channel,
                         const CentralDirectory::Progress& progress) {
    // The calls of one listing or extraction run follow each other closely: the file is looked
    // at again only now and then.
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    const long since =
        (now.tv_sec - checked_.tv_sec) * 1000000000L + (now.tv_nsec - checked_.tv_nsec);
    if (mayTrust && since < kRecheckNs && archive_.IsOpen() && path_ == path)
        return code::Ok;
    checked_ = now;
    if (archive_.IsCurrent(path))
        return code::Ok;
    // The directory of a split set lies in its last segment: while that is as it was, a segment
    // that has gone or changed is asked for again, never read as it now is.
    if (archive_.OnlySegmentsChanged(path)) {
        const uint16_t rc = archive_.AwaitSegments(&channel);
        if (rc != code::Ok)
            checked_ = {}; // the next call looks again
        return rc;
    }
    DropWorkers(false); // they read the archive that is about to close
    next_ = 0;
    path_.clear();
    dirTimes_.Forget();
    const uint16_t rc = archive_.Open(path, progress, &channel);
    if (rc == code::Ok)
        path_ = path;
    return rc;
}

uint16_t Engine::Count(ENGINECMDSTRUCT& cmd, const CallbackChannel& channel) {
    CentralDirectory::Progress progress;
    if (cmd.StatusProc != nullptr)
        progress = [&cmd](uint64_t done, uint64_t total) {
            const auto percent = static_cast<int32_t>(total == 0 ? 100 : done * 100 / total);
            return cmd.StatusProc(nullptr, percent, cmd.StatusProcData) != 0;
        };
    const uint16_t rc = Prepare(cmd.ZipFileName, false, channel, progress);
    if (rc != code::Ok && archive_.DirectoryEncrypted())
        channel.Warn(EngineTexts::EncryptedDirectory(cmd.ZipFileName));
    next_ = 0;
    cmd.EntryCount = rc == code::Ok ? archive_.Count() : 0;
    return rc;
}

uint16_t Engine::Next(ENGINECMDSTRUCT& cmd, const CallbackChannel& channel) {
    if (cmd.ItemInfo == nullptr)
        return code::NothingToDo;
    if (const uint16_t rc = Prepare(cmd.ZipFileName, true, channel); rc != code::Ok)
        return rc;
    if (next_ >= archive_.Count())
        return code::IndexOutOfBounds;
    FillItem(next_++, *cmd.ItemInfo);
    return code::Ok;
}

uint16_t Engine::Extract(ENGINECMDSTRUCT& cmd, CallbackChannel& channel) {
    if (cmd.DestDir == nullptr || cmd.DestDir[0] == '\0')
        return code::NothingToDo;
    if (const uint16_t rc = PrepareEntry(cmd, channel); rc != code::Ok)
        return rc;
    Extractor extractor = ExtractorFor(cmd, channel);
    extractor.UsePrepared(TakePrepared(cmd));
    const uint16_t rc = extractor.Run(cmd.ItemIndex);
    if (rc == code::Cancelled)
        DropWorkers(false); // the run ends: nothing more is decoded
    else
        StartWorkers(cmd);
    return rc;
}

uint16_t Engine::Test(ENGINECMDSTRUCT& cmd, CallbackChannel& channel) {
    if (const uint16_t rc = PrepareEntry(cmd, channel); rc != code::Ok)
        return rc;
    return ExtractorFor(cmd, channel).Test(cmd.ItemIndex);
}

uint16_t Engine::PrepareEntry(ENGINECMDSTRUCT& cmd, CallbackChannel& channel) {
    if (const uint16_t rc = Prepare(cmd.ZipFileName, true, channel); rc != code::Ok)
        return rc;
    if (cmd.ItemIndex >= archive_.Count())
        return code::IndexOutOfBounds;
    if (const uint16_t rc = archive_.PrepareExtraction(cmd.ItemIndex); rc != code::Ok)
        return rc;
    if (cmd.ItemInfo != nullptr)
        FillItem(cmd.ItemIndex, *cmd.ItemInfo);
    return code::Ok;
}

Extractor Engine::ExtractorFor(const ENGINECMDSTRUCT& cmd, CallbackChannel& channel) {
    return Extractor(archive_, tree_, sweeper_, dirTimes_, output_, channel, cmd, buffer_, umask_,
                     streaming_);
}

void Engine::Release(const char* path) {
    if (path_ != path)
        return;
    DropWorkers(true);
    archive_.Close();
    dirTimes_.Forget();
    // What is given back includes the descriptors of the run's subdirectories; the run keeps
    // its destination until it ends.
    tree_.CloseSubdirectories();
    path_.clear();
    next_ = 0;
}

uint16_t Engine::PlanRun(const ENGINECMDSTRUCT& cmd, const CallbackChannel& /*channel*/) {
    DropWorkers(true);
    if (cmd.DestDir == nullptr || cmd.RunIndices == nullptr || cmd.RunCount == 0)
        return code::Ok;
    RunPlan plan;
    plan.Archive = cmd.ZipFileName;
    plan.Indices.assign(cmd.RunIndices, cmd.RunIndices + cmd.RunCount);
    plan.Dest = cmd.DestDir;
    plan.HasPassword = cmd.PasswordFlag == 1 && cmd.PasswordPtr != nullptr;
    if (plan.HasPassword)
        plan.Password = cmd.PasswordPtr;
    plan.LfToCrLf = cmd.LfToCrLfFlag != 0;
    plan_ = std::move(plan);
    return code::Ok;
}

void Engine::StartWorkers(const ENGINECMDSTRUCT& cmd) {
    // Split sets read through one segment descriptor at a time: their entries stay in the calls.
    if (!plan_ || plan_->Started || tree_.Root() < 0 || archive_.IsSplit() ||
        plan_->Archive != path_ || plan_->Dest != cmd.DestDir)
        return;
    const std::vector<uint32_t>& indices = plan_->Indices;
    const auto at = std::find(indices.begin(), indices.end(), cmd.ItemIndex);
    if (at == indices.end())
        return;
    plan_->Started = true;
    const unsigned count = WorkAhead::WorkerCount();
    if (count == 0 || at + 1 == indices.end())
        return;
    std::vector<WorkAhead::Job> jobs;
    jobs.reserve(static_cast<size_t>(indices.end() - at - 1));
    for (auto it = at + 1; it != indices.end(); ++it)
        jobs.push_back(JobOf(*it));
    // A short run starts no more threads than it has entries to hand them.
    const auto threads = static_cast<unsigned>(std::min<size_t>(count, jobs.size()));
    workers_ = std::make_unique<WorkAhead>(archive_, output_, tree_.Root(), std::move(jobs),
                                           plan_->Password, threads, DescriptorBudget::Now().Ahead);
    output_.HoldReplacedWith(
        [workers = workers_.get()](int fd) { return workers->HoldReplaced(fd); });
}

WorkAhead::Job Engine::JobOf(uint32_t index) const {
    WorkAhead::Job job;
    job.Index = index;
    if (index >= archive_.Count())
        return job;
    const CdEntry& cd = archive_.Entry(index);
    const EntryFacts facts(cd, archive_.Name(index));
    // Methods whose decoders keep little memory; the others, and entries a question may come
    // with or that are not plain files, are done in their calls.
    constexpr uint16_t kSmallMethods[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 12};
    const bool small = std::find(std::begin(kSmallMethods), std::end(kSmallMethods), cd.Method) !=
                       std::end(kSmallMethods);
    const bool needsPassword =
        facts.IsEncrypted() && (!plan_->HasPassword || facts.IsStrongEncrypted());
    job.Decodable = small && !needsPassword && !facts.IsDirectory() && !facts.IsVolumeLabel() &&
                    !facts.IsSymlink() && !archive_.NameHasNul(index) &&
                    cd.UncompressedSize <= WorkAhead::kMaxBytesAhead;
    if (!job.Decodable)
        return job;
    job.Size = cd.UncompressedSize;
    job.Permissions = facts.Permissions(umask_);
    if (plan_->LfToCrLf)
        job.LineEnds =
            facts.IsMarkedText() ? LineEndTranslator::Mode::Text : LineEndTranslator::Mode::Sniff;
    return job;
}

std::unique_ptr<OutputFile> Engine::TakePrepared(const ENGINECMDSTRUCT& cmd) {
    if (workers_ == nullptr)
        return nullptr;
    if (plan_->Dest != cmd.DestDir) {
        DropWorkers(false); // the run went elsewhere
        return nullptr;
    }
    std::unique_ptr<OutputFile> file = workers_->Take(cmd.ItemIndex);
    if (file == nullptr)
        return nullptr;
    // Decoded with the plan's options: used only when the call asks for the same.
    const EntryFacts facts(archive_.Entry(cmd.ItemIndex), archive_.Name(cmd.ItemIndex));
    const char* password = cmd.PasswordFlag == 1 ? cmd.PasswordPtr : nullptr;
    const bool samePassword =
        !facts.IsEncrypted() || (password != nullptr && plan_->Password == password);
    if (!samePassword || (cmd.LfToCrLfFlag != 0) != plan_->LfToCrLf)
        return nullptr;
    return file;
}

void Engine::DropWorkers(bool forget) {
    output_.HoldReplacedWith({});
    workers_.reset();
    if (forget && plan_) {
        OPENSSL_cleanse(plan_->Password.data(), plan_->Password.size());
        plan_.reset();
    }
}

void Engine::FillItem(uint32_t index, ENGINEITEMSTRUCT& item) {
    const CdEntry& cd = archive_.Entry(index);
    const char* name = archive_.Name(index);
    const EntryFacts facts(cd, name);
    ClearItem(item);
    item.Index = index;
    item.OriginalSize = static_cast<int64_t>(cd.UncompressedSize);
    item.CompressedSize = static_cast<int64_t>(cd.CompressedSize);
    item.MethodNumber = static_cast<int16_t>(cd.Method);
    item.HasPath = std::strchr(name, '/') != nullptr ? 1 : 0;
    facts.DateTimeText(item.DateTimeText, sizeof item.DateTimeText);
    item.StoredName = name;
    item.AttrBits = facts.AttrBits();
    item.EntryFlags = facts.IsEncrypted() ? 0x80 : 0;
    item.Crc32 = cd.Crc32;
}

} // namespace dunzip
