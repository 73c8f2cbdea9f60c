// SPDX-License-Identifier: MIT
// Works out what makes a split set read as one archive: its disk numbers and disk-relative
// offsets shown as those of a single file.
#include "SplitPatcher.h"

#include "EngineCodes.h"
#include "ZipLayout.h"

#include <algorithm>

namespace dunzip {

namespace {

using namespace layout;
constexpr uint32_t kFull32 = 0xFFFFFFFF;
constexpr uint16_t kFull16 = 0xFFFF;

// Shows value, bytes long (2, 4 or 8), little-endian at position at.
void Put(std::vector<BytePatch>& patches, uint64_t at, uint64_t value, int bytes) {
    for (int k = 0; k < bytes; k += 2)
        patches.emplace_back(at + static_cast<uint64_t>(k),
                             static_cast<uint16_t>(value >> (8 * k)));
}

// Reads the directory a window at a time, so that a large one costs few reads.
class Window {
public:
    explicit Window(const ArchiveInput& in) : in_(in) {}
    // len bytes at at, or null when they cannot be read.
    const uint8_t* Get(uint64_t at, size_t len, uint64_t end) {
        if (at < at_ || at + len > at_ + buf_.size()) {
            constexpr size_t kSize = size_t{1} << 20;
            at_ = at;
            buf_.resize(static_cast<size_t>(std::min<uint64_t>(kSize, end - at)));
            if (buf_.size() < len || !in_.ReadAt(at, buf_.data(), buf_.size())) {
                buf_.clear();
                return nullptr;
            }
        }
        return buf_.data() + (at - at_);
    }

private:
    const ArchiveInput& in_;
    std::vector<uint8_t> buf_;
    uint64_t at_ = 0;
};

} // namespace

bool SplitPatcher::FindEnd(const ArchiveInput& in, uint64_t from, uint64_t size, uint64_t& at) {
    if (size < kEndSize)
        return false;
    // The end record is the last 22 bytes before a comment of at most 65535 bytes; the last one
    // whose comment fits the file wins.
    std::vector<uint8_t> tail(static_cast<size_t>(std::min<uint64_t>(size, 65535 + kEndSize)));
    const uint64_t tailAt = from + size - tail.size();
    if (!in.ReadAt(tailAt, tail.data(), tail.size()))
        return false;
    for (size_t i = tail.size() - kEndSize + 1; i-- > 0;) {
        if (U32(&tail[i]) == kEndSig && i + kEndSize + U16(&tail[i + 20]) <= tail.size()) {
            at = tailAt + i;
            return true;
        }
    }
    return false;
}

bool SplitPatcher::LastDisk(const ArchiveInput& in, uint64_t size, uint32_t& disk) {
    uint64_t at = 0;
    uint8_t rec[kEndSize];
    if (!FindEnd(in, 0, size, at) || !in.ReadAt(at, rec, sizeof rec))
        return false;
    disk = U16(rec + 4);
    uint8_t loc[kLocatorSize];
    if (disk == kFull16 && at >= kLocatorSize && in.ReadAt(at - kLocatorSize, loc, sizeof loc) &&
        U32(loc) == kZip64LocatorSig && U32(loc + 16) > 0)
        disk = U32(loc + 16) - 1;
    return true;
}

uint16_t SplitPatcher::ReadZip64End(const SegmentSet& set, End& end) {
    const uint32_t last = set.Disks() - 1;
    uint8_t loc[kLocatorSize], z[kZip64EndSize];
    if (end.At < set.Base(last) + kLocatorSize ||
        !set.ReadAt(end.At - kLocatorSize, loc, sizeof loc) || U32(loc) != kZip64LocatorSig)
        return code::Ok; // no ZIP64 end record: the plain one holds
    const uint32_t disk = U32(loc + 4);
    if (disk > last)
        return code::SplitArchive;
    end.LocatorAt = end.At - kLocatorSize;
    end.Zip64At = set.Base(disk) + U64(loc + 8);
    if (end.Zip64At < set.Base(disk) || !set.ReadAt(end.Zip64At, z, sizeof z) ||
        U32(z) != kZip64EndSig)
        return code::BadStructure;
    end.Zip64 = true;
    end.Entries = U64(z + 32);
    end.CdSize = U64(z + 40);
    end.CdOffset = U64(z + 48);
    end.CdDisk = U32(z + 20);
    return code::Ok;
}

uint16_t SplitPatcher::ReadEnds(const SegmentSet& set, End& end, std::vector<BytePatch>& patches) {
    const uint32_t last = set.Disks() - 1;
    uint8_t rec[kEndSize];
    if (!FindEnd(set, set.Base(last), set.SegmentSize(last), end.At) ||
        !set.ReadAt(end.At, rec, sizeof rec))
        return code::BadStructure;
    end.Entries = U16(rec + 10);
    end.CdSize = U32(rec + 12);
    end.CdOffset = U32(rec + 16);
    end.CdDisk = U16(rec + 6);
    if (const uint16_t rc = ReadZip64End(set, end); rc != code::Ok)
        return rc;
    if (end.CdDisk > last)
        return code::SplitArchive;
    const uint64_t cdAt = set.Base(end.CdDisk) + end.CdOffset;
    if (cdAt < end.CdOffset)
        return code::UnexpectedEnd;
    Put(patches, end.At + 4, 0, 4);             // this disk, the directory's disk
    Put(patches, end.At + 8, U16(rec + 10), 2); // entries on this disk: all of them
    if (!end.Zip64 && cdAt >= kFull32)
        return code::SplitArchive;
    if (U32(rec + 16) != kFull32 || !end.Zip64)
        Put(patches, end.At + 16, std::min<uint64_t>(cdAt, kFull32), 4);
    if (end.Zip64) {
        Put(patches, end.LocatorAt + 4, 0, 4);
        Put(patches, end.LocatorAt + 8, end.Zip64At, 8);
        Put(patches, end.LocatorAt + 16, 1, 4); // one disk in all
        Put(patches, end.Zip64At + 16, 0, 8);   // this disk, the directory's disk
        Put(patches, end.Zip64At + 24, end.Entries, 8);
        Put(patches, end.Zip64At + 48, cdAt, 8);
    }
    return code::Ok;
}

bool SplitPatcher::FindSlots(const uint8_t* p, uint64_t at, Slot& offset, Slot& disk) {
    const size_t nameLen = U16(p + 28), extraLen = U16(p + 30);
    const bool sizesFull[2] = {U32(p + 24) == kFull32, U32(p + 20) == kFull32};
    const bool offsetFull = offset.Value == kFull32, diskFull = disk.Value == kFull16;
    if (!offsetFull && !diskFull)
        return true;
    // The ZIP64 field holds the full slots in this order: the sizes, the offset, the disk.
    const uint8_t* x = p + kCentralSize + nameLen;
    size_t q = 0;
    while (q + 4 <= extraLen && U16(x + q) != 0x0001)
        q += 4 + static_cast<size_t>(U16(x + q + 2));
    if (q + 4 > extraLen)
        return false;
    const size_t fieldLen = std::min<size_t>(U16(x + q + 2), extraLen - q - 4);
    const uint8_t* field = x + q + 4;
    const uint64_t fieldAt = at + kCentralSize + nameLen + q + 4;
    size_t slot = 8 * size_t(sizesFull[0] + sizesFull[1]);
    if (offsetFull) {
        if (slot + 8 > fieldLen)
            return false;
        offset = {U64(field + slot), fieldAt + slot, 8};
        slot += 8;
    }
    if (diskFull) {
        if (slot + 4 > fieldLen)
            return false;
        disk = {U32(field + slot), fieldAt + slot, 4};
    }
    return true;
}

uint16_t SplitPatcher::PatchRecord(const SegmentSet& set, const uint8_t* p, uint64_t at,
                                   std::vector<BytePatch>& patches) {
    Slot offset{U32(p + 42), at + 42, 4}, disk{U16(p + 34), at + 34, 2};
    if (!FindSlots(p, at, offset, disk))
        return code::Ok; // no ZIP64 field for a full slot: the directory reader refuses it
    if (disk.Value >= set.Disks())
        return code::SplitArchive;
    // A header past the end of its segment lies in one cut short: nothing is there to read.
    const auto d = static_cast<uint32_t>(disk.Value);
    const uint64_t whole =
        offset.Value < set.SegmentSize(d) ? set.Base(d) + offset.Value : set.Size();
    if (offset.Bytes == 4 && whole >= kFull32)
        return code::SplitArchive;
    Put(patches, disk.At, 0, disk.Bytes);
    Put(patches, offset.At, whole, offset.Bytes);
    return code::Ok;
}

uint16_t SplitPatcher::PatchRecords(const SegmentSet& set, const End& end,
                                    std::vector<BytePatch>& patches) {
    const uint64_t cdAt = set.Base(end.CdDisk) + end.CdOffset;
    if (cdAt >= set.Size())
        return code::Ok; // the directory reader finds no directory there
    const uint64_t cdEnd = cdAt + std::min(end.CdSize, set.Size() - cdAt);
    Window window(set);
    uint64_t at = cdAt;
    for (uint64_t i = 0; i < end.Entries && at + kCentralSize <= cdEnd; ++i) {
        const uint8_t* p = window.Get(at, kCentralSize, cdEnd);
        if (p == nullptr || U32(p) != kCentralSig)
            break; // the directory reader tells what is wrong here
        const size_t used = kCentralSize + U16(p + 28) + U16(p + 30) + U16(p + 32);
        if (at + used > cdEnd || (p = window.Get(at, used, cdEnd)) == nullptr)
            break;
        if (const uint16_t rc = PatchRecord(set, p, at, patches); rc != code::Ok)
            return rc;
        at += used;
    }
    return code::Ok;
}

uint16_t SplitPatcher::Compute(const SegmentSet& set, std::vector<BytePatch>& patches) {
    patches.clear();
    End end;
    if (const uint16_t rc = ReadEnds(set, end, patches); rc != code::Ok)
        return rc;
    return PatchRecords(set, end, patches);
}

} // namespace dunzip
