// SPDX-License-Identifier: MIT
// Feeds a decoder from an entry libzip opened raw (decrypted, still compressed).
#pragma once

#include "decoders/ByteSource.h"

#include <zip.h>

namespace dunzip {

class ZipFileSource : public ByteSource {
public:
    explicit ZipFileSource(zip_file_t* file) : file_(file) {}
    int64_t Read(uint8_t* buf, size_t cap) override;
    // Reads what is left, so that libzip checks the AES authentication code at the end; left
    // is the count of bytes that were there. False when a read failed.
    bool Drain(uint64_t& left);
    // libzip's error code of the failed read, 0 when none failed.
    int ZipError() const { return zipError_; }

private:
    zip_file_t* file_;
    int zipError_ = 0;
};

} // namespace dunzip
