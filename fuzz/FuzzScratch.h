// SPDX-License-Identifier: MIT
// The scratch directory a fuzz target writes its archives and extractions into.
#pragma once

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

namespace fuzz_scratch {

// A plain array, so that it outlives every destructor that runs at exit.
inline char gScratch[] = "/tmp/qbx-fuzz-XXXXXX";

inline void RemoveScratch() {
    std::error_code ec;
    std::filesystem::remove_all(gScratch, ec);
}

// Made once per process, removed at exit; what one run may write is capped.
inline std::filesystem::path Scratch() {
    static const bool made = [] {
        if (mkdtemp(gScratch) == nullptr)
            abort();
        // A small input may expand a thousandfold: cap what one run may write.
        const rlimit cap{64u << 20, 64u << 20};
        setrlimit(RLIMIT_FSIZE, &cap);
        signal(SIGXFSZ, SIG_IGN);
        std::atexit(RemoveScratch);
        return true;
    }();
    (void)made;
    return gScratch;
}

} // namespace fuzz_scratch
