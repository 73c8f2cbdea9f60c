// SPDX-License-Identifier: MIT
// A stored entry copied from the archive into its output file by the kernel, its CRC computed
// over the copied range on a thread of its own as the copy goes.
#pragma once

#include "ArchiveInput.h"
#include "OutputFile.h"
#include "StreamTuning.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace dunzip {

class StoredCopy {
public:
    // Given the bytes copied so far; answers true when the entry is to be given up.
    using Progress = std::function<bool(uint64_t done)>;

    // The size bytes at start of the archive open on archiveFd (read through in, the same file,
    // for the CRC), which must equal crc.
    StoredCopy(const ArchiveInput& in, int archiveFd, uint64_t start, uint64_t size, uint32_t crc,
               const StreamTuning& tuning)
        : in_(in), archiveFd_(archiveFd), start_(start), size_(size), crc_(crc), tuning_(tuning) {}

    // Appends the range to out (no line-end translation on), in pieces with progress after
    // each. Where the kernel refuses to copy between the two files, the rest is read and
    // written. Returns code::Ok, Cancelled, BadCrc, UnexpectedEnd (the archive ends early or
    // cannot be read), DiskFull or WriteFailure.
    uint16_t Into(OutputFile& out, const Progress& progress);
    // True when the kernel refused and the bytes were read and written instead.
    bool FellBack() const { return fellBack_; }

private:
    // Copies up to n bytes at the position done; the count, or 0 with rc set.
    uint64_t Piece(OutputFile& out, uint64_t done, uint64_t n, uint16_t& rc);
    uint64_t ReadAndWrite(OutputFile& out, uint64_t done, uint64_t n, uint16_t& rc);

    const ArchiveInput& in_;
    const int archiveFd_;
    const uint64_t start_;
    const uint64_t size_;
    const uint32_t crc_;
    const StreamTuning& tuning_;
    bool fellBack_ = false;
    std::vector<uint8_t> buffer_; // for reading and writing, once the kernel refused
};

} // namespace dunzip
