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
    CloseCached();
    if (root_ >= 0)
        close(root_);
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
    return fstat(fd, &st) == 0 && st.st_nlink > 0;
}

bool DestinationTree::RecentlyChecked() {
    // One extraction run calls in quick succession: the directories are looked at again only
    // now and then, which keeps the cost per small file low.
    constexpr long kRecheckNs = 250L * 1000 * 1000;
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    const long since =
        (now.tv_sec - checked_.tv_sec) * 1000000000L + (now.tv_nsec - checked_.tv_nsec);
    if (since < kRecheckNs)
        return true;
    checked_ = now;
    return false;
}

bool DestinationTree::SetRoot(const char* destDir) {
    // A removed destination keeps its descriptor but no name: it is never written through, even
    // when a new directory took its place (and maybe its inode number).
    if (root_ >= 0 && rootPath_ == destDir && RecentlyChecked() && Alive(root_))
        return true;
    struct stat st {};
    const bool exists = stat(destDir, &st) == 0;
    if (root_ >= 0 && exists && rootPath_ == destDir && st.st_dev == rootDev_ &&
        st.st_ino == rootIno_ && Alive(root_))
        return true;
    CloseCached();
    if (root_ >= 0)
        close(root_);
    root_ = -1;
    rootPath_.clear();
    if (!exists && !MakePath(destDir))
        return false;
    root_ = open(destDir, kDirFlags);
    if (root_ < 0 || fstat(root_, &st) != 0)
        return false;
    rootPath_ = destDir;
    rootDev_ = st.st_dev;
    rootIno_ = st.st_ino;
    return true;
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
