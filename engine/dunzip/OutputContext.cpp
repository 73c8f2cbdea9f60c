// SPDX-License-Identifier: MIT
// What the engine keeps for the files it writes: unique temporary names, and how linking an
// unnamed file in has gone so far, so that calls known to fail are not made again.
#include "OutputContext.h"

#include <cstdio>
#include <unistd.h>

namespace dunzip {

OutputContext::OutputContext()
    : pid_(static_cast<long>(getpid())), procFds_(access("/proc/self/fd", X_OK) == 0) {}

std::string OutputContext::TemporaryName() {
    char name[64];
    std::snprintf(name, sizeof name, ".qbx-%ld-%u.part", pid_, ++counter_);
    return name;
}

bool OutputContext::TryNameFirst() {
    if (!Replacing())
        return true;
    return ++sinceProbe_ % kProbeEvery == 0;
}

void OutputContext::NameMet(bool exists) {
    replacing_.store(exists, std::memory_order_relaxed);
    sinceProbe_ = 0;
}

void OutputContext::LetGo(int fd) {
    if (fd >= 0 && !(hold_ && hold_(fd)))
        close(fd);
}

} // namespace dunzip
