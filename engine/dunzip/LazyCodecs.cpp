// SPDX-License-Identifier: MIT
// ISA-L (inflate, CRC-32) and libbz2, which only entries' data need, loaded on their first call.
#include "LazyLibrary.h"

#include <bzlib.h>
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

namespace {
constexpr dunzip::LazyLibrary kIsal(DUNZIP_ISAL_SONAME);
constexpr dunzip::LazyLibrary kBzip2(DUNZIP_BZIP2_SONAME);
} // namespace

extern "C" {

uint32_t crc32_gzip_refl(uint32_t crc, const unsigned char* buf, uint64_t len) {
    DUNZIP_FORWARD(kIsal, crc32_gzip_refl, crc, buf, len);
}

void isal_inflate_init(struct inflate_state* state) {
    DUNZIP_FORWARD(kIsal, isal_inflate_init, state);
}

int isal_inflate(struct inflate_state* state) {
    DUNZIP_FORWARD(kIsal, isal_inflate, state);
}

int BZ2_bzDecompressInit(bz_stream* strm, int verbosity, int small) {
    DUNZIP_FORWARD(kBzip2, BZ2_bzDecompressInit, strm, verbosity, small);
}

int BZ2_bzDecompress(bz_stream* strm) {
    DUNZIP_FORWARD(kBzip2, BZ2_bzDecompress, strm);
}

int BZ2_bzDecompressEnd(bz_stream* strm) {
    DUNZIP_FORWARD(kBzip2, BZ2_bzDecompressEnd, strm);
}

} // extern "C"
