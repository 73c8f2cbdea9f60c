// SPDX-License-Identifier: MIT
// Recognises an archive whose central directory is itself encrypted (PKWARE strong encryption of
// the directory), which cannot be listed without decrypting it first.
#pragma once

#include <cstdint>

namespace dunzip {

class DirectoryEncryption {
public:
    // True when the archive open on fd (size bytes) ends in a ZIP64 end record of the second
    // version that names an encryption algorithm for its directory. Reads only the file's tail.
    static bool Detect(int fd, uint64_t size);
};

} // namespace dunzip
