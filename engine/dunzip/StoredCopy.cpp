// SPDX-License-Identifier: MIT
// A stored entry copied from the archive into its output file by the kernel, its CRC computed
// over the copied range on a thread of its own as the copy goes.
#include "StoredCopy.h"

#include "EngineCodes.h"
#include "RangeCrc.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>

namespace dunzip {

uint16_t StoredCopy::Into(OutputFile& out, const Progress& progress) {
    // The kernel reads further ahead for a file read from start to end.
    posix_fadvise(archiveFd_, static_cast<off_t>(start_), static_cast<off_t>(size_),
                  POSIX_FADV_SEQUENTIAL);
    RangeCrc crc(in_, start_, size_, tuning_.ReadBytes);
    uint64_t done = 0;
    while (done < size_) {
        uint16_t rc = code::Ok;
        const uint64_t n =
            Piece(out, done,
                  std::min<uint64_t>(std::max<size_t>(tuning_.CopyBytes, 1), size_ - done), rc);
        if (n == 0)
            return rc;
        done += n;
        crc.Reached(done);
        if (progress && progress(done))
            return code::Cancelled;
    }
    uint32_t got = 0;
    if (!crc.Result(got))
        return code::UnexpectedEnd;
    return got == crc_ ? code::Ok : code::BadCrc;
}

uint64_t StoredCopy::Piece(OutputFile& out, uint64_t done, uint64_t n, uint16_t& rc) {
    if (fellBack_)
        return ReadAndWrite(out, done, n, rc);
    for (;;) {
        const int64_t got = out.CopyFrom(archiveFd_, start_ + done, static_cast<size_t>(n));
        if (got > 0)
            return static_cast<uint64_t>(got);
        if (got == 0) {
            rc = code::UnexpectedEnd; // the archive is shorter than when its directory was read
            return 0;
        }
        if (errno == EINTR)
            continue;
        // EFBIG: the process's file-size limit, which bounds what fits just as the disk does.
        if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) {
            rc = code::DiskFull;
            return 0;
        }
        // Files on two file systems, a kernel or file system without the call, or anything
        // else: reading and writing tells the failure, if there is one, as it always did.
        fellBack_ = true;
        return ReadAndWrite(out, done, n, rc);
    }
}

uint64_t StoredCopy::ReadAndWrite(OutputFile& out, uint64_t done, uint64_t n, uint16_t& rc) {
    buffer_.resize(std::max<size_t>(tuning_.ReadBytes, 1));
    const int64_t got = in_.ReadSome(start_ + done, buffer_.data(),
                                     static_cast<size_t>(std::min<uint64_t>(n, buffer_.size())));
    if (got <= 0) {
        rc = code::UnexpectedEnd;
        return 0;
    }
    rc = out.Write(buffer_.data(), static_cast<size_t>(got));
    return rc == code::Ok ? static_cast<uint64_t>(got) : 0;
}

} // namespace dunzip
