// SPDX-License-Identifier: MIT
// What the engine keeps for the files it writes: unique temporary names, and how linking an
// unnamed file in has gone so far, so that calls known to fail are not made again.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace dunzip {

// Owned by the engine. Only the calling thread changes it; workers read ProcFds, which never
// changes, and Replacing, an atomic for that reason.
class OutputContext {
public:
    OutputContext();
    OutputContext(const OutputContext&) = delete;
    OutputContext& operator=(const OutputContext&) = delete;

    // Whether /proc/self/fd can be used to name a descriptor (needed to link unnamed files).
    bool ProcFds() const { return procFds_; }
    // A name for a temporary file of this process, new each time (".qbx-PID-N.part").
    std::string TemporaryName();

    // Whether a descriptor may be linked directly (AT_EMPTY_PATH); false once the kernel said
    // that this process may not.
    bool LinksDirectly() const { return direct_; }
    void LinkDirectlyRefused() { direct_ = false; }
    // Whether a file is best linked under its name first (true) or through a temporary name
    // and a rename: once a run meets existing files, the next ones most likely exist too, and
    // a link that fails costs a call for nothing. Now and then the direct way is tried again.
    bool TryNameFirst();
    // The last file tried under its name met one of that name (exists) or not.
    void NameMet(bool exists);
    // Whether the run replaces files: a worker then starts writing a file out as soon as it is
    // decoded, so that the rename over the old one need not wait for that (any thread).
    bool Replacing() const { return replacing_.load(std::memory_order_relaxed); }

    // Who keeps the descriptor of a replaced file open and closes it later, elsewhere: the old
    // file's removal (freeing and discarding its blocks) then costs the calling thread nothing.
    // hold returns false when it takes nothing now. Empty: none, the caller closes it.
    void HoldReplacedWith(std::function<bool(int)> hold) { hold_ = std::move(hold); }
    bool HoldsReplaced() const { return static_cast<bool>(hold_); }
    // Hands fd over to the holder, or closes it when there is none or it takes nothing now.
    void LetGo(int fd);

private:
    static constexpr unsigned kProbeEvery = 32;

    const long pid_;
    const bool procFds_;
    unsigned counter_ = 0;
    bool direct_ = true;
    std::atomic<bool> replacing_{false};
    std::function<bool(int)> hold_;
    unsigned sinceProbe_ = 0;
};

} // namespace dunzip
