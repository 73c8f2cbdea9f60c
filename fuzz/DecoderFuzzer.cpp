// SPDX-License-Identifier: MIT
// Fuzzes one of our own decoders: 3 header bytes choose the variant and the entry's size.
#include "FuzzInput.h"

#include "decoders/DecoderFactory.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

#define QBX_STR2(x) #x
#define QBX_STR(x) QBX_STR2(x)

dunzip::DecodeParams ParamsFor(const char* name, uint8_t variant, uint64_t size) {
    dunzip::DecodeParams p;
    p.UncompressedSize = size;
    if (std::strcmp(name, "shrink") == 0) {
        p.Method = 1;
    } else if (std::strcmp(name, "reduce") == 0) {
        p.Method = static_cast<uint16_t>(2 + variant % 4);
    } else if (std::strcmp(name, "implode") == 0) {
        p.Method = 6;
        p.Flags = variant & 6;
    } else if (std::strcmp(name, "deflate64") == 0) {
        p.Method = 9;
    } else if (std::strcmp(name, "lzma") == 0) {
        p.Method = 14;
        p.Flags = variant & 2;
    } else if (std::strcmp(name, "xz") == 0) {
        p.Method = 95;
    } else if (std::strcmp(name, "ppmd") == 0) {
        p.Method = 98;
    } else {
        p.Method = 93;
    }
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    // The size is at most 256 KiB, so that each run stays short.
    const uint64_t entrySize = (uint64_t{data[1]} | uint64_t{data[2]} << 8) * 4;
    dunzip::DecodeParams params = ParamsFor(QBX_STR(QBX_FUZZ_DECODER), data[0], entrySize);
    params.CompressedSize = size - 3;
    dunzip::fuzz::FuzzInput input(data + 3, size - 3);
    auto decoder = dunzip::DecoderFactory::Make(params, input);
    if (!decoder)
        abort();
    static std::vector<uint8_t> out(5000);
    uint64_t total = 0;
    for (;;) {
        const int64_t got = decoder->Read(out.data(), out.size());
        if (got < 0) {
            if (decoder->Error() != dunzip::code::UnexpectedEnd &&
                decoder->Error() != dunzip::code::BadStructure)
                abort(); // a failure must carry one of the two codes
            break;
        }
        if (got == 0)
            break;
        total += static_cast<uint64_t>(got);
        if (total > entrySize)
            abort(); // more than the entry's size must be refused, never produced
    }
    return 0;
}
