// SPDX-License-Identifier: MIT
// The destination directory and the directories below it, reached without following links.
#pragma once

#include "DescriptorBatch.h"
#include "DescriptorBudget.h"

#include <string>
#include <sys/stat.h>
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
    // put in its place), and for every call after that. A destination removed outright is made
    // again, as long as no link took its name.
    // Failed when it cannot be opened or made.
    Result SetRoot(const char* destDir);
    // Lets the run's destination go: the next call of SetRoot opens its destination anew.
    void EndRun();
    // The held destination's descriptor, or -1 before the run's first SetRoot opened it.
    int Root() const { return root_; }
    // The directory dirs (key: dirs joined with '/') below the destination, created as needed;
    // made tells whether this call created it (so it holds nothing it was not given since). The
    // descriptor stays owned by the tree, valid until the next call. Each call looks the
    // directory up afresh from the held destination, so a directory renamed or swapped since an
    // earlier entry is never written through: Link when a part is a symbolic link (never
    // followed, so no write leaves the destination), Failed when a part cannot be made.
    // Descriptors are given up in batches (DescriptorBatch), bounded by DescriptorBudget.
    Result Directory(const std::vector<std::string>& dirs, const std::string& key, int& fd,
                     bool& made);
    // Closes the descriptors of directories below the destination that it still holds; the
    // destination itself stays held.
    void CloseSubdirectories() { spent_.CloseAll(); }
    // Whether a file of the file system dev made unnamed in the destination can be linked into
    // fd, the destination or the directory the last call of Directory gave: only on the
    // destination's own mount (not below a mount point inside it).
    bool CanLinkInto(int fd, dev_t dev) const;

private:
    enum class Held { Same, Removed, Moved };
    // Where the directory the last call of Directory gave lies: on the destination's mount
    // (the kernel's lookup crossed none), on another, or not known (ask its file system).
    enum class Mount { Root, Other, Unknown };
    static bool Alive(int fd);
    // The directory path below at in one call, crossing no mount point (EXDEV if it would);
    // -1 with errno ENOSYS where the kernel cannot.
    int OpenBeneath(int at, const std::string& path);
    Held CheckHeld() const;
    // Opens rootPath_ as the root, made when missing; the last part may be a link only when
    // followLink is set.
    bool Open(bool followLink);
    void CloseRoot();
    // Walks to dirs one part at a time, making what is missing; missing: a lookup of the whole
    // path found a part missing.
    Result Walk(const std::vector<std::string>& dirs, bool missing, int& fd, bool& made);

    std::string rootPath_; // the run's destination as named; empty between runs
    int root_ = -1;
    bool stopped_ = false; // the name was found not to lead to the root
    dev_t rootDev_ = 0;
    ino_t rootIno_ = 0;
    // The root's birth time, when its file system keeps one: with the inode number it tells
    // the held directory from a new one that took the number of a removed one.
    bool rootBorn_ = false;
    struct statx_timestamp rootBirth_ {};
    int lastFd_ = -1;
    Mount lastMount_ = Mount::Unknown;
    // Kernels before 5.6, and sandboxes that filter it, have no openat2: directories are then
    // walked to one part at a time.
    bool noOpenat2_ = false;
    bool named_ = false; // the destination was named through a link when the run opened it
    // Descriptors of directories below the root handed out before, closed together.
    DescriptorBatch spent_{DescriptorBudget::kMost};
};

} // namespace dunzip
