// SPDX-License-Identifier: MIT
// Fuzzes the strong decryption: 6 header bytes give the entry's CRC-32 and its size, the rest is
// the entry's stored data, opened with the corpus's password so that seeds get past its check.
#include "FuzzInput.h"

#include "StrongDecryption.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6)
        return 0;
    const uint32_t crc = data[0] | data[1] << 8 | data[2] << 16 | uint32_t{data[3]} << 24;
    const uint64_t entrySize = uint64_t{data[4]} | uint64_t{data[5]} << 8;
    dunzip::fuzz::FuzzInput input(data + 6, size - 6);
    dunzip::StrongDecryption strong(input, size - 6, crc, entrySize);
    const uint16_t rc = strong.Open("12345678");
    if (rc != dunzip::code::Ok) {
        if (rc != dunzip::code::BadPassword && rc != dunzip::code::BadStructure &&
            rc != dunzip::code::UnexpectedEnd && rc != dunzip::code::UnknownMethod)
            abort(); // only the codes the contract names
        return 0;
    }
    static std::vector<uint8_t> out(5000);
    uint64_t total = 0;
    for (;;) {
        const int64_t got = strong.Read(out.data(), out.size());
        if (got <= 0)
            break;
        total += static_cast<uint64_t>(got);
        if (total > strong.PayloadSize())
            abort(); // never more than the encrypted bytes held
    }
    return 0;
}
