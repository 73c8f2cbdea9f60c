// SPDX-License-Identifier: MIT
// How many descriptors the engine may hold at once, and how they are shared out.
#pragma once

#include <algorithm>
#include <cstddef>
#include <sys/resource.h>

namespace dunzip {

// Beside the archive (and one segment of a split set) and the held destination, the engine holds
// at most Total descriptors: an eighth of the soft limit on open files, at most kMost, so that
// the rest of the process keeps the rest. The files decoded ahead and the workers' copy of the
// destination take Ahead of them (at most kMostAhead, at most half), the directories below the
// destination that are given up in batches the others.
struct DescriptorBudget {
    static constexpr size_t kMost = 256;
    static constexpr size_t kMostAhead = 64;

    explicit constexpr DescriptorBudget(rlim_t softLimit)
        : Total(softLimit == RLIM_INFINITY ? kMost
                                           : std::clamp<size_t>(size_t(softLimit / 8), 2, kMost)),
          Ahead(std::min(kMostAhead, Total / 2)), Directories(Total - Ahead) {}
    // The budget under the process's soft limit now.
    static DescriptorBudget Now() {
        struct rlimit limit {};
        return DescriptorBudget(getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 16);
    }

    size_t Total;
    size_t Ahead;       // unnamed files ahead, and the workers' copy of the destination
    size_t Directories; // directory descriptors held for closing in a batch
};

} // namespace dunzip
