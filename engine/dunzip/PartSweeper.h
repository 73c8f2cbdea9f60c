// SPDX-License-Identifier: MIT
// Removes the temporary files a killed extraction left in a destination directory.
#pragma once

#include <ctime>
#include <string>
#include <sys/types.h>
#include <unordered_set>

namespace dunzip {

class PartSweeper {
public:
    PartSweeper();
    // Once per directory (named by key) in the life of the process: removes from dirFd every
    // regular file of ours (owned by this user, named as OutputFile names its temporaries)
    // whose maker is dead: no process has its number, or the one that has it started after the
    // file's last change of status (its time of change; the modification time is the entry's).
    // Nothing is removed when the processes cannot be looked at.
    void Sweep(int dirFd, const std::string& key);
    // The directory key was just made by this process: it holds no temporary of a killed run,
    // and Sweep need not read it.
    void Made(const std::string& key) { swept_.insert(key); }

private:
    static bool MakerIsDead(long pid, time_t changed);
    static bool StartOf(long pid, time_t& start);
    // Pid of a temporary's name, or -1 when the name is not one of ours.
    static long PidOfName(const char* name);

    // Looked up once per extracted file: hashed, as the keys of one run share a long prefix.
    std::unordered_set<std::string> swept_;
    bool procReadable_ = false; // whether other processes can be looked at at all
};

} // namespace dunzip
