// SPDX-License-Identifier: MIT
// The destination directory and the directories below it, reached without following links.
#include "DestinationTree.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace dunzip {

namespace {

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Kernels before 5.6, and sandboxes that filter it, have no openat2: directories are then
// walked to one part at a time.
std::atomic<bool> gNoOpenat2{false};

// The directory path below at in one call: the kernel refuses every symbolic link on the way
// and any step out of at. -1 with errno set when it cannot (ENOSYS where the call is missing).
int OpenBeneath(int at, const std::string& path) {
    if (gNoOpenat2.load(std::memory_order_relaxed)) {
        errno = ENOSYS;
        return -1;
    }
    struct open_how how {};
    how.flags = kDirFlags;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const int fd = int(syscall(SYS_openat2, at, path.c_str(), &how, sizeof how));
    if (fd < 0 && (errno == ENOSYS || errno == EPERM || errno == E2BIG)) {
        gNoOpenat2.store(true, std::memory_order_relaxed);
        errno = ENOSYS;
    }
    return fd;
}

bool MakePath(const std::string& path) {
    if (mkdir(path.c_str(), 0777) == 0 || errno == EEXIST)
        return true;
    if (errno != ENOENT)
        return false;
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return false;
    return MakePath(path.substr(0, slash)) && (mkdir(path.c_str(), 0777) == 0 || errno == EEXIST);
}

} // namespace

DestinationTree::~DestinationTree() {
    EndRun();
}

void DestinationTree::EndRun() {
    CloseRoot();
    rootPath_.clear();
    stopped_ = false;
}

void DestinationTree::CloseRoot() {
    spent_.CloseAll();
    if (root_ >= 0)
        close(root_);
    root_ = -1;
    named_ = false;
}

bool DestinationTree::Alive(int fd) {
    struct stat st {};
    return fd >= 0 && fstat(fd, &st) == 0 && st.st_nlink > 0;
}

DestinationTree::Held DestinationTree::CheckHeld() const {
    // The name is never opened again while the run holds its directory: someone who can write
    // the parent could have renamed the directory and put a link to anywhere in its place.
    struct stat name {};
    const bool named = lstat(rootPath_.c_str(), &name) == 0;
    const bool link = named && S_ISLNK(name.st_mode);
    // A removed directory keeps its descriptor but no name, and a new one may even have taken
    // its inode number.
    if (!Alive(root_))
        return link ? Held::Moved : Held::Removed;
    if (!link)
        return named && name.st_dev == rootDev_ && name.st_ino == rootIno_ ? Held::Same
                                                                           : Held::Moved;
    // A link where the run found none was put there; one the user named the destination by
    // must still lead here.
    struct stat target {};
    return named_ && stat(rootPath_.c_str(), &target) == 0 && target.st_dev == rootDev_ &&
                   target.st_ino == rootIno_
               ? Held::Same
               : Held::Moved;
}

bool DestinationTree::Open(bool followLink) {
    const char* path = rootPath_.c_str();
    struct stat st {};
    if (stat(path, &st) != 0 && !MakePath(rootPath_))
        return false;
    root_ = open(path, kDirFlags | (followLink ? 0 : O_NOFOLLOW));
    if (root_ < 0 || fstat(root_, &st) != 0)
        return false;
    rootDev_ = st.st_dev;
    rootIno_ = st.st_ino;
    if (lstat(path, &st) != 0)
        return false;
    named_ = S_ISLNK(st.st_mode);
    return true;
}

DestinationTree::Result DestinationTree::SetRoot(const char* destDir) {
    if (!rootPath_.empty() && rootPath_ == destDir) {
        // Once stopped, a caller that goes on writes nothing anywhere else either.
        if (stopped_)
            return Result::Moved;
        const Held held = CheckHeld();
        if (held == Held::Same)
            return Result::Ok;
        if (held == Held::Moved) {
            stopped_ = true;
            return Result::Moved;
        }
        // Removed outright: made again under its name, never by way of a link.
        CloseRoot();
        if (Open(false))
            return Result::Ok;
        CloseRoot();
        struct stat name {};
        stopped_ = lstat(destDir, &name) == 0 && S_ISLNK(name.st_mode);
        return stopped_ ? Result::Moved : Result::Failed;
    }
    // A new run takes the destination as the user named it, links and all.
    EndRun();
    spent_.SetBound(DescriptorBatch::BoundNow());
    rootPath_ = destDir;
    if (Open(true))
        return Result::Ok;
    EndRun();
    return Result::Failed;
}

DestinationTree::Result DestinationTree::Directory(const std::vector<std::string>& dirs,
                                                   const std::string& key, int& fd, bool& made) {
    made = false;
    if (dirs.empty()) {
        fd = root_;
        return Result::Ok;
    }
    // Never a descriptor kept from an earlier entry: the directory it names may have been
    // renamed out of the destination since, and telling that costs more than this lookup.
    fd = OpenBeneath(root_, key);
    if (fd < 0) {
        // Missing, a link, or no openat2: the walk tells which, and makes what is missing.
        const Result result = Walk(dirs, errno == ENOENT, fd, made);
        if (result != Result::Ok)
            return result;
    }
    spent_.Add(fd);
    return Result::Ok;
}

DestinationTree::Result DestinationTree::Walk(const std::vector<std::string>& dirs, bool missing,
                                              int& fd, bool& made) {
    int at = root_;
    for (size_t i = 0; i < dirs.size(); ++i) {
        const std::string& dir = dirs[i];
        // Known missing as a whole, the last part is mostly the one missing: made first.
        const bool makeFirst = missing && i + 1 == dirs.size();
        int next = makeFirst ? -1 : openat(at, dir.c_str(), kDirFlags | O_NOFOLLOW);
        made = false;
        if (next < 0 && (makeFirst || errno == ENOENT)) {
            if (mkdirat(at, dir.c_str(), 0777) == 0)
                made = true;
            else if (errno != EEXIST) {
                spent_.Add(at == root_ ? -1 : at);
                return Result::Failed;
            }
            next = openat(at, dir.c_str(), kDirFlags | O_NOFOLLOW);
        }
        Result failure = Result::Failed;
        if (next < 0) {
            struct stat st {};
            if (fstatat(at, dir.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                failure = Result::Link;
        }
        if (at != root_)
            spent_.Add(at);
        if (next < 0)
            return failure;
        at = next;
    }
    fd = at;
    return Result::Ok;
}

} // namespace dunzip
