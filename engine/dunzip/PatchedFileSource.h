// SPDX-License-Identifier: MIT
// A libzip source over the archive that shows a few bytes changed: how AE-2 stored
// entries are read without the CRC check libzip 1.7.3 wrongly applies to them.
#pragma once

#include "FileInput.h"

#include <cstdint>
#include <utility>
#include <vector>
#include <zip.h>

namespace dunzip {

class PatchedFileSource {
public:
    // One 16-bit little-endian value shown in place of the file's at an absolute position.
    using Patch = std::pair<uint64_t, uint16_t>;

    // Makes a source of the file open on fd (taken over) from start on, with patches applied.
    // Returns null on failure (fd is closed then).
    static zip_source_t* Create(int fd, uint64_t start, uint64_t size, std::vector<Patch> patches,
                                zip_error_t* error);
    // The same over input, which stays the caller's and must outlive the source.
    static zip_source_t* Create(const ArchiveInput& input, uint64_t start, uint64_t size,
                                std::vector<Patch> patches, zip_error_t* error);
    // Shows patches (sorted) in data, the bytes from position from up to to.
    static void Apply(const std::vector<Patch>& patches, uint8_t* data, uint64_t from, uint64_t to);

private:
    PatchedFileSource(int fd, const ArchiveInput* input, uint64_t start, uint64_t size,
                      std::vector<Patch> patches);
    ~PatchedFileSource();
    static zip_int64_t Callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd);
    zip_int64_t Read(uint8_t* data, zip_uint64_t len);
    zip_int64_t ReadFile(uint8_t* data, zip_uint64_t len, uint64_t at);
    zip_int64_t Stat(void* data, zip_uint64_t len);

    int fd_; // owned, -1 when reading the caller's input
    FileInput file_;
    const ArchiveInput* input_;
    uint64_t start_;
    uint64_t size_; // bytes from start_ to the end of the file
    uint64_t pos_ = 0;
    std::vector<Patch> patches_;
    zip_error_t error_;
    // libzip reads a large central directory record by record: small reads come from here.
    std::vector<uint8_t> cache_;
    uint64_t cacheAt_ = 0;
};

} // namespace dunzip
