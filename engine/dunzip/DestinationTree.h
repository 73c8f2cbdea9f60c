// SPDX-License-Identifier: MIT
// The destination directory and the directories below it, reached without following links.
#pragma once

#include <ctime>
#include <string>
#include <sys/types.h>
#include <vector>

namespace dunzip {

class DestinationTree {
public:
    enum class Result { Ok, Link, Failed };

    DestinationTree() = default;
    ~DestinationTree();
    DestinationTree(const DestinationTree&) = delete;
    DestinationTree& operator=(const DestinationTree&) = delete;

    // Opens the destination, creating it (and its parents) when missing. False on failure.
    bool SetRoot(const char* destDir);
    // The directory dirs (key: dirs joined with '/') below the destination, created as needed;
    // the descriptor stays owned by the tree, valid until the next call. The last few
    // directories stay open, so that entries alternating between them are not walked to again. Link
    // when a part is a symbolic link (never followed, so no write leaves the destination), Failed
    // when a part cannot be made.
    Result Directory(const std::vector<std::string>& dirs, const std::string& key, int& fd);

private:
    static bool Alive(int fd);
    bool RecentlyChecked();
    void CloseCached();
    Result Walk(const std::vector<std::string>& dirs, int& fd);

    std::string rootPath_;
    int root_ = -1;
    dev_t rootDev_ = 0;
    ino_t rootIno_ = 0;
    // The directories below the root used last, the least recently used one given up first:
    // enough for small files spread round-robin over a hundred directories, at one
    // descriptor each.
    struct Cached {
        std::string Key;
        size_t Hash = 0;
        int Fd = -1;
        uint64_t LastUse = 0;
    };
    static constexpr size_t kCacheSlots = 128;
    Cached cache_[kCacheSlots];
    uint64_t uses_ = 0;
    // When the destination's path was last looked up again.
    struct timespec checked_ {};
};

} // namespace dunzip
