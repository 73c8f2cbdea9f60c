// SPDX-License-Identifier: MIT
// Our own read of the end records and the central directory.
#include "CentralDirectory.h"

#include "Crc32.h"
#include "EngineCodes.h"
#include "ZipLayout.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <numeric>

namespace dunzip {

namespace {

using namespace layout;
constexpr uint64_t kLocalHeaderSize = 30;

bool ReadAt(const ArchiveInput& in, uint64_t pos, uint8_t* buf, size_t len) {
    return in.ReadAt(pos, buf, len);
}

uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// Fills the full 32-bit slots (sizes, offset; disk) from a ZIP64 field f of len bytes, in that
// order. The field holds exactly the values of the full slots, or all four (or the first three)
// agreeing with what the record says: anything else gives an entry two different sizes or
// places, and the directory is inconsistent.
bool TakeZip64(const uint8_t* f, size_t len, uint64_t* const slots[3], uint32_t disk) {
    size_t at = 0;
    bool inside = true; // every value read lay within the field
    for (int k = 0; k < 3; ++k) {
        if (*slots[k] != 0xFFFFFFFF)
            continue;
        inside = inside && at + 8 <= len;
        *slots[k] = inside ? U64(f + at) : 0;
        at += 8;
    }
    if (disk == 0xFFFF) {
        inside = inside && at + 4 <= len;
        disk = inside ? U32(f + at) : 0;
        at += 4;
    }
    if (inside && at == len)
        return true;
    if (len != 24 && len != 28)
        return false;
    return (len == 24 || U32(f + 24) == disk) && *slots[0] == U64(f) && *slots[1] == U64(f + 8) &&
           *slots[2] == U64(f + 16);
}

// The modification time of an extended-timestamp field: a flags byte whose bit 0 says that
// a signed 32-bit Unix time follows. A damaged field gives none rather than a refusal.
int64_t ExtendedTime(const uint8_t* f, size_t len) {
    if (len < 5 || (f[0] & 0x01) == 0)
        return CdEntry::kNoUtcTime;
    return static_cast<int32_t>(U32(f + 1));
}

// The modification time of an NTFS field: 4 reserved bytes, then tagged attributes; tag 1
// (24 bytes) starts with the time in 100-ns ticks since 1601-01-01 UTC.
int64_t NtfsTime(const uint8_t* f, size_t len) {
    constexpr int64_t kTicksPerSecond = 10000000;
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
    for (size_t q = 4; q + 4 <= len; q += 4 + static_cast<size_t>(U16(f + q + 2))) {
        const uint16_t tag = U16(f + q), size = U16(f + q + 2);
        if (q + 4 + size > len)
            break;
        if (tag == 1 && size >= 8)
            return static_cast<int64_t>(U64(f + q + 4) / kTicksPerSecond) - kSecondsFrom1601To1970;
    }
    return CdEntry::kNoUtcTime;
}

} // namespace

bool CentralDirectory::HasSignature(const ArchiveInput& in, uint64_t pos, uint32_t sig) {
    uint8_t buf[4];
    return ReadAt(in, pos, buf, sizeof buf) && U32(buf) == sig;
}

bool CentralDirectory::ReadTail(const ArchiveInput& in, uint64_t size, std::vector<uint8_t>& tail,
                                uint64_t& tailStart) {
    // The end record is the last 22 bytes before a comment of at most 65535 bytes.
    const uint64_t want = std::min<uint64_t>(size, 65535 + kEndSize);
    tailStart = size - want;
    tail.resize(want);
    return ReadAt(in, tailStart, tail.data(), tail.size());
}

void CentralDirectory::Clear() {
    std::vector<CdEntry>().swap(entries_);
    std::vector<char>().swap(names_);
    std::vector<uint32_t>().swap(nulNames_);
}

uint16_t CentralDirectory::Read(const ArchiveInput& in, uint64_t size, const Progress& progress) {
    Clear();
    prefix_ = 0;
    std::vector<uint8_t> tail;
    uint64_t tailStart = 0;
    if (size < kEndSize || !ReadTail(in, size, tail, tailStart))
        return HasSignature(in, 0, 0x04034b50) ? code::UnexpectedEnd : code::BadStructure;
    // Several candidates can exist (a zip inside the comment): the first valid one from the end
    // wins, and a failure is kept to explain why none did.
    uint16_t failure = HasSignature(in, 0, 0x04034b50) ? code::UnexpectedEnd : code::BadStructure;
    for (size_t i = tail.size() - kEndSize + 1; i-- > 0;) {
        if (U32(&tail[i]) != kEndSig)
            continue;
        // What looks like a ZIP64 locator may be bytes of a name: where reading by it fails, an
        // end record that needs no ZIP64 one is read on its own.
        for (const bool zip64 : {true, false}) {
            EndRecord end;
            const bool found = ReadEnd(in, size, tailStart + i, &tail[i], end, failure, zip64);
            uint16_t rc = found ? ReadRecords(in, size, end, progress) : failure;
            // A directory that reads but is inconsistent ends the search.
            if (rc == code::Ok && (end.Refusal != code::Ok || refusal_ != code::Ok)) {
                rc = end.Refusal != code::Ok ? end.Refusal : refusal_;
                Clear();
                return rc;
            }
            if (rc == code::Ok || rc == code::Cancelled || rc == code::OutOfMemory)
                return rc;
            failure = rc;
            if (!end.Zip64 || !PlainSuffices(&tail[i]))
                break;
        }
    }
    return failure;
}

bool CentralDirectory::PlainSuffices(const uint8_t* rec) {
    return U16(rec + 4) != 0xFFFF && U16(rec + 6) != 0xFFFF && U16(rec + 8) != 0xFFFF &&
           U16(rec + 10) != 0xFFFF && U32(rec + 12) != 0xFFFFFFFF && U32(rec + 16) != 0xFFFFFFFF;
}

bool CentralDirectory::ReadEnd(const ArchiveInput& in, uint64_t size, uint64_t pos,
                               const uint8_t* rec, EndRecord& end, uint16_t& failure, bool zip64) {
    end.Disk = U16(rec + 4);
    end.CdDisk = U16(rec + 6);
    end.Entries = U16(rec + 10);
    end.DiskEntries = U16(rec + 8);
    end.CdSize = U32(rec + 12);
    end.CdOffset = U32(rec + 16);
    uint64_t cdEnd = pos;
    if (zip64 && !ReadZip64End(in, size, pos, end, cdEnd)) {
        failure = code::BadStructure;
        return false;
    }
    if (end.Disk != 0 || end.CdDisk != 0) {
        failure = code::SplitArchive;
        return false;
    }
    // The entries of this disk must be all of them, and the comment must fit in the file.
    const uint64_t commentEnd = pos + kEndSize + U16(rec + 20);
    if (end.DiskEntries != end.Entries || commentEnd > size)
        end.Refusal = code::BadStructure;
    if (end.Zip64 && (end.Zip64Disks != 1 || end.DiskEntries != end.Entries))
        end.Refusal = code::SplitArchive;
    if (end.Entries == 0 && end.CdSize == 0) {
        // Even an empty directory lies before its end record.
        if (end.CdOffset > pos) {
            failure = code::BadStructure;
            return false;
        }
        prefix_ = 0;
        cdStart_ = std::min<uint64_t>(end.CdOffset, cdEnd);
        return true;
    }
    if (!LocateDirectory(in, size, cdEnd, end, failure))
        return false;
    // The ZIP64 end record must be where the locator says, in the archive's own offsets.
    if (end.Zip64 && end.Zip64At != SaturatingAdd(end.Zip64Stated, prefix_))
        end.Refusal = code::BadStructure;
    return true;
}

bool CentralDirectory::ReadZip64End(const ArchiveInput& in, uint64_t size, uint64_t pos,
                                    EndRecord& end, uint64_t& cdEnd) {
    uint8_t loc[kLocatorSize];
    if (pos < kLocatorSize + kZip64EndSize || !ReadAt(in, pos - kLocatorSize, loc, sizeof loc) ||
        U32(loc) != kZip64LocatorSig)
        return true; // no ZIP64 end record: the plain one holds
    end.Zip64 = true;
    const uint64_t stated = U64(loc + 8);
    const uint64_t expected = pos - kLocatorSize - kZip64EndSize;
    const uint64_t at = stated < size && HasSignature(in, stated, kZip64EndSig) ? stated : expected;
    uint8_t z[kZip64EndSize];
    if (!ReadAt(in, at, z, sizeof z) || U32(z) != kZip64EndSig)
        return false;
    end.Disk = U32(z + 16);
    end.CdDisk = U32(z + 20);
    end.Entries = U64(z + 32);
    end.DiskEntries = U64(z + 24);
    end.Zip64 = true;
    end.Zip64At = at;
    end.Zip64Stated = stated;
    end.Zip64Disks = U32(loc + 16);
    // The locator's disk of the ZIP64 end record, read as two halves that defer to the record
    // when full: another disk is a split archive.
    const uint32_t disks = U16(loc + 4) == 0xFFFF ? U32(z + 16) : U16(loc + 4);
    const uint32_t endDisk = U16(loc + 6) == 0xFFFF ? U32(z + 20) : U16(loc + 6);
    if (disks != 0 || endDisk != 0)
        end.Refusal = code::SplitArchive;
    end.CdSize = U64(z + 40);
    end.CdOffset = U64(z + 48);
    cdEnd = at;
    return true;
}

bool CentralDirectory::LocateDirectory(const ArchiveInput& in, uint64_t size, uint64_t cdEnd,
                                       const EndRecord& end, uint16_t& failure) {
    if (end.CdSize > cdEnd) {
        failure =
            end.CdOffset > size || end.CdSize > size ? code::UnexpectedEnd : code::BadStructure;
        return false;
    }
    // Offsets as stored, or counted from an archive that follows some other data (a stub).
    if (end.CdOffset <= cdEnd - end.CdSize && HasSignature(in, end.CdOffset, kCentralSig)) {
        prefix_ = 0;
        cdStart_ = end.CdOffset;
        return true;
    }
    const uint64_t real = cdEnd - end.CdSize;
    if (real > end.CdOffset && HasSignature(in, real, kCentralSig)) {
        prefix_ = real - end.CdOffset;
        cdStart_ = real;
        return true;
    }
    failure =
        SaturatingAdd(end.CdOffset, end.CdSize) > size ? code::UnexpectedEnd : code::BadStructure;
    return false;
}

void CentralDirectory::Refuse(uint16_t code) {
    if (refusal_ == code::Ok)
        refusal_ = code;
}

uint16_t CentralDirectory::ReadRecords(const ArchiveInput& in, uint64_t size, const EndRecord& end,
                                       const Progress& progress) {
    Clear();
    refusal_ = code::Ok;
    if (end.CdSize > size - cdStart_)
        return code::UnexpectedEnd;
    // The directory is read through a window of bounded size. A stated count costs memory only
    // as far as the directory's real bytes (within the file) could back it.
    constexpr size_t kMaxRecord = kCentralSize + 3 * size_t{65535};
    constexpr size_t kWindow = size_t{1} << 20;
    const uint64_t backed = std::min(end.Entries, end.CdSize / kCentralSize);
    // A sparse file backs any size without real records behind it: beyond these caps the
    // blocks grow only as records are actually read.
    constexpr uint64_t kReservedEntries = uint64_t{1} << 20;
    constexpr uint64_t kReservedNames = uint64_t{32} << 20;
    try {
        entries_.reserve(static_cast<size_t>(std::min(backed, kReservedEntries)));
        names_.reserve(static_cast<size_t>(
            std::min(end.CdSize - backed * kCentralSize + backed, kReservedNames)));
    } catch (const std::bad_alloc&) {
        Clear();
        return code::OutOfMemory;
    }
    const uint64_t cdEnd = cdStart_ + end.CdSize;
    std::vector<uint8_t> window;
    uint64_t windowAt = cdStart_;
    size_t pos = 0;
    for (uint64_t i = 0; i < end.Entries; ++i) {
        if (window.size() - pos < kMaxRecord && windowAt + window.size() < cdEnd) {
            if (progress && progress(windowAt + pos - cdStart_, end.CdSize))
                return code::Cancelled;
            windowAt += pos;
            pos = 0;
            window.resize(static_cast<size_t>(std::min<uint64_t>(kWindow, cdEnd - windowAt)));
            if (!ReadAt(in, windowAt, window.data(), window.size()))
                return code::UnexpectedEnd;
        }
        size_t used = 0;
        if (const uint16_t rc = ParseRecord(window.data() + pos, window.size() - pos, used);
            rc != code::Ok)
            return rc;
        pos += used;
    }
    // Every byte the end record gives the directory belongs to a record.
    if (windowAt + pos != cdEnd)
        Refuse(code::BadStructure);
    if (names_.capacity() > names_.size() + names_.size() / 4)
        names_.shrink_to_fit();
    if (progress)
        progress(end.CdSize, end.CdSize);
    return code::Ok;
}

uint16_t CentralDirectory::ParseRecord(const uint8_t* p, size_t avail, size_t& used) {
    if (avail < kCentralSize || U32(p) != kCentralSig)
        return code::BadStructure;
    const size_t nameLen = U16(p + 28), extraLen = U16(p + 30), commentLen = U16(p + 32);
    used = kCentralSize + nameLen + extraLen + commentLen;
    if (used > avail)
        return code::BadStructure;
    CdEntry e;
    e.MadeBy = U16(p + 4);
    e.Flags = U16(p + 8);
    e.Method = U16(p + 10);
    e.DosTime = U16(p + 12);
    e.DosDate = U16(p + 14);
    e.Crc32 = U32(p + 16);
    e.CompressedSize = U32(p + 20);
    e.UncompressedSize = U32(p + 24);
    e.ExternalAttr = U32(p + 38);
    e.NameLen = static_cast<uint16_t>(nameLen);
    e.NameCrc = Crc32::Update(0, p + kCentralSize, nameLen);
    e.MarkedText = (U16(p + 36) & 0x0001) != 0;
    uint64_t offset = U32(p + 42);
    NameDecoder::Stored name;
    name.Name = p + kCentralSize;
    name.NameLen = nameLen;
    name.Comment = p + kCentralSize + nameLen + extraLen;
    name.CommentLen = commentLen;
    name.MarkedUtf8 = (e.Flags & 0x0800) != 0;
    name.Host = static_cast<uint8_t>(e.MadeBy >> 8);
    const uint8_t* x = p + kCentralSize + nameLen;
    if (!ReadExtra(x, extraLen, e, offset, p, name))
        Refuse(code::BadStructure);
    // Offsets past what a file position can hold cannot be reached.
    if (offset > uint64_t{INT64_MAX})
        Refuse(code::UnexpectedEnd);
    e.LocalOffset = SaturatingAdd(offset, prefix_);
    // A decoded name takes at most three bytes per stored byte, or the Unicode path field.
    if (names_.size() > UINT32_MAX - (3 * nameLen + extraLen + 1))
        return code::OutOfMemory;
    e.NameAt = static_cast<uint32_t>(names_.size());
    CheckName(name);
    if (!NameDecoder::Append(name, names_)) {
        Refuse(code::BadStructure);
        names_.push_back('\0');
    }
    entries_.push_back(e);
    return code::Ok;
}

void CentralDirectory::CheckName(const NameDecoder::Stored& name) {
    // The record is parsed before it is kept: its index is the count so far.
    const auto index = static_cast<uint32_t>(entries_.size());
    if (std::memchr(name.Name, 0, name.NameLen) != nullptr)
        nulNames_.push_back(index);
}

bool CentralDirectory::ReadExtra(const uint8_t* x, size_t len, CdEntry& e, uint64_t& offset,
                                 const uint8_t* p, NameDecoder::Stored& name) {
    const uint8_t* zip64 = nullptr;
    const uint8_t* aes = nullptr;
    size_t zip64Len = 0, aesLen = 0, q = 0;
    for (; q + 4 <= len; q += 4 + static_cast<size_t>(U16(x + q + 2))) {
        const uint16_t id = U16(x + q), fieldLen = U16(x + q + 2);
        if (q + 4 + fieldLen > len)
            break; // a field that runs past the block: what came before still counts
        const uint8_t* d = x + q + 4;
        if (id == 0x0001 && zip64 == nullptr)
            zip64 = d, zip64Len = fieldLen;
        else if (id == 0x9901 && aes == nullptr)
            aes = d, aesLen = fieldLen;
        else if (id == 0x7075 && name.UnicodePath == nullptr)
            name.UnicodePath = d, name.UnicodePathLen = fieldLen;
        else if ((id == 0x5455 || id == 0x000a) && e.UtcTime == CdEntry::kNoUtcTime)
            e.UtcTime = id == 0x5455 ? ExtendedTime(d, fieldLen) : NtfsTime(d, fieldLen);
    }
    if (e.UncompressedSize == 0xFFFFFFFF || e.CompressedSize == 0xFFFFFFFF ||
        offset == 0xFFFFFFFF) {
        uint64_t* slots[3] = {&e.UncompressedSize, &e.CompressedSize, &offset};
        if (zip64 == nullptr || !TakeZip64(zip64, zip64Len, slots, U16(p + 34)))
            return false;
    }
    if (e.Method != 99)
        return true;
    // WinZip AES: version 1 or 2, vendor "AE", a known strength, then the real method.
    if (aes == nullptr || aesLen != 7 || (U16(aes) != 1 && U16(aes) != 2) || aes[2] != 'A' ||
        aes[3] != 'E' || aes[4] < 1 || aes[4] > 3)
        return false;
    e.AesVersion = static_cast<uint8_t>(U16(aes));
    e.AesStrength = aes[4];
    e.Method = U16(aes + 5);
    return true;
}

bool CentralDirectory::Overlaps(size_t i) const {
    // Two spans (a local header and its data, as in FindOverlaps) share bytes when each starts
    // before the other ends.
    const auto end = [](const CdEntry& e) {
        return SaturatingAdd(SaturatingAdd(e.LocalOffset, kLocalHeaderSize), e.CompressedSize);
    };
    const CdEntry& e = entries_[i];
    const uint64_t eEnd = end(e);
    if (e.LocalOffset < cdStart_ && eEnd > cdStart_)
        return true;
    for (size_t j = 0; j < entries_.size(); ++j) {
        if (j != i && entries_[j].LocalOffset < eEnd && e.LocalOffset < end(entries_[j]))
            return true;
    }
    return false;
}

std::vector<bool> CentralDirectory::FindOverlaps() const {
    std::vector<bool> overlaps(entries_.size(), false);
    std::vector<size_t> order(entries_.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        return entries_[a].LocalOffset < entries_[b].LocalOffset;
    });
    // A local header and its data take at least 30 bytes plus the compressed size; anything
    // that starts inside that span shares bytes with it (a quoted or duplicated entry).
    uint64_t reach = 0;
    size_t owner = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        const CdEntry& e = entries_[order[k]];
        if (k > 0 && e.LocalOffset < reach) {
            overlaps[order[k]] = true;
            overlaps[owner] = true;
        }
        const uint64_t end =
            SaturatingAdd(SaturatingAdd(e.LocalOffset, kLocalHeaderSize), e.CompressedSize);
        if (e.LocalOffset < cdStart_ && end > cdStart_)
            overlaps[order[k]] = true;
        if (end > reach) {
            reach = end;
            owner = order[k];
        }
    }
    return overlaps;
}

} // namespace dunzip
