// SPDX-License-Identifier: MIT
// What an entry's central record says about it: attributes, kind, date, permissions.
#pragma once

#include "CentralDirectory.h"

#include <cstdint>
#include <ctime>
#include <sys/types.h>

namespace dunzip {

class EntryFacts {
public:
    EntryFacts(const CdEntry& cd, const char* name) : cd_(cd), name_(name) {}

    // The DOS attribute bits of the item record (0x01 read-only ... 0x20 archive).
    uint8_t AttrBits() const;
    bool IsDirectory() const;
    bool IsVolumeLabel() const { return (AttrBits() & 0x08) != 0 && !IsUnix(); }
    bool IsSymlink() const;
    bool IsEncrypted() const { return (cd_.Flags & 0x0001) != 0; }
    bool IsStrongEncrypted() const { return IsEncrypted() && (cd_.Flags & 0x0040) != 0; }
    bool IsAes() const { return cd_.AesVersion != 0; }
    // AE-2 entries carry no CRC: AES authentication stands in for it.
    bool IsAe2() const { return cd_.AesVersion == 2; }
    // Bytes the encryption adds in front of and behind the compressed data.
    uint64_t EncryptionOverhead() const;
    // "MM-DD-YYYY HH:MM" of the DOS date and time; buf holds at least 18 bytes.
    void DateTimeText(char* buf, size_t size) const;
    // The time the extracted file or directory gets: the UTC time of an extended-timestamp or
    // NTFS extra field when the central record has one, else the DOS date and time as local
    // time.
    time_t ModificationTime() const;
    // True when ModificationTime comes from the DOS fields, whose seconds go in steps of two.
    bool HasDosTimeOnly() const { return cd_.UtcTime == CdEntry::kNoUtcTime; }
    // The archive marks the entry as text (internal attributes bit 0).
    bool IsMarkedText() const { return cd_.MarkedText; }
    // Permission bits for the extracted file: the stored rwx bits from Unix archives, else
    // read-write (read-only when the DOS attribute says so), either with the umask's bits taken
    // away.
    mode_t Permissions(mode_t umask) const;

private:
    bool IsUnix() const;
    uint32_t UnixMode() const { return cd_.ExternalAttr >> 16; }

    const CdEntry& cd_;
    const char* name_;
};

} // namespace dunzip
