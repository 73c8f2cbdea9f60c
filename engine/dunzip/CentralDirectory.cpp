// SPDX-License-Identifier: MIT
// Our own read of the end records and the central directory: what libzip keeps to itself.
#include "CentralDirectory.h"

#include "EngineCodes.h"
#include "Utf8Text.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <unistd.h>

namespace dunzip {

namespace {

constexpr uint32_t kEndSig = 0x06054b50;
constexpr uint32_t kZip64EndSig = 0x06064b50;
constexpr uint32_t kZip64LocatorSig = 0x07064b50;
constexpr uint32_t kCentralSig = 0x02014b50;
constexpr size_t kEndSize = 22;
constexpr size_t kZip64EndSize = 56;
constexpr size_t kLocatorSize = 20;
constexpr size_t kCentralSize = 46;
constexpr uint64_t kLocalHeaderSize = 30;

uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(U16(p)) | (static_cast<uint32_t>(U16(p + 2)) << 16);
}
uint64_t U64(const uint8_t* p) {
    return static_cast<uint64_t>(U32(p)) | (static_cast<uint64_t>(U32(p + 4)) << 32);
}

// Adds patches that show the stray bytes after the last whole field of an extra block (x, len
// bytes at file position at) as zero. x[-1] must be readable: a one-byte patch starts there and
// keeps that byte as it is.
void ZeroPadding(const uint8_t* x, size_t len, uint64_t at, std::vector<BytePatch>& out) {
    size_t q = 0;
    while (q + 4 <= len && q + 4 + U16(x + q + 2) <= len)
        q += 4 + static_cast<size_t>(U16(x + q + 2));
    const size_t stray = len - q;
    if (stray == 0 || stray >= 4)
        return;
    bool zero = true;
    for (size_t i = q; i < len; ++i)
        zero = zero && x[i] == 0;
    if (zero)
        return;
    if (stray == 1)
        out.emplace_back(at + q - 1, static_cast<uint16_t>(x[static_cast<ptrdiff_t>(q) - 1]));
    else
        out.emplace_back(at + q, uint16_t{0});
    if (stray == 3)
        out.emplace_back(at + q + 1, uint16_t{0});
}

bool ReadAt(int fd, uint64_t pos, uint8_t* buf, size_t len) {
    size_t done = 0;
    while (done < len) {
        ssize_t n = pread(fd, buf + done, len - done, static_cast<off_t>(pos + done));
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

} // namespace

bool CentralDirectory::HasSignature(int fd, uint64_t pos, uint32_t sig) {
    uint8_t buf[4];
    return ReadAt(fd, pos, buf, sizeof buf) && U32(buf) == sig;
}

bool CentralDirectory::ReadTail(int fd, uint64_t size, std::vector<uint8_t>& tail,
                                uint64_t& tailStart) {
    // The end record is the last 22 bytes before a comment of at most 65535 bytes.
    const uint64_t want = std::min<uint64_t>(size, 65535 + kEndSize);
    tailStart = size - want;
    tail.resize(want);
    return ReadAt(fd, tailStart, tail.data(), tail.size());
}

uint16_t CentralDirectory::Read(int fd, uint64_t size) {
    entries_.clear();
    cdPadding_.clear();
    prefix_ = 0;
    std::vector<uint8_t> tail;
    uint64_t tailStart = 0;
    if (size < kEndSize || !ReadTail(fd, size, tail, tailStart))
        return HasSignature(fd, 0, 0x04034b50) ? code::UnexpectedEnd : code::BadStructure;
    // Several candidates can exist (a zip inside the comment): the first valid one from the end
    // wins, and a failure is kept to explain why none did.
    uint16_t failure = HasSignature(fd, 0, 0x04034b50) ? code::UnexpectedEnd : code::BadStructure;
    for (size_t i = tail.size() - kEndSize + 1; i-- > 0;) {
        if (U32(&tail[i]) != kEndSig)
            continue;
        EndRecord end;
        if (!ReadEnd(fd, size, tailStart + i, &tail[i], end, failure))
            continue;
        uint16_t rc = ReadRecords(fd, size, end);
        if (rc == code::Ok)
            return rc;
        failure = rc;
    }
    return failure;
}

bool CentralDirectory::ReadEnd(int fd, uint64_t size, uint64_t pos, const uint8_t* rec,
                               EndRecord& end, uint16_t& failure) {
    end.Disk = U16(rec + 4);
    end.CdDisk = U16(rec + 6);
    end.Entries = U16(rec + 10);
    end.CdSize = U32(rec + 12);
    end.CdOffset = U32(rec + 16);
    uint64_t cdEnd = pos;
    if (!ReadZip64End(fd, size, pos, end, cdEnd)) {
        failure = code::BadStructure;
        return false;
    }
    if (end.Disk != 0 || end.CdDisk != 0) {
        failure = code::SplitArchive;
        return false;
    }
    if (end.Entries == 0 && end.CdSize == 0) {
        prefix_ = 0;
        cdStart_ = std::min<uint64_t>(end.CdOffset, cdEnd);
        return true;
    }
    return LocateDirectory(fd, size, cdEnd, end, failure);
}

bool CentralDirectory::ReadZip64End(int fd, uint64_t size, uint64_t pos, EndRecord& end,
                                    uint64_t& cdEnd) {
    uint8_t loc[kLocatorSize];
    if (pos < kLocatorSize + kZip64EndSize || !ReadAt(fd, pos - kLocatorSize, loc, sizeof loc) ||
        U32(loc) != kZip64LocatorSig)
        return true; // no ZIP64 end record: the plain one holds
    const uint64_t stated = U64(loc + 8);
    const uint64_t expected = pos - kLocatorSize - kZip64EndSize;
    const uint64_t at = stated < size && HasSignature(fd, stated, kZip64EndSig) ? stated : expected;
    uint8_t z[kZip64EndSize];
    if (!ReadAt(fd, at, z, sizeof z) || U32(z) != kZip64EndSig)
        return false;
    end.Disk = U32(z + 16);
    end.CdDisk = U32(z + 20);
    end.Entries = U64(z + 32);
    end.CdSize = U64(z + 40);
    end.CdOffset = U64(z + 48);
    cdEnd = at;
    return true;
}

bool CentralDirectory::LocateDirectory(int fd, uint64_t size, uint64_t cdEnd, const EndRecord& end,
                                       uint16_t& failure) {
    if (end.CdSize > cdEnd) {
        failure =
            end.CdOffset > size || end.CdSize > size ? code::UnexpectedEnd : code::BadStructure;
        return false;
    }
    // Offsets as stored, or counted from an archive that follows some other data (a stub).
    if (end.CdOffset <= cdEnd - end.CdSize && HasSignature(fd, end.CdOffset, kCentralSig)) {
        prefix_ = 0;
        cdStart_ = end.CdOffset;
        return true;
    }
    const uint64_t real = cdEnd - end.CdSize;
    if (real > end.CdOffset && HasSignature(fd, real, kCentralSig)) {
        prefix_ = real - end.CdOffset;
        cdStart_ = real;
        return true;
    }
    failure =
        SaturatingAdd(end.CdOffset, end.CdSize) > size ? code::UnexpectedEnd : code::BadStructure;
    return false;
}

uint16_t CentralDirectory::ReadRecords(int fd, uint64_t size, const EndRecord& end) {
    entries_.clear();
    cdPadding_.clear();
    nulNames_.clear();
    badUtf8_.clear();
    if (end.CdSize > size - cdStart_)
        return code::UnexpectedEnd;
    // The directory is read through a window of bounded size, and the records are kept as they
    // are found: a stated count or size costs memory only as far as real records back it.
    constexpr size_t kMaxRecord = kCentralSize + 3 * size_t{65535};
    constexpr size_t kWindow = size_t{1} << 20;
    constexpr uint64_t kMaxReserve = 65536;
    entries_.reserve(std::min({end.Entries, end.CdSize / kCentralSize, kMaxReserve}));
    const uint64_t cdEnd = cdStart_ + end.CdSize;
    std::vector<uint8_t> window;
    uint64_t windowAt = cdStart_;
    size_t pos = 0;
    for (uint64_t i = 0; i < end.Entries; ++i) {
        if (window.size() - pos < kMaxRecord && windowAt + window.size() < cdEnd) {
            windowAt += pos;
            pos = 0;
            window.resize(static_cast<size_t>(std::min<uint64_t>(kWindow, cdEnd - windowAt)));
            if (!ReadAt(fd, windowAt, window.data(), window.size()))
                return code::UnexpectedEnd;
        }
        CdEntry e;
        size_t used = 0;
        if (!ParseRecord(window.data() + pos, window.size() - pos, windowAt + pos, used, e))
            return code::BadStructure;
        entries_.push_back(e);
        pos += used;
    }
    return code::Ok;
}

bool CentralDirectory::ParseRecord(const uint8_t* p, size_t avail, uint64_t at, size_t& used,
                                   CdEntry& e) {
    if (avail < kCentralSize || U32(p) != kCentralSig)
        return false;
    const size_t nameLen = U16(p + 28), extraLen = U16(p + 30), commentLen = U16(p + 32);
    used = kCentralSize + nameLen + extraLen + commentLen;
    if (used > avail)
        return false;
    e.MadeBy = U16(p + 4);
    e.Flags = U16(p + 8);
    e.Method = U16(p + 10);
    e.DosTime = U16(p + 12);
    e.DosDate = U16(p + 14);
    e.Crc32 = U32(p + 16);
    e.CompressedSize = U32(p + 20);
    e.UncompressedSize = U32(p + 24);
    e.ExternalAttr = U32(p + 38);
    uint64_t offset = U32(p + 42);
    const uint8_t* x = p + kCentralSize + nameLen;
    for (size_t q = 0; q + 4 <= extraLen;) {
        const uint16_t id = U16(x + q), len = U16(x + q + 2);
        const uint8_t* d = x + q + 4;
        if (q + 4 + len > extraLen)
            break;
        if (id == 0x0001) {
            // Only the fields whose 32-bit slot is full are present, in this order.
            size_t f = 0;
            if (e.UncompressedSize == 0xFFFFFFFF && f + 8 <= len)
                e.UncompressedSize = U64(d + f), f += 8;
            if (e.CompressedSize == 0xFFFFFFFF && f + 8 <= len)
                e.CompressedSize = U64(d + f), f += 8;
            if (offset == 0xFFFFFFFF && f + 8 <= len)
                offset = U64(d + f), f += 8;
        } else if (id == 0x9901 && len >= 7 && e.Method == 99) {
            e.AesVersion = U16(d);
            e.AesStrength = d[4];
            e.Method = U16(d + 5);
            e.AesMethodAt = at + kCentralSize + nameLen + q + 4 + 5;
        }
        q += 4 + static_cast<size_t>(len);
    }
    e.LocalOffset = SaturatingAdd(offset, prefix_);
    CheckName(p + kCentralSize, nameLen, at, e.Flags);
    ZeroPadding(x, extraLen, at + kCentralSize + nameLen, cdPadding_);
    return true;
}

void CentralDirectory::CheckName(const uint8_t* name, size_t size, uint64_t at, uint16_t flags) {
    // The record is parsed before it is kept: its index is the count so far.
    const auto index = static_cast<uint32_t>(entries_.size());
    if (std::memchr(name, 0, size) != nullptr)
        nulNames_.push_back(index);
    if ((flags & 0x0800) != 0 && !Utf8Text::Valid(name, size))
        badUtf8_.emplace_back(at, index);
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
