// SPDX-License-Identifier: MIT
// Method 14, LZMA: the ZIP framing (version, properties) around a raw LZMA stream, via liblzma.
#include "decoders/LzmaDecoder.h"

#include <cstring>

namespace dunzip {

namespace {

// Reads exactly n bytes; false when the raw data ends first.
bool ReadExactly(ByteSource& raw, uint8_t* buf, size_t n) {
    while (n > 0) {
        const int64_t got = raw.Read(buf, n);
        if (got <= 0)
            return false;
        buf += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}
} // namespace

// The ZIP header is 2 bytes of version, 2 of properties size (5) and the 5 property bytes. The
// .lzma header liblzma reads is the same properties and the uncompressed size, unknown (all ones)
// when an end marker closes the stream.
bool LzmaDecoder::Start() {
    uint8_t header[9];
    if (!ReadExactly(raw_, header, sizeof header)) {
        error_ = code::UnexpectedEnd;
        return false;
    }
    if (header[2] != 5 || header[3] != 0) {
        error_ = code::BadStructure;
        return false;
    }
    uint8_t alone[13];
    std::memcpy(alone, header + 4, 5);
    const uint64_t size = endMarker_ ? UINT64_MAX : size_;
    for (int i = 0; i < 8; ++i)
        alone[5 + i] = static_cast<uint8_t>(size >> (8 * i));
    if (lzma_alone_decoder(&stream_, kMemoryLimit) != LZMA_OK) {
        error_ = code::BadStructure;
        return false;
    }
    Queue(alone, sizeof alone);
    return true;
}

} // namespace dunzip
