// SPDX-License-Identifier: MIT
// What an entry's central record says about it: attributes, kind, date, permissions.
#include "EntryFacts.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace dunzip {

namespace {
constexpr uint8_t kHostUnix = 3;
constexpr uint8_t kHostMac = 19; // OS X writes Unix modes as well
} // namespace

bool EntryFacts::IsUnix() const {
    const uint8_t host = static_cast<uint8_t>(cd_.MadeBy >> 8);
    return (host == kHostUnix || host == kHostMac) && UnixMode() != 0;
}

bool EntryFacts::IsDirectory() const {
    const size_t len = std::strlen(name_);
    if (len > 0 && name_[len - 1] == '/')
        return true;
    return IsUnix() ? S_ISDIR(UnixMode()) : (cd_.ExternalAttr & 0x10) != 0;
}

bool EntryFacts::IsSymlink() const {
    return IsUnix() && S_ISLNK(UnixMode());
}

uint8_t EntryFacts::AttrBits() const {
    uint8_t bits = static_cast<uint8_t>(cd_.ExternalAttr & 0x3F);
    if (IsUnix()) {
        // Unix writers leave the DOS byte empty or stale: the mode decides.
        bits &= static_cast<uint8_t>(~0x19);
        if ((UnixMode() & S_IWUSR) == 0)
            bits |= 0x01;
    }
    if (IsDirectory())
        bits |= 0x10;
    return bits;
}

uint64_t EntryFacts::EncryptionOverhead() const {
    if (!IsEncrypted())
        return 0;
    if (IsAes()) {
        const uint64_t salt = cd_.AesStrength == 1 ? 8 : cd_.AesStrength == 2 ? 12 : 16;
        return salt + 2 + 10; // salt, password verifier, authentication code
    }
    return 12;
}

void EntryFacts::DateTimeText(char* buf, size_t size) const {
    // Written by hand: the listing and every extracted entry fill one, and a formatted print
    // costs more than the rest of the item record. Every field fits its width (a 4-bit month,
    // 5-bit day and hour, 6-bit minute, years 1980 to 2107).
    if (size == 0)
        return;
    char text[] = "MM-DD-YYYY HH:MM";
    const auto put = [&text](size_t at, unsigned value, int digits) {
        for (int i = digits; i-- > 0; value /= 10)
            text[at + size_t(i)] = static_cast<char>('0' + value % 10);
    };
    put(0, (cd_.DosDate >> 5) & 0x0Fu, 2);
    put(3, cd_.DosDate & 0x1Fu, 2);
    put(6, 1980u + (cd_.DosDate >> 9), 4);
    put(11, (cd_.DosTime >> 11) & 0x1Fu, 2);
    put(14, (cd_.DosTime >> 5) & 0x3Fu, 2);
    const size_t n = std::min(size - 1, sizeof text - 1);
    std::memcpy(buf, text, n);
    buf[n] = '\0';
}

time_t EntryFacts::ModificationTime() const {
    if (!HasDosTimeOnly())
        return static_cast<time_t>(cd_.UtcTime);
    struct tm t {};
    t.tm_year = 80 + (cd_.DosDate >> 9);
    t.tm_mon = static_cast<int>((cd_.DosDate >> 5) & 0x0F) - 1;
    t.tm_mday = cd_.DosDate & 0x1F;
    t.tm_hour = cd_.DosTime >> 11;
    t.tm_min = (cd_.DosTime >> 5) & 0x3F;
    t.tm_sec = (cd_.DosTime & 0x1F) * 2;
    t.tm_isdst = -1;
    return mktime(&t);
}

mode_t EntryFacts::Permissions(mode_t umask) const {
    // The stored bits are only what the maker had: the user's umask decides here as for any
    // other file we create, so a 0777 entry never lands world-writable. Never set-id or sticky.
    const mode_t base = IsUnix()                         ? static_cast<mode_t>(UnixMode() & 0777)
                        : (cd_.ExternalAttr & 0x01) != 0 ? 0444
                                                         : 0666;
    return base & ~umask;
}

} // namespace dunzip
