// SPDX-License-Identifier: MIT
// When an entry extracted in its own call streams through threads or is copied by the kernel,
// in what pieces, and how often each happened: the engine's own, so a test can lower the bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace dunzip {

struct StreamTuning {
    // Entries of at least this size are read ahead and written on threads of their own while
    // the calling thread decodes them.
    uint64_t StreamFrom = 8ULL << 20;
    // Stored, unencrypted, untranslated entries of at least this size in a one-file archive, their
    // data starting on a page, are copied by the kernel (copy_file_range), their CRC computed on
    // a thread of its own.
    uint64_t CopyFrom = 1ULL << 20;
    // The page a copied entry's data must start on.
    uint64_t Page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    // Decoded bytes go to the writing thread in chunks of this size, at most ChunkCount of them
    // decoded and not yet written.
    size_t ChunkBytes = 1U << 20;
    size_t ChunkCount = 8;
    // The archive is read ahead in pieces of this size, at most ReadCount of them read and not
    // yet decoded. One streamed entry so holds at most ChunkBytes * ChunkCount +
    // ReadBytes * ReadCount (16 MiB) of buffers; a copy holds one ReadBytes buffer.
    size_t ReadBytes = 1U << 20;
    size_t ReadCount = 8;
    // A copy goes in pieces of this size (no buffer of ours), with progress and cancel between
    // two: one piece is some milliseconds even from a cold disk, many calls cost more.
    size_t CopyBytes = 16U << 20;

    // What happened since the engine started: entries streamed, entries copied, and copies the
    // kernel refused that went on by reading and writing.
    uint64_t Streamed = 0;
    uint64_t Copied = 0;
    uint64_t CopyFallbacks = 0;
};

} // namespace dunzip
