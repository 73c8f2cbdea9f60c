// SPDX-License-Identifier: MIT
// The destination directory and the directories below it, reached without following links.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace dunzip {

class DestinationTree {
public:
    enum class Result { Ok, Link, Failed, Moved };

    DestinationTree() = default;
    ~DestinationTree();
    DestinationTree(const DestinationTree&) = delete;
    DestinationTree& operator=(const DestinationTree&) = delete;

    // The destination of an extraction run. The first call of a run opens destDir, creating it
    // (and its parents) when missing, following links as any path the user names; the run then
    // holds that directory and writes below it alone until EndRun or until another destination
    // is named. Each later call checks that destDir still leads to it, through no link unless
    // the name was a link at the start: Moved when it no longer does (renamed, replaced, a link
    // put in its place), and for every call after that. A destination removed outright
    // is made again (the subdirectory cache starts afresh), as long as no link took its name.
    // Failed when it cannot be opened or made.
    Result SetRoot(const char* destDir);
    // Lets the run's destination go: the next call of SetRoot opens its destination anew.
    void EndRun();
    // The held destination's descriptor, or -1 before the run's first SetRoot opened it.
    int Root() const { return root_; }
    // The directory dirs (key: dirs joined with '/') below the destination, created as needed;
    // the descriptor stays owned by the tree, valid until the next call. The last few
    // directories stay open, so that entries alternating between them are not walked to again. Link
    // when a part is a symbolic link (never followed, so no write leaves the destination), Failed
    // when a part cannot be made.
    Result Directory(const std::vector<std::string>& dirs, const std::string& key, int& fd);

private:
    enum class Held { Same, Removed, Moved };
    static bool Alive(int fd);
    Held CheckHeld() const;
    // Opens rootPath_ as the root, made when missing; the last part may be a link only when
    // followLink is set.
    bool Open(bool followLink);
    void CloseRoot();
    void CloseCached();
    Result Walk(const std::vector<std::string>& dirs, int& fd);

    std::string rootPath_; // the run's destination as named; empty between runs
    int root_ = -1;
    bool stopped_ = false; // the name was found not to lead to the root
    dev_t rootDev_ = 0;
    ino_t rootIno_ = 0;
    bool named_ = false; // the destination was named through a link when the run opened it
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
};

} // namespace dunzip
