// SPDX-License-Identifier: MIT
// The one open archive: libzip's handle beside our own central-directory facts.
#pragma once

#include "CentralDirectory.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>
#include <zip.h>

namespace dunzip {

class ZipArchive {
public:
    ZipArchive() = default;
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Opens path, closing what was open. Returns code::Ok or the engine code
    // (NotFound, EmptyZip, CannotOpen, UnexpectedEnd, BadStructure, SplitArchive, OutOfMemory).
    uint16_t Open(const char* path);
    void Close();
    // True when path names the archive that is open and the file has not changed since.
    bool IsCurrent(const char* path) const;
    bool IsOpen() const { return zip_ != nullptr; }
    // True when the last Open failed on a central directory that is itself encrypted.
    bool DirectoryEncrypted() const { return directoryEncrypted_; }

    zip_t* Handle() const { return zip_; }
    uint32_t Count() const { return static_cast<uint32_t>(cd_.Entries().size()); }
    const CdEntry& Entry(uint32_t i) const { return cd_.Entries()[i]; }
    // True when the entry shares bytes with another entry or with the directory.
    bool Overlaps(uint32_t i) const { return overlaps_[i]; }
    // The entry's name in UTF-8: as the archive marks it, else CP437 converted, except that a
    // valid UTF-8 name from a Unix host stays as it is; '/' between directories, also where a
    // DOS or Windows writer put '\'. Valid until the next call or until the archive closes.
    const char* Name(uint32_t i) const;

private:
    struct Identity {
        dev_t Dev = 0;
        ino_t Ino = 0;
        off_t Size = 0;
        int64_t MtimeNs = 0;
        bool operator==(const Identity&) const = default;
    };
    static bool Identify(const char* path, Identity& id, int& err);
    uint16_t OpenLibzip(int fd, uint64_t size);
    zip_source_t* MakeSource(int fd, uint64_t size, zip_error_t* error) const;
    bool AgreesWithLibzip() const;

    std::string path_;
    Identity identity_;
    zip_t* zip_ = nullptr;
    bool directoryEncrypted_ = false;
    CentralDirectory cd_;
    std::vector<bool> overlaps_;
    mutable std::string converted_; // a name with its separators turned into '/'
};

} // namespace dunzip
