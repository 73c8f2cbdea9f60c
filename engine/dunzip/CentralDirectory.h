// SPDX-License-Identifier: MIT
// Our own read of the end records and the central directory.
#pragma once

#include "ArchiveInput.h"
#include "NameDecoder.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace dunzip {

// One central-directory record, reduced to what the engine needs: 64 bytes, its name kept apart.
struct CdEntry {
    static constexpr int64_t kNoUtcTime = INT64_MIN;
    uint64_t LocalOffset = 0;    // absolute position of the local header in the file
    uint64_t CompressedSize = 0; // as stored, encryption header included
    uint64_t UncompressedSize = 0;
    uint32_t Crc32 = 0;
    uint32_t ExternalAttr = 0;
    uint32_t NameAt = 0;  // where the decoded name starts in the directory's block of names
    uint32_t NameCrc = 0; // CRC-32 of the name as stored, which the local header must repeat
    uint16_t NameLen = 0; // length of the name as stored
    uint16_t MadeBy = 0;  // version made by: host system in the high byte
    uint16_t Flags = 0;   // general purpose bit flags
    uint16_t Method = 0;  // the real method (the AES field's method for method 99)
    uint16_t DosTime = 0;
    uint16_t DosDate = 0;
    uint8_t AesVersion = 0;  // 1 or 2 for WinZip AES entries, else 0
    uint8_t AesStrength = 0; // 1, 2, 3 for AES-128, -192, -256
    bool MarkedText = false; // internal attributes bit 0: the maker found the data to be text
    // Seconds since 1970 UTC from the first extended-timestamp (0x5455) or NTFS (0x000a)
    // extra field that gives a modification time, or kNoUtcTime.
    int64_t UtcTime = kNoUtcTime;
};

// A 16-bit little-endian value to be shown in place of the file's at an absolute position.
using BytePatch = std::pair<uint64_t, uint16_t>;

// Finds the end records, tells how many bytes precede the archive when its offsets were not
// adjusted for them, and reads every central-directory record into one compact record each and
// one block of names, with no allocation per entry. An inconsistent directory (entries counted
// differently, bytes that belong to no record, a comment past the end) is refused whole.
class CentralDirectory {
public:
    // Told how many of the directory's bytes have been parsed and how many there are, now and
    // then while they are; returning true cancels the read.
    using Progress = std::function<bool(uint64_t done, uint64_t total)>;

    // Reads the archive in (size bytes), replacing what was read before. Returns
    // code::Ok or an engine code: UnexpectedEnd when the archive ends early, BadStructure when
    // there is no valid end record or a record is damaged, SplitArchive for a split archive,
    // OutOfMemory, Cancelled when progress asked for it.
    uint16_t Read(const ArchiveInput& in, uint64_t size, const Progress& progress = {});
    // Gives back the memory of the records and names.
    void Clear();

    // Bytes in front of the archive that its offsets do not count (0 when they do).
    uint64_t Prefix() const { return prefix_; }
    uint64_t CdStart() const { return cdStart_; }
    const std::vector<CdEntry>& Entries() const { return entries_; }
    // Entry i's name in UTF-8 (see NameDecoder); valid until the next Read or Clear.
    const char* Name(size_t i) const { return names_.data() + entries_[i].NameAt; }
    // Marks every entry whose data would reach into another entry's or the directory's bytes.
    std::vector<bool> FindOverlaps() const;
    // The same for entry i alone, by one pass over the records: no table is made.
    bool Overlaps(size_t i) const;
    // The entries, by index in ascending order, whose stored name holds a NUL byte.
    const std::vector<uint32_t>& NulNames() const { return nulNames_; }

private:
    struct EndRecord {
        uint64_t Entries = 0, DiskEntries = 0, CdSize = 0, CdOffset = 0;
        uint32_t Disk = 0, CdDisk = 0;
        bool Zip64 = false;
        uint64_t Zip64At = 0, Zip64Stated = 0; // where its ZIP64 end record is, and is said to be
        uint32_t Zip64Disks = 1;               // the locator's count of disks
        uint16_t Refusal = 0; // why an end record we can read is inconsistent, 0 when it is not
    };
    bool ReadTail(const ArchiveInput& in, uint64_t size, std::vector<uint8_t>& tail,
                  uint64_t& tailStart);
    // Reads the end record rec at pos, by its ZIP64 end record when zip64 and a locator is
    // there.
    bool ReadEnd(const ArchiveInput& in, uint64_t size, uint64_t pos, const uint8_t* rec,
                 EndRecord& end, uint16_t& failure, bool zip64);
    // True when no value of the plain end record rec is full, so that it needs no ZIP64 one.
    static bool PlainSuffices(const uint8_t* rec);
    static bool ReadZip64End(const ArchiveInput& in, uint64_t size, uint64_t pos, EndRecord& end,
                             uint64_t& cdEnd);
    bool LocateDirectory(const ArchiveInput& in, uint64_t size, uint64_t cdEnd,
                         const EndRecord& end, uint16_t& failure);
    static bool HasSignature(const ArchiveInput& in, uint64_t pos, uint32_t sig);
    uint16_t ReadRecords(const ArchiveInput& in, uint64_t size, const EndRecord& end,
                         const Progress& progress);
    // Notes an inconsistency the records can be read past; the first one noted counts.
    void Refuse(uint16_t code);
    uint16_t ParseRecord(const uint8_t* p, size_t avail, size_t& used);
    bool ReadExtra(const uint8_t* x, size_t len, CdEntry& e, uint64_t& offset, const uint8_t* p,
                   NameDecoder::Stored& name);

    void CheckName(const NameDecoder::Stored& name);

    std::vector<uint32_t> nulNames_;
    uint64_t prefix_ = 0;
    uint64_t cdStart_ = 0;
    std::vector<CdEntry> entries_;
    std::vector<char> names_;
    uint16_t refusal_ = 0;
};

} // namespace dunzip
