// SPDX-License-Identifier: MIT
// What the engine keeps for the files it writes: unique temporary names, and how linking an
// unnamed file in has gone so far, so that calls known to fail are not made again.
#pragma once

#include <cstdint>
#include <string>

namespace dunzip {

// Owned by the engine. Only the calling thread changes it; workers read ProcFds alone, which
// never changes.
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

private:
    static constexpr unsigned kProbeEvery = 32;

    const long pid_;
    const bool procFds_;
    unsigned counter_ = 0;
    bool direct_ = true;
    bool replacing_ = false;
    unsigned sinceProbe_ = 0;
};

} // namespace dunzip
