// SPDX-License-Identifier: MIT
// The engine's state between calls (the open archive, the entry sequence, the destination)
// and its three actions.
#include "Engine.h"

#include "EngineCodes.h"
#include "EngineTexts.h"
#include "EntryFacts.h"
#include "Extractor.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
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
const struct ZoneNamer {
    ZoneNamer() { setenv("TZ", ":/etc/localtime", 0); }
} kZoneNamer;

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
        tree_.EndRun();
        return code::Ok;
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
    if (const uint16_t rc = Prepare(cmd.ZipFileName, true, channel); rc != code::Ok)
        return rc;
    if (cmd.ItemIndex >= archive_.Count())
        return code::IndexOutOfBounds;
    if (const uint16_t rc = archive_.PrepareExtraction(cmd.ItemIndex); rc != code::Ok)
        return rc;
    if (cmd.ItemInfo != nullptr)
        FillItem(cmd.ItemIndex, *cmd.ItemInfo);
    Extractor extractor(archive_, tree_, sweeper_, dirTimes_, channel, cmd, buffer_, umask_);
    return extractor.Run(cmd.ItemIndex);
}

uint16_t Engine::Test(ENGINECMDSTRUCT& cmd, CallbackChannel& channel) {
    if (const uint16_t rc = Prepare(cmd.ZipFileName, true, channel); rc != code::Ok)
        return rc;
    if (cmd.ItemIndex >= archive_.Count())
        return code::IndexOutOfBounds;
    if (const uint16_t rc = archive_.PrepareExtraction(cmd.ItemIndex); rc != code::Ok)
        return rc;
    if (cmd.ItemInfo != nullptr)
        FillItem(cmd.ItemIndex, *cmd.ItemInfo);
    Extractor extractor(archive_, tree_, sweeper_, dirTimes_, channel, cmd, buffer_, umask_);
    return extractor.Test(cmd.ItemIndex);
}

void Engine::Release(const char* path) {
    if (path_ != path)
        return;
    archive_.Close();
    dirTimes_.Forget();
    // What is given back includes the descriptors of the run's subdirectories; the run keeps
    // its destination until it ends.
    tree_.CloseSubdirectories();
    path_.clear();
    next_ = 0;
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
