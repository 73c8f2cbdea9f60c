// SPDX-License-Identifier: MIT
// An entry's data as stored (still encrypted and compressed), read by position from the archive.
#pragma once

#include "ArchiveInput.h"
#include "ReadAhead.h"
#include "decoders/ByteSource.h"

#include <cstdint>
#include <memory>

namespace dunzip {

class RawEntrySource : public ByteSource {
public:
    // The size bytes at start of in, which must outlive this source. Each read names its own
    // position, so sources of several entries may read one archive at once.
    RawEntrySource(const ArchiveInput& in, uint64_t start, uint64_t size)
        : in_(in), pos_(start), left_(size) {}

    // Up to cap bytes; 0 at the end of the data (or where the file ends early), -1 on a read
    // failure.
    int64_t Read(uint8_t* buf, size_t cap) override;
    // Bytes of the data not read yet.
    uint64_t Left() const { return left_; }
    // From now on the rest of the data is read ahead on a thread of its own, at most pieces
    // pieces of pieceBytes ahead of Read, which gives the same bytes and ends as before. The
    // input must allow reads from any thread (not a split set, whose reads may ask for disks).
    void StartReadAhead(size_t pieceBytes, size_t pieces);

private:
    const ArchiveInput& in_;
    uint64_t pos_;
    uint64_t left_;
    std::unique_ptr<ReadAhead> ahead_;
};

} // namespace dunzip
