// SPDX-License-Identifier: MIT
// Removes the temporary files a killed extraction left in a destination directory.
#include "PartSweeper.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace dunzip {

long PartSweeper::PidOfName(const char* name) {
    long pid = 0;
    unsigned counter = 0;
    int end = 0;
    if (std::sscanf(name, ".qbx-%ld-%u.part%n", &pid, &counter, &end) != 2 || pid <= 0)
        return -1;
    // Only the exact form OutputFile makes: no signs, blanks or leading zeros let through.
    char again[64];
    std::snprintf(again, sizeof again, ".qbx-%ld-%u.part", pid, counter);
    return std::strcmp(again, name) == 0 && name[end] == '\0' ? pid : -1;
}

bool PartSweeper::StartOf(long pid, time_t& start) {
    // The start is counted in clock ticks from the boot, which /proc/stat dates.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const size_t paren = line.rfind(')'); // the command name may hold blanks and parentheses
    if (paren == std::string::npos)
        return false;
    std::istringstream fields(line.substr(paren + 1));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i != 22)
            continue;
        std::ifstream system("/proc/stat");
        std::string key;
        long long boot = -1;
        while (system >> key && key != "btime") {
        }
        if (!(system >> boot))
            return false;
        start = static_cast<time_t>(boot + std::stoll(field) / sysconf(_SC_CLK_TCK));
        return true;
    }
    return false;
}

bool PartSweeper::MakerIsDead(long pid, time_t changed) {
    if (pid == static_cast<long>(getpid()))
        return false;
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return true;
    time_t start = 0;
    // The boot time is whole seconds: a start later than the change by more than that is sure.
    return StartOf(pid, start) && start > changed + 1;
}

PartSweeper::PartSweeper() : procReadable_(access("/proc/self/stat", R_OK) == 0) {}

void PartSweeper::Sweep(int dirFd, const std::string& key) {
    if (!swept_.insert(key).second)
        return;
    if (!procReadable_)
        return;
    const int fd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
    if (dir == nullptr) {
        if (fd >= 0)
            close(fd);
        return;
    }
    while (const dirent* e = readdir(dir)) {
        const long pid = PidOfName(e->d_name);
        struct stat st {};
        if (pid < 0 || fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(st.st_mode) && st.st_uid == geteuid() && MakerIsDead(pid, st.st_ctime))
            unlinkat(dirFd, e->d_name, 0);
    }
    closedir(dir);
}

} // namespace dunzip
