// SPDX-License-Identifier: MIT
// Turns a central record's stored name into the UTF-8 name the engine shows and extracts under.
#include "NameDecoder.h"

#include "Utf8Text.h"

#include <algorithm>
#include <zlib.h>

namespace dunzip {

namespace {

// CP437 as DOS shows it: the control codes and 0x7F are the glyphs of its screen font.
constexpr uint16_t kCp437Low[32] = {0x0000, 0x263a, 0x263b, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                    0x25d8, 0x25cb, 0x25d9, 0x2642, 0x2640, 0x266a, 0x266b, 0x263c,
                                    0x25ba, 0x25c4, 0x2195, 0x203c, 0x00b6, 0x00a7, 0x25ac, 0x21a8,
                                    0x2191, 0x2193, 0x2192, 0x2190, 0x221f, 0x2194, 0x25b2, 0x25bc};
constexpr uint16_t kCp437High[128] = {
    0x00c7, 0x00fc, 0x00e9, 0x00e2, 0x00e4, 0x00e0, 0x00e5, 0x00e7, 0x00ea, 0x00eb, 0x00e8, 0x00ef,
    0x00ee, 0x00ec, 0x00c4, 0x00c5, 0x00c9, 0x00e6, 0x00c6, 0x00f4, 0x00f6, 0x00f2, 0x00fb, 0x00f9,
    0x00ff, 0x00d6, 0x00dc, 0x00a2, 0x00a3, 0x00a5, 0x20a7, 0x0192, 0x00e1, 0x00ed, 0x00f3, 0x00fa,
    0x00f1, 0x00d1, 0x00aa, 0x00ba, 0x00bf, 0x2310, 0x00ac, 0x00bd, 0x00bc, 0x00a1, 0x00ab, 0x00bb,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255d, 0x255c, 0x255b, 0x2510, 0x2514, 0x2534, 0x252c, 0x251c, 0x2500, 0x253c, 0x255e, 0x255f,
    0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256c, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256b, 0x256a, 0x2518, 0x250c, 0x2588, 0x2584, 0x258c, 0x2590, 0x2580,
    0x03b1, 0x00df, 0x0393, 0x03c0, 0x03a3, 0x03c3, 0x00b5, 0x03c4, 0x03a6, 0x0398, 0x03a9, 0x03b4,
    0x221e, 0x03c6, 0x03b5, 0x2229, 0x2261, 0x00b1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00f7, 0x2248,
    0x00b0, 0x2219, 0x00b7, 0x221a, 0x207f, 0x00b2, 0x25a0, 0x00a0};

constexpr uint8_t kHostDos = 0, kHostUnix = 3, kHostNtfs = 10, kHostVfat = 14, kHostOsx = 19;
constexpr uint8_t kHostOs2 = 6;

uint16_t Cp437(uint8_t c) {
    if (c < 0x20)
        return kCp437Low[c];
    if (c == 0x7F)
        return 0x2302;
    return c < 0x80 ? c : kCp437High[c - 0x80];
}

void AppendUtf8(uint16_t u, std::vector<char>& out) {
    if (u < 0x80) {
        out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (u >> 6)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (u >> 12)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
}

} // namespace

NameDecoder::Kind NameDecoder::Classify(const uint8_t* s, size_t len, bool nulIsBlank) {
    // Printable ASCII with tab, CR and LF is plain; other control codes make a name CP437, as do
    // bytes that do not form UTF-8 sequences by their lead and continuation bits.
    Kind kind = Kind::Ascii;
    for (size_t i = 0; i < len; ++i) {
        const uint8_t c = s[i] == 0 && nulIsBlank ? uint8_t{' '} : s[i];
        if ((c > 31 && c < 128) || c == '\r' || c == '\n' || c == '\t')
            continue;
        kind = Kind::Utf8;
        size_t more = 0;
        if ((c & 0xE0) == 0xC0)
            more = 1;
        else if ((c & 0xF0) == 0xE0)
            more = 2;
        else if ((c & 0xF8) == 0xF0)
            more = 3;
        else
            return Kind::Cp437;
        if (i + more >= len)
            return Kind::Cp437;
        for (size_t j = 1; j <= more; ++j)
            if ((s[i + j] & 0xC0) != 0x80)
                return Kind::Cp437;
        i += more;
    }
    return kind;
}

bool NameDecoder::UsesUnicodePath(const Stored& stored) {
    // Version 1, the CRC-32 of the stored name, then a UTF-8 name of at least one byte.
    const uint8_t* p = stored.UnicodePath;
    if (p == nullptr || stored.UnicodePathLen < 6 || p[0] != 1)
        return false;
    const uint32_t crc = static_cast<uint32_t>(p[1] | (p[2] << 8) | (p[3] << 16)) |
                         (static_cast<uint32_t>(p[4]) << 24);
    uLong own = crc32(0, nullptr, 0);
    static constexpr Bytef kBlank = ' ';
    for (size_t i = 0; i < stored.NameLen; ++i)
        own = crc32(own, stored.Name[i] == 0 ? &kBlank : stored.Name + i, 1);
    return own == crc && Classify(p + 5, stored.UnicodePathLen - 5, false) != Kind::Cp437;
}

void NameDecoder::AppendCp437(const uint8_t* s, size_t len, std::vector<char>& out) {
    for (size_t i = 0; i < len; ++i)
        AppendUtf8(s[i] == 0 ? uint16_t{' '} : Cp437(s[i]), out);
}

void NameDecoder::AppendRaw(const uint8_t* s, size_t len, std::vector<char>& out) {
    const size_t start = out.size();
    out.insert(out.end(), s, s + len);
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), '\0', ' ');
}

bool NameDecoder::Append(const Stored& stored, std::vector<char>& out) {
    const Kind name = Classify(stored.Name, stored.NameLen, true);
    const size_t start = out.size();
    const bool unixHost = stored.Host == kHostUnix || stored.Host == kHostOsx;
    if (UsesUnicodePath(stored)) {
        AppendRaw(stored.UnicodePath + 5, stored.UnicodePathLen - 5, out);
    } else if (stored.MarkedUtf8 && name == Kind::Cp437) {
        // Marked as UTF-8 but not: one U+FFFD per fault, so that the entry can still be reached.
        const std::string mended = Utf8Text::Repaired(stored.Name, stored.NameLen);
        AppendRaw(reinterpret_cast<const uint8_t*>(mended.data()), mended.size(), out);
    } else if (name == Kind::Ascii || (name == Kind::Utf8 && (stored.MarkedUtf8 || unixHost))) {
        AppendRaw(stored.Name, stored.NameLen, out);
    } else {
        AppendCp437(stored.Name, stored.NameLen, out);
    }
    const uint8_t h = stored.Host;
    if (h == kHostDos || h == kHostOs2 || h == kHostNtfs || h == kHostVfat)
        std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), '\\', '/');
    out.push_back('\0');
    return true;
}

} // namespace dunzip
