// SPDX-License-Identifier: MIT
// Recognises an archive whose central directory is itself encrypted (PKWARE strong encryption of
// the directory), which cannot be listed without decrypting it first.
#include "DirectoryEncryption.h"

#include <algorithm>
#include <unistd.h>
#include <vector>

namespace dunzip {

namespace {

// The end record with the longest comment, its ZIP64 locator and a ZIP64 end record of the
// second version with a hash of some size: a directory's encryption is stated within this tail.
constexpr uint64_t kTail = 22 + 65535 + 20 + 1024;
constexpr size_t kEndSize = 22, kLocatorSize = 20, kZip64V2Size = 84;
// The second version of the ZIP64 end record: version needed 6.2, the algorithm at byte 74.
constexpr uint8_t kVersionV2 = 62;
constexpr size_t kAlgIdAt = 74;

uint32_t U32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool IsSig(const uint8_t* p, uint8_t third, uint8_t fourth) {
    return p[0] == 'P' && p[1] == 'K' && p[2] == third && p[3] == fourth;
}

} // namespace

bool DirectoryEncryption::Detect(int fd, uint64_t size) {
    const uint64_t start = size > kTail ? size - kTail : 0;
    std::vector<uint8_t> tail(size - start);
    if (pread(fd, tail.data(), tail.size(), static_cast<off_t>(start)) !=
        static_cast<ssize_t>(tail.size()))
        return false;
    for (size_t end = tail.size() >= kEndSize ? tail.size() - kEndSize + 1 : 0; end-- > 0;) {
        if (!IsSig(&tail[end], 5, 6))
            continue;
        if (end < kLocatorSize + kZip64V2Size || !IsSig(&tail[end - kLocatorSize], 6, 7))
            return false;
        // The record ends where the locator begins; its own size field says where it starts.
        const size_t locator = end - kLocatorSize;
        for (size_t at = locator - kZip64V2Size + 1; at-- > 0;) {
            if (!IsSig(&tail[at], 6, 6) || at + 12 + U32(&tail[at + 4]) != locator)
                continue;
            const uint8_t* z = &tail[at];
            return z[14] >= kVersionV2 && (z[kAlgIdAt] | z[kAlgIdAt + 1]) != 0;
        }
        return false;
    }
    return false;
}

} // namespace dunzip
