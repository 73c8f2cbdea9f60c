// SPDX-License-Identifier: MIT
// The destination directory and the directories below it, reached without following links.
#include "DestinationTree.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace dunzip {

namespace {

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// The name's type, inode and birth time, not following a final link; false when it cannot be
// looked at.
bool LookAt(int at, const char* path, int flags, struct statx& st) {
    return statx(at, path, flags | AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME,
                 &st) == 0;
}

dev_t DeviceOf(const struct statx& st) {
    return makedev(st.stx_dev_major, st.stx_dev_minor);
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

int DestinationTree::OpenBeneath(int at, const std::string& path) {
    if (noOpenat2_) {
        errno = ENOSYS;
        return -1;
    }
    // The kernel refuses every symbolic link on the way and any step out of at; crossing no
    // mount point, the directory is known to take links from the destination.
    struct open_how how {};
    how.flags = kDirFlags;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_NO_XDEV;
    const int fd = int(syscall(SYS_openat2, at, path.c_str(), &how, sizeof how));
    if (fd < 0 && (errno == ENOSYS || errno == EPERM || errno == E2BIG)) {
        noOpenat2_ = true;
        errno = ENOSYS;
    }
    return fd;
}

bool DestinationTree::CanLinkInto(int fd, dev_t dev) const {
    if (dev == 0 || dev != rootDev_ || fd < 0)
        return false;
    if (fd == root_)
        return true;
    if (fd == lastFd_ && lastMount_ != Mount::Unknown)
        return lastMount_ == Mount::Root;
    struct stat st {};
    return fstat(fd, &st) == 0 && st.st_dev == dev;
}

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
    struct statx name {};
    const bool named = LookAt(AT_FDCWD, rootPath_.c_str(), 0, name);
    const bool link = named && S_ISLNK(name.stx_mode);
    const bool sameInode = named && DeviceOf(name) == rootDev_ && name.stx_ino == rootIno_;
    // The held directory's inode with its birth time: the same directory, and alive, since a
    // removed one has no name. One look, where the rest takes three.
    if (sameInode && !link && rootBorn_ && (name.stx_mask & STATX_BTIME) != 0 &&
        name.stx_btime.tv_sec == rootBirth_.tv_sec && name.stx_btime.tv_nsec == rootBirth_.tv_nsec)
        return Held::Same;
    // A removed directory keeps its descriptor but no name, and a new one may even have taken
    // its inode number.
    if (!Alive(root_))
        return link ? Held::Moved : Held::Removed;
    if (!link)
        return sameInode ? Held::Same : Held::Moved;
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
    struct statx born {};
    rootBorn_ = LookAt(root_, "", AT_EMPTY_PATH, born) && (born.stx_mask & STATX_BTIME) != 0;
    rootBirth_ = born.stx_btime;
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
    spent_.SetBound(DescriptorBudget::Now().Directories);
    rootPath_ = destDir;
    if (Open(true))
        return Result::Ok;
    EndRun();
    return Result::Failed;
}

DestinationTree::Result DestinationTree::Directory(const std::vector<std::string>& dirs,
                                                   const std::string& key, int& fd, bool& made) {
    made = false;
    lastFd_ = -1;
    if (dirs.empty()) {
        fd = root_;
        return Result::Ok;
    }
    // Never a descriptor kept from an earlier entry: the directory it names may have been
    // renamed out of the destination since, and telling that costs more than this lookup.
    fd = OpenBeneath(root_, key);
    Mount mount = Mount::Root;
    if (fd < 0) {
        // Missing, a link, a mount point, or no openat2: the walk tells which, and makes what
        // is missing.
        mount = errno == EXDEV ? Mount::Other : Mount::Unknown;
        const Result result = Walk(dirs, errno == ENOENT, fd, made);
        if (result != Result::Ok)
            return result;
    }
    spent_.Add(fd);
    lastFd_ = fd;
    lastMount_ = mount;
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
