// SPDX-License-Identifier: MIT
// Fuzzes one of the engine's decoders: 3 header bytes choose the variant and the entry's size.
// Deflate is also decoded by zlib, the reference: both must end alike, a success with the same
// bytes.
#include "FuzzInput.h"

#include "decoders/DecoderFactory.h"
#include "engine/dunzip/decoders/ZlibInflate.h"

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
    } else if (std::strcmp(name, "deflate") == 0) {
        p.Method = 8;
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

// Runs decoder to its end into out; returns its error code (0 when it ended well).
uint16_t Drain(dunzip::Decoder& decoder, uint64_t entrySize, std::vector<uint8_t>& out) {
    std::vector<uint8_t> buf(5000);
    for (;;) {
        const int64_t got = decoder.Read(buf.data(), buf.size());
        if (got < 0) {
            if (decoder.Error() != dunzip::code::UnexpectedEnd &&
                decoder.Error() != dunzip::code::BadStructure)
                abort(); // a failure must carry one of the two codes
            return decoder.Error();
        }
        if (got == 0)
            return 0;
        out.insert(out.end(), buf.begin(), buf.begin() + got);
        if (out.size() > entrySize)
            abort(); // more than the entry's size must be refused, never produced
    }
}

// Which Huffman codes are refused, and when, differs. zlib refuses incomplete codes that ISA-L
// takes and decodes with until it meets a code that is not there, if it ever does (the entry's
// CRC then judges the bytes). ISA-L rejects an empty code as soon as it reads it, where zlib
// reads on through the code lengths first: when the data ends in between, the one finds it cut
// short and the other malformed.
bool EndedApart(const dunzip::DecodeParams& params, const uint8_t* raw, size_t size, uint16_t ours,
                const dunzip::test::ZlibInflate& zlib) {
    using dunzip::code::BadStructure, dunzip::code::UnexpectedEnd;
    if (zlib.RefusedCode())
        return true;
    if (ours != BadStructure || zlib.Error() != UnexpectedEnd)
        return false;
    // ISA-L's early verdict holds when zlib, shown the data followed by zeros, finds it
    // malformed too.
    std::vector<uint8_t> padded(raw, raw + size);
    padded.resize(size + 65536, 0);
    dunzip::fuzz::FuzzInput input(padded.data(), padded.size());
    dunzip::test::ZlibInflate reference(params, input);
    std::vector<uint8_t> out;
    return Drain(reference, params.UncompressedSize, out) == BadStructure;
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
    std::vector<uint8_t> out;
    const uint16_t rc = Drain(*decoder, entrySize, out);
    if (params.Method == 8) {
        dunzip::fuzz::FuzzInput again(data + 3, size - 3);
        dunzip::test::ZlibInflate reference(params, again);
        std::vector<uint8_t> expected;
        const uint16_t zlibRc = Drain(reference, entrySize, expected);
        // What came out before a failure is thrown away: only two successes must match byte for
        // byte.
        if ((zlibRc != rc && !EndedApart(params, data + 3, size - 3, rc, reference)) ||
            (rc == 0 && zlibRc == 0 && expected != out))
            abort(); // the engine's inflate and zlib's disagree
    }
    return 0;
}
