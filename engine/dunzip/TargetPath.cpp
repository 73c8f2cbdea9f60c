// SPDX-License-Identifier: MIT
// Turns a stored name into the directories and file name it may take below the destination.
#include "TargetPath.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace dunzip {

namespace {

// The parts of text between slashes, empty and "." parts left out.
std::vector<std::string> Split(const char* text) {
    std::vector<std::string> parts;
    const char* p = text;
    while (*p != '\0') {
        const char* slash = std::strchr(p, '/');
        const size_t len = slash != nullptr ? static_cast<size_t>(slash - p) : std::strlen(p);
        std::string part(p, len);
        if (!part.empty() && part != ".")
            parts.push_back(std::move(part));
        p += len;
        if (*p == '/')
            ++p;
    }
    return parts;
}

// Other systems drop trailing dots and blanks from a name, so such a part can come to mean ".."
// or nothing at all there; no one names a file like that on purpose.
bool OnlyDotsAndBlanks(const std::string& part) {
    return part.find_first_not_of(". ") == std::string::npos;
}

} // namespace

TargetPath::Refusal TargetPath::Parse(const char* name, bool isDirectory, bool noDirs) {
    dirs_.clear();
    leaf_.clear();
    key_.clear();
    if (name[0] == '/')
        return Refusal::Absolute;
    std::vector<std::string> parts = Split(name);
    // Without directories only the file name is ever written: the parts before it cannot lead
    // anywhere, so they are dropped before they are judged.
    if (noDirs)
        parts.erase(parts.begin(), isDirectory || parts.empty() ? parts.end() : parts.end() - 1);
    else if (std::strlen(name) >= PATH_MAX)
        return Refusal::TooLong;
    if (std::find(parts.begin(), parts.end(), "..") != parts.end())
        return Refusal::ParentDir;
    for (const std::string& part : parts) {
        if (part.size() > NAME_MAX)
            return Refusal::TooLong;
        if (OnlyDotsAndBlanks(part))
            return Refusal::Unsafe;
    }
    if (!isDirectory) {
        if (parts.empty())
            return Refusal::Empty;
        leaf_ = std::move(parts.back());
        parts.pop_back();
    }
    if (!noDirs)
        dirs_ = std::move(parts);
    for (const std::string& dir : dirs_) {
        if (!key_.empty())
            key_ += '/';
        key_ += dir;
    }
    return Refusal::None;
}

bool TargetPath::LinkStaysInside(const std::string& target) const {
    if (target.empty() || target[0] == '/')
        return false;
    // Resolved by its text from the link's own directory, the target may climb no higher than
    // the destination. Writing never follows links, so this bounds only what the link shows.
    // ".." is taken only before the first name: after one, that name may be a link itself (to
    // "." say), and the kernel climbs from where it points, not from where the text says.
    long depth = static_cast<long>(dirs_.size());
    bool descended = false;
    const char* p = target.c_str();
    while (*p != '\0') {
        const char* slash = std::strchr(p, '/');
        const size_t len = slash != nullptr ? static_cast<size_t>(slash - p) : std::strlen(p);
        const std::string part(p, len);
        if (part == "..") {
            if (descended || --depth < 0)
                return false;
        } else if (!part.empty() && part != ".") {
            descended = true;
        }
        p += len;
        if (*p == '/')
            ++p;
    }
    return true;
}

} // namespace dunzip
