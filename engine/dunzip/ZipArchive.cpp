// SPDX-License-Identifier: MIT
// The one open archive: its descriptor (or split set) and our own central-directory facts.
#include "ZipArchive.h"

#include "DirectoryEncryption.h"
#include "EngineCodes.h"
#include "SplitPatcher.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dunzip {

ZipArchive::~ZipArchive() {
    Close();
}

// Also run at the start of each Open, so it must work with nothing open: fd_ at -1 skips the
// close. What reads through the descriptor is dropped before the descriptor itself.
void ZipArchive::Close() {
    segments_.reset();
    input_ = FileInput(-1);
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    directoryEncrypted_ = false;
    path_.clear();
    file_.clear();
    cd_.Clear();
    // The swap gives the memory back, which clear() need not do. Empty also tells
    // PrepareExtraction that the full search has not been done.
    std::vector<bool>().swap(overlaps_);
    singleChecks_ = 0;
    singleOverlaps_ = false;
}

bool ZipArchive::Identify(const char* path, Identity& id, int& err) {
    struct stat st {};
    if (stat(path, &st) != 0) {
        err = errno;
        return false;
    }
    id.Dev = st.st_dev;
    id.Ino = st.st_ino;
    id.Size = st.st_size;
    id.MtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // A directory fails with EISDIR although stat succeeded; id is filled in by then all the same.
    err = S_ISDIR(st.st_mode) ? EISDIR : 0;
    return err == 0;
}

// path is compared as text with the one given to Open, while the file looked at is file_, the last
// segment in a split set. Another spelling of the same path counts as not current.
bool ZipArchive::IsCurrent(const char* path) const {
    if (fd_ < 0 || path_ != path)
        return false;
    Identity now;
    int err = 0;
    return Identify(file_.c_str(), now, err) && now == identity_ &&
           (segments_ == nullptr || segments_->Unchanged());
}

// Tells a change in the other segments from one in the last file, for which it returns false just
// as for an archive without segments.
bool ZipArchive::OnlySegmentsChanged(const char* path) const {
    if (fd_ < 0 || path_ != path || segments_ == nullptr)
        return false;
    Identity now;
    int err = 0;
    return Identify(file_.c_str(), now, err) && now == identity_ && !segments_->Unchanged();
}

uint16_t ZipArchive::AwaitSegments(const CallbackChannel* channel) {
    return segments_ != nullptr ? segments_->Reconfirm(channel) : code::Ok;
}

uint16_t ZipArchive::Open(const char* path, const CentralDirectory::Progress& progress,
                          const CallbackChannel* channel) {
    Close();
    const std::string file = SegmentSet::LastSegmentOf(path);
    // Taken before the file is opened: if another file takes its place in between, identity_ keeps
    // the old facts and IsCurrent reports the mismatch.
    Identity id;
    int err = 0;
    if (!Identify(file.c_str(), id, err))
        return err == ENOENT || err == ENOTDIR ? code::NotFound : code::CannotOpen;
    if (id.Size == 0)
        return code::EmptyZip;
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return code::CannotOpen;
    // Set before reading because OpenSplit needs file_; a failure below clears both again.
    path_ = path;
    file_ = file;
    uint16_t rc = cd_.Read(FileInput(fd), static_cast<uint64_t>(id.Size), progress);
    if (rc == code::SplitArchive)
        rc = OpenSplit(fd, static_cast<uint64_t>(id.Size), progress, channel);
    if (rc != code::Ok) {
        // Looked up only after a failure, while fd is still open. The flag outlasts this failed
        // call, until the next Close.
        directoryEncrypted_ = DirectoryEncryption::Detect(fd, static_cast<uint64_t>(id.Size));
        path_.clear();
        file_.clear();
        // fd_ is still -1 here, so Close would not close this descriptor.
        close(fd);
        cd_.Clear();
        return rc;
    }
    fd_ = fd;
    input_ = FileInput(fd);
    identity_ = id;
    return code::Ok;
}

uint16_t ZipArchive::OpenSplit(int fd, uint64_t size, const CentralDirectory::Progress& progress,
                               const CallbackChannel* channel) {
    uint32_t lastDisk = 0;
    if (!SplitPatcher::LastDisk(FileInput(fd), size, lastDisk) || lastDisk == 0)
        return code::SplitArchive;
    auto set = std::make_unique<SegmentSet>();
    if (const uint16_t rc = set->Open(file_, lastDisk, channel); rc != code::Ok)
        return rc;
    std::vector<BytePatch> patches;
    if (const uint16_t rc = SplitPatcher::Compute(*set, patches); rc != code::Ok)
        return rc;
    // The patches must be in place before the directory is read through the set. segments_ takes
    // the set only once that read succeeds; until then any return frees it.
    set->SetPatches(std::move(patches));
    if (const uint16_t rc = cd_.Read(*set, set->Size(), progress); rc != code::Ok)
        return rc;
    segments_ = std::move(set);
    return code::Ok;
}

uint16_t ZipArchive::PrepareExtraction(uint32_t i) {
    if (!overlaps_.empty() || cd_.Entries().empty())
        return code::Ok;
    // The first kSingleChecks calls test just their own entry, and singleOverlaps_ holds the
    // answer for the latest one only. The next call searches the whole directory once, and later
    // calls return at the top while overlaps_ is filled.
    if (singleChecks_ < kSingleChecks) {
        ++singleChecks_;
        singleOverlaps_ = cd_.Overlaps(i);
        return code::Ok;
    }
    overlaps_ = cd_.FindOverlaps();
    return code::Ok;
}

bool ZipArchive::NameHasNul(uint32_t i) const {
    const std::vector<uint32_t>& nul = cd_.NulNames();
    // The binary search relies on NulNames being in ascending order.
    return std::binary_search(nul.begin(), nul.end(), i);
}

} // namespace dunzip
