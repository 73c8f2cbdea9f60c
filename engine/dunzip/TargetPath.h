// SPDX-License-Identifier: MIT
// Turns a stored name into the directories and file name it may take below the destination.
#pragma once

#include <string>
#include <vector>

namespace dunzip {

class TargetPath {
public:
    enum class Refusal { None, Absolute, ParentDir, Empty, TooLong, Unsafe };

    // Splits name at '/', dropping empty and "." parts. An absolute name, a ".." part, a part
    // made only of dots and blanks (Unsafe), a file without a name and a part or path too long
    // for the platform are refused. noDirs keeps only the file name, and only it is judged
    // (past the absolute-name refusal): "../x.txt" becomes "x.txt"; a directory entry has no
    // file name.
    Refusal Parse(const char* name, bool isDirectory, bool noDirs);
    const std::vector<std::string>& Dirs() const { return dirs_; }
    const std::string& Leaf() const { return leaf_; }
    // The directories joined with '/': the key of a directory below the destination.
    const std::string& DirKey() const { return key_; }
    // True when a link stored at this place with this target stays below the destination.
    bool LinkStaysInside(const std::string& target) const;

private:
    std::vector<std::string> dirs_;
    std::string leaf_;
    std::string key_;
};

} // namespace dunzip
