// SPDX-License-Identifier: MIT
// Our own read of the end records and the central directory: what libzip keeps to itself.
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
    uint32_t NameAt = 0; // where the decoded name starts in the directory's block of names
    uint16_t MadeBy = 0; // version made by: host system in the high byte
    uint16_t Flags = 0;  // general purpose bit flags
    uint16_t Method = 0; // the real method (the AES field's method for method 99)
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
// one block of names, with no allocation per entry. It accepts what libzip accepts, so that the
// archive a listing showed opens the same way for extraction.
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
    // What libzip is to be shown in place of the file's bytes: stray bytes (fewer than a field
    // header) after the last extra field of a directory record, which other readers skip but
    // libzip refuses unless they are zero, as zero; and the method of stored AE-2 entries as 8,
    // since libzip 1.7.3 would check the CRC such an entry does not carry.
    const std::vector<BytePatch>& LibzipPatches() const { return patches_; }
    // The entries, by index in ascending order, whose stored name holds a NUL byte.
    const std::vector<uint32_t>& NulNames() const { return nulNames_; }
    // The entries marked as UTF-8 whose name or comment is not: (record position, index), in
    // index order. libzip refuses the whole archive for one of them.
    const std::vector<std::pair<uint64_t, uint32_t>>& BadUtf8Names() const { return badUtf8_; }

private:
    struct EndRecord {
        uint64_t Entries = 0, DiskEntries = 0, CdSize = 0, CdOffset = 0;
        uint32_t Disk = 0, CdDisk = 0;
        bool Zip64 = false;
        uint64_t Zip64At = 0, Zip64Stated = 0; // where its ZIP64 end record is, and is said to be
        uint32_t Zip64Disks = 1;               // the locator's count of disks
        uint16_t Refusal = 0; // libzip's objection to an end record we accept, 0 when none
    };
    bool ReadTail(const ArchiveInput& in, uint64_t size, std::vector<uint8_t>& tail,
                  uint64_t& tailStart);
    bool ReadEnd(const ArchiveInput& in, uint64_t size, uint64_t pos, const uint8_t* rec,
                 EndRecord& end, uint16_t& failure);
    static bool ReadZip64End(const ArchiveInput& in, uint64_t size, uint64_t pos, EndRecord& end,
                             uint64_t& cdEnd);
    bool LocateDirectory(const ArchiveInput& in, uint64_t size, uint64_t cdEnd,
                         const EndRecord& end, uint16_t& failure);
    static bool HasSignature(const ArchiveInput& in, uint64_t pos, uint32_t sig);
    uint16_t ReadRecords(const ArchiveInput& in, uint64_t size, const EndRecord& end,
                         const Progress& progress);
    // Notes a fault we read past but libzip refuses; the first one noted counts.
    void Refuse(uint16_t code);
    uint16_t ParseRecord(const uint8_t* p, size_t avail, uint64_t at, size_t& used);
    bool ReadExtra(const uint8_t* x, size_t len, uint64_t at, CdEntry& e, uint64_t& offset,
                   const uint8_t* p, NameDecoder::Stored& name);

    void CheckName(const NameDecoder::Stored& name, uint64_t at);

    std::vector<BytePatch> patches_;
    std::vector<uint32_t> nulNames_;
    std::vector<std::pair<uint64_t, uint32_t>> badUtf8_;
    uint64_t prefix_ = 0;
    uint64_t cdStart_ = 0;
    std::vector<CdEntry> entries_;
    std::vector<char> names_;
    uint16_t refusal_ = 0;
};

} // namespace dunzip
