// SPDX-License-Identifier: MIT
// An extracted file written unnamed (or under a temporary name) and put in place only when
// complete.
#pragma once

#include "LineEndTranslator.h"
#include "OutputContext.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <sys/types.h>
#include <vector>

namespace dunzip {

class OutputFile {
public:
    explicit OutputFile(OutputContext& context) : context_(context) {}
    ~OutputFile(); // an uncommitted file is removed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file in dirFd for the final name leaf (replace: a file of that name
    // exists) with permissions, from which the caller has taken the umask's bits (and every bit
    // but rwx). Returns code::Ok, CannotCreate or DiskFull.
    uint16_t Create(int dirFd, const std::string& leaf, bool replace, mode_t permissions);
    // Creates the file unnamed in dirFd, never under a temporary name, for a worker that decodes
    // ahead of the entry's call: Place names where it goes. Returns code::Ok, or CannotCreate
    // when the file system makes no unnamed files (or DiskFull). Reads only what never changes
    // in the context, so a worker thread may call it. device: the file system of dirFd.
    uint16_t CreateUnnamed(int dirFd, dev_t device, mode_t permissions);
    // Gives the file its time before Commit, while nothing can see it yet (a worker does this
    // ahead of the call); Commit then sets it only if it is given another.
    uint16_t SetTime(time_t mtime);
    // Starts writing the data out to the disk, not waiting for it.
    void StartWriteOut();
    // Where Commit puts a file made by CreateUnnamed: leaf in dirFd (replace as for Create).
    void Place(int dirFd, const std::string& leaf, bool replace);
    // The file system an unnamed file lies on; 0 when that cannot be told.
    dev_t Device() const { return device_; }
    // How line ends are written from now on (Off after Create); set before the first Write.
    void TranslateLineEnds(LineEndTranslator::Mode mode) { lineEnds_.Start(mode); }
    // Appends data, line ends as TranslateLineEnds said. Returns code::Ok, WriteFailure or
    // DiskFull.
    uint16_t Write(const uint8_t* data, size_t size);
    // Appends up to size bytes of the file open on inFd from its position pos, copied by the
    // kernel (copy_file_range); only with no line-end translation. Returns the count (0 where
    // inFd ends), or -1 with errno set (EXDEV, EINVAL, ENOSYS, EOPNOTSUPP where the kernel
    // cannot copy between the two).
    int64_t CopyFrom(int inFd, uint64_t pos, size_t size);
    // Writes what the translation still holds back; called once all data is written, before
    // Commit. Returns code::Ok, WriteFailure or DiskFull.
    uint16_t Finish();
    // The bytes written so far, line-end translation included.
    uint64_t Written() const { return written_; }
    // Sets the time, then puts the file in place under leaf, replacing any file of
    // that name. Returns code::Ok, WriteFailure or CannotCreate. Calling thread only.
    uint16_t Commit(time_t mtime);
    // Makes a symbolic link leaf -> target the same way (temporary name, then rename).
    static uint16_t CreateLink(OutputContext& context, int dirFd, const std::string& leaf,
                               const std::string& target);
    void Discard();

private:
    uint16_t CreateNamed();
    uint16_t WriteAll(const uint8_t* data, size_t size);
    uint16_t LinkUnnamed();
    // Links the unnamed file as name in dir_; false with errno set when it cannot.
    bool LinkAs(const std::string& name);
    // Links it under a new temporary name, for Commit to rename over the final one.
    uint16_t LinkTemporary();

    OutputContext& context_;
    int dir_ = -1;
    int fd_ = -1;
    std::string temp_; // empty for an unnamed file (O_TMPFILE), which needs no removal
    bool unnamed_ = false;
    bool replace_ = false; // a file of the final name exists
    mode_t permissions_ = 0600;
    std::string leaf_;
    LineEndTranslator lineEnds_;
    uint64_t written_ = 0;
    dev_t device_ = 0;
    bool timeSet_ = false; // SetTime gave the file time_
    time_t time_ = 0;
};

} // namespace dunzip
