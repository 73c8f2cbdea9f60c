// SPDX-License-Identifier: MIT
// Gives extracted directories the times of their own entries once what goes into them is written.
#pragma once

#include "DestinationTree.h"
#include "ZipArchive.h"

#include <ctime>
#include <string>
#include <sys/types.h>
#include <unordered_map>

namespace dunzip {

// The engine is called once per entry and never told that a run has ended, so a directory's
// time is set again after every entry that changed it: writing a name into a directory gives it
// the time of that moment. After each call every directory the run has written into, or made as
// a parent, carries the time of its entry in the archive (when it has one).
class DirectoryTimes {
public:
    // Forgets the archive's directories and the directories met: another archive was opened.
    void Forget();
    // To be called after an entry of archive was extracted (or tried) into the directory key
    // ("" for the destination itself) below destDir, open as dirFd: that directory gets its
    // entry's time, and its parents get theirs when key names a directory not met before in
    // this destination (its making changed them). dirFd may be closed by tree afterwards.
    void Touched(const ZipArchive& archive, DestinationTree& tree, const char* destDir,
                 const std::string& key, int dirFd);

private:
    void Learn(const ZipArchive& archive);
    bool IsNew(const std::string& key, int dirFd);
    void SetParents(DestinationTree& tree, const std::string& key) const;

    bool learned_ = false;
    std::unordered_map<std::string, time_t> times_; // directory key -> its entry's time
    std::string dest_;                              // the destination seen_ is about
    std::unordered_map<std::string, ino_t> seen_;   // directory key -> inode met there
};

} // namespace dunzip
