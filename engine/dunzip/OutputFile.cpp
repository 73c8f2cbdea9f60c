// SPDX-License-Identifier: MIT
// An extracted file written unnamed (or under a temporary name) and put in place only when
// complete.
#include "OutputFile.h"

#include "EngineCodes.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dunzip {

namespace {

uint16_t CodeOfWriteError(int err) {
    // EFBIG: the process's file-size limit, which bounds what fits just as the disk does.
    return err == ENOSPC || err == EDQUOT || err == EFBIG ? code::DiskFull : code::WriteFailure;
}

} // namespace

OutputFile::~OutputFile() {
    Discard();
}

uint16_t OutputFile::Create(int dirFd, const std::string& leaf, bool replace, mode_t permissions) {
    Discard();
    dir_ = dirFd;
    leaf_ = leaf;
    written_ = 0;
    lineEnds_.Start(LineEndTranslator::Mode::Off);
    // The caller took the umask's bits already; the kernel's taking them again changes nothing,
    // so the mode the file is created with is its last.
    permissions_ = permissions;
    timeSet_ = false;
    // A file is best written unnamed and linked in when complete: nothing is left behind by a
    // crash or a kill. A new one is linked under its name directly, half the directory work of
    // a temporary name and a rename; a replacement gets a temporary name only once complete.
    replace_ = replace;
    if (context_.ProcFds()) {
        fd_ = openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, permissions_);
        if (fd_ >= 0) {
            unnamed_ = true;
            return code::Ok;
        }
        if (errno == ENOSPC || errno == EDQUOT)
            return code::DiskFull;
    }
    return CreateNamed();
}

uint16_t OutputFile::CreateUnnamed(int dirFd, dev_t device, mode_t permissions) {
    Discard();
    dir_ = dirFd;
    written_ = 0;
    lineEnds_.Start(LineEndTranslator::Mode::Off);
    permissions_ = permissions;
    timeSet_ = false;
    if (!context_.ProcFds())
        return code::CannotCreate; // it could not be linked in
    fd_ = openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, permissions_);
    if (fd_ >= 0) {
        unnamed_ = true;
        device_ = device;
        return code::Ok;
    }
    return errno == ENOSPC || errno == EDQUOT ? code::DiskFull : code::CannotCreate;
}

void OutputFile::Place(int dirFd, const std::string& leaf, bool replace) {
    dir_ = dirFd;
    leaf_ = leaf;
    replace_ = replace;
}

uint16_t OutputFile::SetTime(time_t mtime) {
    const struct timespec times[2] = {{0, UTIME_NOW}, {mtime, 0}};
    if (futimens(fd_, times) != 0)
        return code::WriteFailure;
    timeSet_ = true;
    time_ = mtime;
    return code::Ok;
}

void OutputFile::StartWriteOut() {
    sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

uint16_t OutputFile::CreateNamed() {
    unnamed_ = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = context_.TemporaryName();
        fd_ = openat(dir_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     permissions_);
        if (fd_ >= 0) {
            temp_ = std::move(temp);
            return code::Ok;
        }
        if (errno != EEXIST)
            return errno == ENOSPC || errno == EDQUOT ? code::DiskFull : code::CannotCreate;
    }
    return code::CannotCreate;
}

bool OutputFile::LinkAs(const std::string& name) {
    // Linking a descriptor directly needs a capability most users lack; the /proc name of the
    // descriptor works for everyone. A name that exists fails either way: no second try then.
    if (context_.LinksDirectly()) {
        if (linkat(fd_, "", dir_, name.c_str(), AT_EMPTY_PATH) == 0)
            return true;
        if (errno != EPERM && errno != ENOENT)
            return false;
        context_.LinkDirectlyRefused();
    }
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
    return linkat(AT_FDCWD, self, dir_, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

uint16_t OutputFile::LinkTemporary() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = context_.TemporaryName();
        if (LinkAs(temp)) {
            temp_ = std::move(temp);
            return code::Ok;
        }
        if (errno != EEXIST)
            return code::CannotCreate;
    }
    return code::CannotCreate;
}

uint16_t OutputFile::LinkUnnamed() {
    // A file of that name known to exist, or likely to as the last ones did, gets a temporary
    // name and is renamed over it: a rename needs no look first and replaces or not alike.
    if (replace_ || !context_.TryNameFirst())
        return LinkTemporary();
    const bool linked = LinkAs(leaf_);
    const int err = errno;
    context_.NameMet(!linked && err == EEXIST);
    if (linked)
        return code::Ok;
    return err == EEXIST ? LinkTemporary() : code::CannotCreate;
}

uint16_t OutputFile::WriteAll(const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd_, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return CodeOfWriteError(n < 0 ? errno : ENOSPC);
        data += n;
        size -= static_cast<size_t>(n);
        written_ += static_cast<uint64_t>(n);
    }
    return code::Ok;
}

uint16_t OutputFile::Write(const uint8_t* data, size_t size) {
    const LineEndTranslator::Bytes bytes = lineEnds_.Take(data, size);
    return WriteAll(bytes.Data, bytes.Size);
}

int64_t OutputFile::CopyFrom(int inFd, uint64_t pos, size_t size) {
    auto in = static_cast<off_t>(pos);
    const ssize_t n = copy_file_range(inFd, &in, fd_, nullptr, size, 0);
    if (n > 0)
        written_ += static_cast<uint64_t>(n);
    return n;
}

uint16_t OutputFile::Finish() {
    const LineEndTranslator::Bytes bytes = lineEnds_.Finish();
    return WriteAll(bytes.Data, bytes.Size);
}

uint16_t OutputFile::Commit(time_t mtime) {
    if (!timeSet_ || time_ != mtime)
        if (const uint16_t rc = SetTime(mtime); rc != code::Ok)
            return rc;
    if (unnamed_) {
        if (const uint16_t rc = LinkUnnamed(); rc != code::Ok)
            return rc;
        unnamed_ = false;
        if (temp_.empty()) {
            close(fd_);
            fd_ = -1;
            return code::Ok;
        }
    }
    const int rc = close(fd_);
    fd_ = -1;
    if (rc != 0)
        return CodeOfWriteError(errno);
    // The file replaced is held open across the rename, so that it is removed when the holder
    // lets it go, not during the rename.
    const int old = context_.HoldsReplaced()
                        ? openat(dir_, leaf_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)
                        : -1;
    const bool renamed = renameat(dir_, temp_.c_str(), dir_, leaf_.c_str()) == 0;
    context_.LetGo(old);
    if (!renamed)
        return code::CannotCreate;
    temp_.clear();
    return code::Ok;
}

uint16_t OutputFile::CreateLink(OutputContext& context, int dirFd, const std::string& leaf,
                                const std::string& target) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = context.TemporaryName();
        if (symlinkat(target.c_str(), dirFd, temp.c_str()) != 0) {
            if (errno == EEXIST)
                continue;
            return code::CannotCreate;
        }
        if (renameat(dirFd, temp.c_str(), dirFd, leaf.c_str()) == 0)
            return code::Ok;
        unlinkat(dirFd, temp.c_str(), 0);
        return code::CannotCreate;
    }
    return code::CannotCreate;
}

void OutputFile::Discard() {
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    unnamed_ = false;
    if (!temp_.empty())
        unlinkat(dir_, temp_.c_str(), 0);
    temp_.clear();
}

} // namespace dunzip
