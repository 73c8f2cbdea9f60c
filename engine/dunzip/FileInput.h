// SPDX-License-Identifier: MIT
// An archive that is one file: its bytes read from a descriptor the caller keeps open.
#pragma once

#include "ArchiveInput.h"

namespace dunzip {

class FileInput : public ArchiveInput {
public:
    // Reads fd, which stays the caller's and must stay open while this is used.
    explicit FileInput(int fd) : fd_(fd) {}
    int64_t ReadSome(uint64_t pos, uint8_t* buf, size_t len) const override;

private:
    int fd_;
};

} // namespace dunzip
