// SPDX-License-Identifier: MIT
// The segments of a split archive (name.z01, name.z02, ..., name.zip last) read as one file.
#include "SegmentSet.h"

#include "BytePatches.h"
#include "EngineCodes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dunzip {

namespace {

// What the first segment of a split set starts with.
constexpr uint8_t kSplitSignature[4] = {'P', 'K', 7, 8};

// Message kinds of the Insert Disk boxes and of the wrong first disk.
constexpr uint16_t kInsertNamedDisk = 0;
constexpr uint16_t kInsertDiskOf = 1;
constexpr uint16_t kNotFirstDisk = 10;
constexpr int kOk = 1;

} // namespace

SegmentSet::~SegmentSet() {
    CloseOpen();
}

void SegmentSet::CloseOpen() const {
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}

std::string SegmentSet::PathOf(uint32_t disk) const {
    if (disk == lastDisk_)
        return lastPath_;
    // .z01 to .z99, then .z100 and on, as the writers of split sets number them.
    char ext[16];
    std::snprintf(ext, sizeof ext, ".%c%02u", letter_, static_cast<unsigned>(disk + 1));
    return stem_ + ext;
}

bool SegmentSet::Probe(const std::string& path, Segment& s) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    s.Dev = st.st_dev;
    s.Ino = st.st_ino;
    s.Size = static_cast<uint64_t>(st.st_size);
    s.MtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

bool SegmentSet::StartsAsFirst(const std::string& path) {
    uint8_t head[sizeof kSplitSignature] = {};
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool read = fd >= 0 && pread(fd, head, sizeof head, 0) == sizeof head;
    if (fd >= 0)
        close(fd);
    return read && std::equal(head, head + sizeof head, kSplitSignature);
}

std::string SegmentSet::LastSegmentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        path.size() - dot != 4 || (path[dot + 1] != 'z' && path[dot + 1] != 'Z') ||
        path.compare(dot + 2, 2, "01") != 0 || !StartsAsFirst(path))
        return path;
    const std::string stem = path.substr(0, dot);
    const bool upper = path[dot + 1] == 'Z';
    for (const char* ext : {upper ? ".ZIP" : ".zip", upper ? ".zip" : ".ZIP"}) {
        Segment s;
        if (Probe(stem + ext, s))
            return stem + ext;
    }
    return path;
}

SegmentSet::Found SegmentSet::Look(uint32_t disk, Segment& s) const {
    const std::string path = PathOf(disk);
    if (!Probe(path, s))
        return Found::Missing;
    if (disk != 0)
        return Found::Yes;
    return StartsAsFirst(path) ? Found::Yes : Found::NotFirst;
}

uint16_t SegmentSet::Await(uint32_t disk, const CallbackChannel* channel, Segment& s,
                           uint64_t want) const {
    for (int asked = 0;; ++asked) {
        Found found = Look(disk, s);
        // A segment of another size would move every later one: it is not the disk sought.
        if (found == Found::Yes && want != kAnySize && s.Size != want)
            found = Found::Missing;
        if (found == Found::Yes)
            return code::Ok;
        if (channel == nullptr || !channel->CanAsk() || asked == kMaxAsks)
            return code::SplitArchive;
        if (found == Found::NotFirst)
            channel->AskForDisk(kNotFirstDisk, 0, 0);
        const int answer = disk == 0
                               ? channel->AskForDisk(kInsertNamedDisk, -1, 0)
                               : channel->AskForDisk(kInsertDiskOf, static_cast<int16_t>(disk + 1),
                                                     static_cast<int16_t>(lastDisk_ + 1));
        if (answer != kOk)
            return code::Cancelled;
    }
}

uint16_t SegmentSet::Open(const std::string& lastPath, uint32_t lastDisk,
                          const CallbackChannel* channel) {
    CloseOpen();
    segments_.clear();
    patches_.clear();
    size_ = 0;
    // The boxes number disks with 16 signed bits.
    if (lastDisk == 0 || lastDisk >= INT16_MAX)
        return code::SplitArchive;
    lastPath_ = lastPath;
    lastDisk_ = lastDisk;
    const size_t slash = lastPath.rfind('/');
    const size_t dot = lastPath.rfind('.');
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    stem_ = hasExt ? lastPath.substr(0, dot) : lastPath;
    letter_ = hasExt && dot + 1 < lastPath.size() && lastPath[dot + 1] == 'Z' ? 'Z' : 'z';
    for (uint32_t disk = 0; disk <= lastDisk; ++disk) {
        Segment s;
        if (const uint16_t rc = Await(disk, channel, s); rc != code::Ok) {
            segments_.clear();
            return rc;
        }
        s.Base = size_;
        size_ += s.Size;
        segments_.push_back(s);
    }
    return code::Ok;
}

void SegmentSet::SetPatches(std::vector<BytePatch> patches) {
    patches_ = std::move(patches);
    std::sort(patches_.begin(), patches_.end());
}

uint16_t SegmentSet::Reconfirm(const CallbackChannel* channel) {
    // A descriptor of a file that went away must not be read again.
    CloseOpen();
    for (uint32_t disk = 0; disk < lastDisk_; ++disk) {
        Segment now;
        if (Probe(PathOf(disk), now) && now == segments_[disk])
            continue;
        if (const uint16_t rc = Await(disk, channel, now, segments_[disk].Size); rc != code::Ok)
            return rc;
        now.Base = segments_[disk].Base;
        segments_[disk] = now;
    }
    return code::Ok;
}

bool SegmentSet::Unchanged() const {
    for (uint32_t disk = 0; disk < Disks(); ++disk) {
        Segment now;
        if (!Probe(PathOf(disk), now) || !(now == segments_[disk]))
            return false;
    }
    return true;
}

int SegmentSet::Descriptor(uint32_t disk) const {
    if (fd_ >= 0 && fdDisk_ == disk)
        return fd_;
    CloseOpen();
    const int fd = open(PathOf(disk).c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // The file read must be the one whose size placed the later segments.
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_dev != segments_[disk].Dev ||
        st.st_ino != segments_[disk].Ino ||
        static_cast<uint64_t>(st.st_size) != segments_[disk].Size) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    fd_ = fd;
    fdDisk_ = disk;
    return fd_;
}

int64_t SegmentSet::ReadSome(uint64_t pos, uint8_t* buf, size_t len) const {
    if (pos >= size_ || len == 0)
        return 0;
    len = static_cast<size_t>(std::min<uint64_t>(len, size_ - pos));
    // The segment holding pos: the last one whose base is not beyond it.
    auto it = std::upper_bound(segments_.begin(), segments_.end(), pos,
                               [](uint64_t p, const Segment& s) { return p < s.Base; });
    uint32_t disk = static_cast<uint32_t>(it - segments_.begin()) - 1;
    size_t done = 0;
    while (done < len) {
        while (pos + done >= segments_[disk].Base + segments_[disk].Size)
            ++disk; // an empty segment holds nothing
        const uint64_t at = pos + done - segments_[disk].Base;
        const size_t want =
            static_cast<size_t>(std::min<uint64_t>(len - done, segments_[disk].Size - at));
        const int fd = Descriptor(disk);
        const ssize_t n = fd < 0 ? -1 : pread(fd, buf + done, want, static_cast<off_t>(at));
        if (n < 0 && done == 0)
            return -1;
        if (n <= 0)
            break; // a failure after some bytes, or a segment that became shorter
        done += static_cast<size_t>(n);
    }
    BytePatches::Apply(patches_, buf, pos, pos + done);
    return static_cast<int64_t>(done);
}

} // namespace dunzip
