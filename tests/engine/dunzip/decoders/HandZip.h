// SPDX-License-Identifier: MIT
// Test support: writes a one-member archive around raw data the test made itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include <zlib.h>

namespace dunzip::test {

class HandZip {
public:
    // An archive holding name, stored with method and flags as raw, which expands to original
    // (with original's CRC); stated, when given, is the size the headers claim instead.
    static std::vector<uint8_t> Make(const std::string& name, uint16_t method, uint16_t flags,
                                     const std::vector<uint8_t>& raw,
                                     const std::vector<uint8_t>& original,
                                     size_t stated = SIZE_MAX) {
        const uint32_t crc =
            static_cast<uint32_t>(crc32(0L, original.data(), static_cast<uInt>(original.size())));
        const size_t size = stated == SIZE_MAX ? original.size() : stated;
        std::vector<uint8_t> z;
        Header(z, 0x04034b50, false, name, method, flags, crc, raw.size(), size);
        z.insert(z.end(), raw.begin(), raw.end());
        const size_t cd = z.size();
        Header(z, 0x02014b50, true, name, method, flags, crc, raw.size(), size);
        const size_t cdSize = z.size() - cd;
        Put32(z, 0x06054b50);
        Put16(z, 0);
        Put16(z, 0);
        Put16(z, 1);
        Put16(z, 1);
        Put32(z, static_cast<uint32_t>(cdSize));
        Put32(z, static_cast<uint32_t>(cd));
        Put16(z, 0);
        return z;
    }

private:
    static void Put16(std::vector<uint8_t>& z, uint32_t v) {
        z.push_back(static_cast<uint8_t>(v));
        z.push_back(static_cast<uint8_t>(v >> 8));
    }
    static void Put32(std::vector<uint8_t>& z, uint32_t v) {
        Put16(z, v & 0xFFFF);
        Put16(z, v >> 16);
    }
    static void Header(std::vector<uint8_t>& z, uint32_t signature, bool central,
                       const std::string& name, uint16_t method, uint16_t flags, uint32_t crc,
                       size_t packed, size_t size) {
        Put32(z, signature);
        if (central)
            Put16(z, 10); // made by: MS-DOS, 1.0
        Put16(z, 10);     // needed to extract: 1.0
        Put16(z, flags);
        Put16(z, method);
        Put16(z, 0x6000); // 12:00
        Put16(z, 0x1C21); // 1994-01-01
        Put32(z, crc);
        Put32(z, static_cast<uint32_t>(packed));
        Put32(z, static_cast<uint32_t>(size));
        Put16(z, static_cast<uint32_t>(name.size()));
        Put16(z, 0); // extra field
        if (central) {
            Put16(z, 0);    // comment
            Put16(z, 0);    // disk
            Put16(z, 0);    // internal attributes
            Put32(z, 0x20); // external attributes: archive
            Put32(z, 0);    // local header offset
        }
        z.insert(z.end(), name.begin(), name.end());
    }
};

} // namespace dunzip::test
