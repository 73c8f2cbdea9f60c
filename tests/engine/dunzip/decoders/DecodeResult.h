// SPDX-License-Identifier: MIT
// Test support: runs one of our decoders to its end and keeps what it produced.
#pragma once

#include "engine/dunzip/decoders/MemorySource.h"
#include "engine/dunzip/decoders/ZipMembers.h"

#include "decoders/DecoderFactory.h"

#include <vector>
#include <zlib.h>

namespace dunzip::test {

struct DecodeResult {
    std::vector<uint8_t> Bytes;
    uint16_t Error = 0; // 0 on success, else the decoder's code
    bool Made = false;  // false when no decoder exists for the method

    uint32_t Crc() const {
        return static_cast<uint32_t>(crc32(0L, Bytes.data(), static_cast<uInt>(Bytes.size())));
    }

    // Decodes raw with the given parameters, reading into buffers of outChunk bytes. A decoder
    // that produces far more than the entry's size fails the run with code 999.
    static DecodeResult Run(const DecodeParams& params, std::vector<uint8_t> raw,
                            size_t inChunk = 4096, size_t outChunk = 7000) {
        DecodeResult result;
        MemorySource source(std::move(raw), inChunk);
        auto decoder = DecoderFactory::Make(params, source);
        if (!decoder)
            return result;
        result.Made = true;
        std::vector<uint8_t> buf(outChunk);
        const uint64_t limit = params.UncompressedSize + (uint64_t{1} << 20);
        for (;;) {
            const int64_t got = decoder->Read(buf.data(), buf.size());
            if (got < 0) {
                result.Error = decoder->Error();
                return result;
            }
            if (got == 0)
                return result;
            result.Bytes.insert(result.Bytes.end(), buf.begin(), buf.begin() + got);
            if (result.Bytes.size() > limit) {
                result.Error = 999;
                return result;
            }
        }
        return result;
    }

    static DecodeResult Run(const ZipMember& m, size_t inChunk = 4096, size_t outChunk = 7000) {
        DecodeParams p;
        p.Method = m.Method;
        p.Flags = m.Flags;
        p.CompressedSize = m.CompressedSize;
        p.UncompressedSize = m.UncompressedSize;
        return Run(p, m.Raw, inChunk, outChunk);
    }
};

} // namespace dunzip::test
