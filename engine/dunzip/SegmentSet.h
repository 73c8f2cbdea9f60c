// SPDX-License-Identifier: MIT
// The segments of a split archive (name.z01, name.z02, ..., name.zip last) read as one file.
#pragma once

#include "ArchiveInput.h"
#include "CallbackChannel.h"
#include "CentralDirectory.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace dunzip {

class SegmentSet : public ArchiveInput {
public:
    // How often one segment is asked for before the set is given up as one that cannot be
    // completed: an answer of OK to every box would otherwise ask forever.
    static constexpr int kMaxAsks = 5;

    SegmentSet() = default;
    ~SegmentSet() override;
    SegmentSet(const SegmentSet&) = delete;
    SegmentSet& operator=(const SegmentSet&) = delete;

    // Finds the segments of the set whose last one is lastPath, disk number lastDisk (1 or
    // more), and notes their sizes. The first segment must start with the split signature.
    // A missing first segment is asked for with message kind 0 (a = -1), a missing later one
    // with kind 1 (a = its number, b = the count of segments), a first segment without the
    // signature with kind 10 and then kind 0; OK looks again. Returns code::Ok; Cancelled when
    // a box was answered otherwise; SplitArchive when nobody can be asked (channel null or
    // without a message callback), after kMaxAsks answers of OK for one segment, or for more
    // segments than the boxes can number.
    uint16_t Open(const std::string& lastPath, uint32_t lastDisk, const CallbackChannel* channel);
    // Asks again for every segment (but the last) that has gone or whose size is no longer the
    // one found by Open, with the boxes and answers of Open, until it is back as it was; a file
    // of the right size found in its place is taken for it. Returns as Open does.
    uint16_t Reconfirm(const CallbackChannel* channel);
    // The last segment of the set when path names the first one (name.z01, in either case,
    // starting with the split signature) and that segment exists (name.zip, in the case of the
    // first's extension or else the other); otherwise path itself.
    static std::string LastSegmentOf(const std::string& path);
    // Shows patches (positions in the whole set) over the segments' bytes from now on.
    void SetPatches(std::vector<BytePatch> patches);

    // The bytes of all segments one after the other, patches shown.
    int64_t ReadSome(uint64_t pos, uint8_t* buf, size_t len) const override;
    uint64_t Size() const { return size_; }
    uint32_t Disks() const { return static_cast<uint32_t>(segments_.size()); }
    // Where segment disk starts in the whole set, and how long it is.
    uint64_t Base(uint32_t disk) const { return segments_[disk].Base; }
    uint64_t SegmentSize(uint32_t disk) const { return segments_[disk].Size; }
    // True while every segment is still the file that was found.
    bool Unchanged() const;

private:
    struct Segment {
        dev_t Dev = 0;
        ino_t Ino = 0;
        uint64_t Size = 0;
        int64_t MtimeNs = 0;
        uint64_t Base = 0;
        bool operator==(const Segment& o) const {
            return Dev == o.Dev && Ino == o.Ino && Size == o.Size && MtimeNs == o.MtimeNs;
        }
    };
    enum class Found { Yes, Missing, NotFirst };
    std::string PathOf(uint32_t disk) const;
    static bool Probe(const std::string& path, Segment& s);
    static bool StartsAsFirst(const std::string& path);
    Found Look(uint32_t disk, Segment& s) const;
    // Waits for segment disk to be found, of size want unless that is kAnySize.
    static constexpr uint64_t kAnySize = UINT64_MAX;
    uint16_t Await(uint32_t disk, const CallbackChannel* channel, Segment& s,
                   uint64_t want = kAnySize) const;
    int Descriptor(uint32_t disk) const;
    void CloseOpen() const;

    std::string stem_;  // the last segment's path without its extension
    char letter_ = 'z'; // 'z' or 'Z', as the last segment's extension starts
    std::string lastPath_;
    uint32_t lastDisk_ = 0;
    std::vector<Segment> segments_;
    std::vector<BytePatch> patches_;
    uint64_t size_ = 0;
    // One segment is open at a time: a set may hold more segments than a process may open.
    mutable int fd_ = -1;
    mutable uint32_t fdDisk_ = 0;
};

} // namespace dunzip
