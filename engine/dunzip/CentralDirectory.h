// SPDX-License-Identifier: MIT
// Our own read of the end records and the central directory: what libzip keeps to itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace dunzip {

// One central-directory record, reduced to what the engine needs beside libzip.
struct CdEntry {
    uint64_t LocalOffset = 0;    // absolute position of the local header in the file
    uint64_t CompressedSize = 0; // as stored, encryption header included
    uint64_t UncompressedSize = 0;
    uint32_t Crc32 = 0;
    uint32_t ExternalAttr = 0;
    uint16_t MadeBy = 0; // version made by: host system in the high byte
    uint16_t Flags = 0;  // general purpose bit flags
    uint16_t Method = 0; // the real method (the AES field's method for method 99)
    uint16_t DosTime = 0;
    uint16_t DosDate = 0;
    uint16_t AesVersion = 0;  // 1 or 2 for WinZip AES entries, else 0
    uint8_t AesStrength = 0;  // 1, 2, 3 for AES-128, -192, -256
    uint64_t AesMethodAt = 0; // file position of the AES field's method, 0 when none
};

// A 16-bit little-endian value to be shown in place of the file's at an absolute position.
using BytePatch = std::pair<uint64_t, uint16_t>;

// Finds the end records, tells how many bytes precede the archive when its offsets were not
// adjusted for them, and reads every central-directory record.
class CentralDirectory {
public:
    // Reads the archive open on fd (size bytes). Returns code::Ok or an engine code:
    // UnexpectedEnd when the archive ends early, BadStructure when there is no valid end record,
    // SplitArchive for a split archive.
    uint16_t Read(int fd, uint64_t size);

    // Bytes in front of the archive that its offsets do not count (0 when they do).
    uint64_t Prefix() const { return prefix_; }
    uint64_t CdStart() const { return cdStart_; }
    const std::vector<CdEntry>& Entries() const { return entries_; }
    // Marks every entry whose data would reach into another entry's or the directory's bytes.
    std::vector<bool> FindOverlaps() const;
    // Stray bytes (fewer than a field header) after the last extra field of a directory record,
    // which other readers skip but libzip refuses unless they are zero: patches that show them
    // as zero.
    const std::vector<BytePatch>& PaddingPatches() const { return cdPadding_; }
    // The entries, by index in ascending order, whose stored name holds a NUL byte.
    const std::vector<uint32_t>& NulNames() const { return nulNames_; }
    // The entries marked as UTF-8 whose name is not: (record position, index) in index order.
    const std::vector<std::pair<uint64_t, uint32_t>>& BadUtf8Names() const { return badUtf8_; }

private:
    struct EndRecord {
        uint64_t Entries = 0, CdSize = 0, CdOffset = 0;
        uint32_t Disk = 0, CdDisk = 0;
    };
    bool ReadTail(int fd, uint64_t size, std::vector<uint8_t>& tail, uint64_t& tailStart);
    bool ReadEnd(int fd, uint64_t size, uint64_t pos, const uint8_t* rec, EndRecord& end,
                 uint16_t& failure);
    static bool ReadZip64End(int fd, uint64_t size, uint64_t pos, EndRecord& end, uint64_t& cdEnd);
    bool LocateDirectory(int fd, uint64_t size, uint64_t cdEnd, const EndRecord& end,
                         uint16_t& failure);
    static bool HasSignature(int fd, uint64_t pos, uint32_t sig);
    uint16_t ReadRecords(int fd, uint64_t size, const EndRecord& end);
    bool ParseRecord(const uint8_t* p, size_t avail, uint64_t at, size_t& used, CdEntry& e);

    void CheckName(const uint8_t* name, size_t size, uint64_t at, uint16_t flags);

    std::vector<BytePatch> cdPadding_;
    std::vector<uint32_t> nulNames_;
    std::vector<std::pair<uint64_t, uint32_t>> badUtf8_;
    uint64_t prefix_ = 0;
    uint64_t cdStart_ = 0;
    std::vector<CdEntry> entries_;
};

} // namespace dunzip
