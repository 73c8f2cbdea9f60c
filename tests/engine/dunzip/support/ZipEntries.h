// SPDX-License-Identifier: MIT
// Archives made at test time from entries described in the test (zip_entries.py writes them).
#pragma once

#include "engine/dunzip/support/EngineHarness.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace dunzip::test {

// One entry of an archive to be made.
struct ZipEntry {
    ZipEntry(std::string name, std::string data, uint16_t internal = 0, int method = 8,
             std::string extra = {}, std::string date = "2021-03-04-05-06-08")
        : Name(std::move(name)), Data(std::move(data)), Internal(internal), Method(method),
          Extra(std::move(extra)), Date(std::move(date)) {}

    std::string Name;
    std::string Data;
    uint16_t Internal; // internal attributes: bit 0 marks text
    int Method;        // 0 stored, 8 deflated
    std::string Extra; // the extra field's bytes
    std::string Date;  // the DOS date and time, YYYY-MM-DD-HH-MM-SS
};

// Makes the archive zip (in a directory of its own) from entries; true on success.
inline bool MakeZip(const std::string& zip, const std::vector<ZipEntry>& entries) {
    std::string listing;
    for (size_t i = 0; i < entries.size(); ++i) {
        const ZipEntry& e = entries[i];
        const std::string data = zip + ".data" + std::to_string(i);
        WriteFile(data, e.Data);
        std::string hex;
        for (unsigned char c : e.Extra) {
            static const char kDigits[] = "0123456789abcdef";
            hex += kDigits[c >> 4];
            hex += kDigits[c & 15];
        }
        listing += e.Name + "\t" + data + "\t" + std::to_string(e.Internal) + "\t" +
                   std::to_string(e.Method) + "\t" + (hex.empty() ? "-" : hex) + "\t" + e.Date +
                   "\t-\n";
    }
    WriteFile(zip + ".list", listing);
    const char* source = std::getenv("QBX_SOURCE_DIR");
    const std::string script = std::string(source != nullptr ? source : ".") +
                               "/tests/engine/dunzip/support/zip_entries.py";
    return Shell("python3 " + Quote(script) + " " + Quote(zip + ".list") + " " + Quote(zip));
}

// Little-endian bytes of value, width bytes wide.
inline std::string LittleEndian(uint64_t value, int width) {
    std::string bytes;
    for (int i = 0; i < width; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

} // namespace dunzip::test
