// SPDX-License-Identifier: MIT
// The destination directory and the directories below it, reached without following links.
#include "DestinationTree.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace dunzip {

namespace {

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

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
    CloseCached();
    if (root_ >= 0)
        close(root_);
    root_ = -1;
    named_ = false;
}

void DestinationTree::CloseCached() {
    for (Cached& c : cache_) {
        if (c.Fd >= 0)
            close(c.Fd);
        c = Cached{};
    }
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
    rootPath_ = destDir;
    if (Open(true))
        return Result::Ok;
    EndRun();
    return Result::Failed;
}

DestinationTree::Result DestinationTree::Directory(const std::vector<std::string>& dirs,
                                                   const std::string& key, int& fd) {
    if (dirs.empty()) {
        fd = root_;
        return Result::Ok;
    }
    // The hash spares comparing the key with every slot's when files alternate between many
    // directories whose names differ only at their ends.
    const size_t hash = std::hash<std::string>{}(key);
    Cached* slot = &cache_[0];
    for (Cached& c : cache_) {
        if (c.Fd >= 0 && c.Hash == hash && c.Key == key) {
            // A directory removed meanwhile keeps its descriptor but no name: walk again.
            if (Alive(c.Fd)) {
                c.LastUse = ++uses_;
                fd = c.Fd;
                return Result::Ok;
            }
            slot = &c;
            break;
        }
        if (c.LastUse < slot->LastUse)
            slot = &c;
    }
    if (slot->Fd >= 0)
        close(slot->Fd);
    *slot = Cached{};
    const Result result = Walk(dirs, fd);
    if (result == Result::Ok)
        *slot = Cached{key, hash, fd, ++uses_};
    return result;
}

DestinationTree::Result DestinationTree::Walk(const std::vector<std::string>& dirs, int& fd) {
    int at = root_;
    for (const std::string& dir : dirs) {
        int next = openat(at, dir.c_str(), kDirFlags | O_NOFOLLOW);
        if (next < 0 && errno == ENOENT) {
            if (mkdirat(at, dir.c_str(), 0777) != 0 && errno != EEXIST) {
                if (at != root_)
                    close(at);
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
            close(at);
        if (next < 0)
            return failure;
        at = next;
    }
    fd = at;
    return Result::Ok;
}

} // namespace dunzip
