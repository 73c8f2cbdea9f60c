// SPDX-License-Identifier: MIT
// The engine's state between calls (the open archive, the entry sequence, the destination)
// and its three actions.
#pragma once

#include "CallbackChannel.h"
#include "DestinationTree.h"
#include "DirectoryTimes.h"
#include "PartSweeper.h"
#include "ZipArchive.h"
#include "dunzip/dunzip.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace dunzip {

class Engine {
public:
    // The one engine of the process.
    static Engine& Instance();
    // Runs the command's action; returns its code, shown through kind 11 when not 0 (unless
    // the failure was told in full already).
    uint16_t Run(ENGINECMDSTRUCT& cmd);

private:
    Engine();
    uint16_t Dispatch(ENGINECMDSTRUCT& cmd, CallbackChannel& channel);
    // channel asks for the missing segments of a split set.
    uint16_t Prepare(const char* path, bool mayTrust, const CallbackChannel& channel,
                     const CentralDirectory::Progress& progress = {});
    uint16_t Count(ENGINECMDSTRUCT& cmd, const CallbackChannel& channel);
    uint16_t Next(ENGINECMDSTRUCT& cmd, const CallbackChannel& channel);
    uint16_t Extract(ENGINECMDSTRUCT& cmd, CallbackChannel& channel);
    uint16_t Test(ENGINECMDSTRUCT& cmd, CallbackChannel& channel);
    // Closes the open archive when path names it, and the run's descriptors below its
    // destination.
    void Release(const char* path);
    void FillItem(uint32_t index, ENGINEITEMSTRUCT& item);

    ZipArchive archive_;
    DestinationTree tree_;
    PartSweeper sweeper_;
    DirectoryTimes dirTimes_;
    uint32_t next_ = 0;
    std::string path_; // the archive as last named
    std::vector<uint8_t> buffer_;
    mode_t umask_ = 022;
    struct timespec checked_ {};
    bool running_ = false;
};

} // namespace dunzip
