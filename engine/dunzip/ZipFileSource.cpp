// SPDX-License-Identifier: MIT
// Feeds a decoder from an entry libzip opened raw (decrypted, still compressed).
#include "ZipFileSource.h"

namespace dunzip {

int64_t ZipFileSource::Read(uint8_t* buf, size_t cap) {
    const zip_int64_t n = zip_fread(file_, buf, cap);
    if (n < 0) {
        zipError_ = zip_error_code_zip(zip_file_get_error(file_));
        if (zipError_ == 0)
            zipError_ = ZIP_ER_READ;
        return -1;
    }
    return n;
}

bool ZipFileSource::Drain(uint64_t& left) {
    uint8_t buf[4096];
    int64_t n = 0;
    left = 0;
    while ((n = Read(buf, sizeof buf)) > 0)
        left += static_cast<uint64_t>(n);
    return n == 0;
}

} // namespace dunzip
