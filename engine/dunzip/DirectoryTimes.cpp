// SPDX-License-Identifier: MIT
// Gives extracted directories the times of their own entries once what goes into them is written.
#include "DirectoryTimes.h"

#include "EntryFacts.h"
#include "TargetPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace dunzip {

namespace {

void SetTime(int fd, time_t mtime) {
    // A directory of another owner keeps its time: nothing to tell about that.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {mtime, 0}};
    futimens(fd, times);
}

} // namespace

void DirectoryTimes::Forget() {
    learned_ = false;
    times_.clear();
    dest_.clear();
    seen_.clear();
}

void DirectoryTimes::Learn(const ZipArchive& archive) {
    learned_ = true;
    times_.clear();
    for (uint32_t i = 0; i < archive.Count(); ++i) {
        const EntryFacts facts(archive.Entry(i), archive.Name(i));
        if (!facts.IsDirectory() || facts.IsVolumeLabel() || archive.NameHasNul(i))
            continue;
        TargetPath target;
        if (target.Parse(archive.Name(i), true, false) != TargetPath::Refusal::None ||
            target.DirKey().empty())
            continue;
        // Of two entries for one directory the later one is extracted last: its time holds.
        times_[target.DirKey()] = facts.ModificationTime();
    }
}

bool DirectoryTimes::IsNew(const std::string& key, int dirFd) {
    struct stat st {};
    if (fstat(dirFd, &st) != 0)
        return true;
    auto [it, added] = seen_.try_emplace(key, st.st_ino);
    if (added || it->second == st.st_ino)
        return added;
    it->second = st.st_ino; // removed and made again since
    return true;
}

void DirectoryTimes::Touched(const ZipArchive& archive, DestinationTree& tree, const char* destDir,
                             const std::string& key, int dirFd) {
    if (key.empty())
        return;
    if (!learned_)
        Learn(archive);
    if (times_.empty())
        return;
    if (dest_ != destDir) {
        dest_ = destDir;
        seen_.clear();
    }
    if (const auto it = times_.find(key); it != times_.end())
        SetTime(dirFd, it->second);
    if (IsNew(key, dirFd))
        SetParents(tree, key);
}

void DirectoryTimes::SetParents(DestinationTree& tree, const std::string& key) const {
    std::vector<std::string> dirs;
    for (size_t start = 0, slash; (slash = key.find('/', start)) != std::string::npos;
         start = slash + 1) {
        dirs.push_back(key.substr(start, slash - start));
        const std::string parent = key.substr(0, slash);
        const auto it = times_.find(parent);
        int fd = -1;
        bool made = false;
        if (it != times_.end() &&
            tree.Directory(dirs, parent, fd, made) == DestinationTree::Result::Ok)
            SetTime(fd, it->second);
    }
}

} // namespace dunzip
