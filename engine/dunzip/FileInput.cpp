// SPDX-License-Identifier: MIT
// An archive that is one file: its bytes read from a descriptor the caller keeps open.
#include "FileInput.h"

#include <unistd.h>

namespace dunzip {

int64_t FileInput::ReadSome(uint64_t pos, uint8_t* buf, size_t len) const {
    return pread(fd_, buf, len, static_cast<off_t>(pos));
}

} // namespace dunzip
