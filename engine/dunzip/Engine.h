// SPDX-License-Identifier: MIT
// The engine's state between calls (the open archive, the entry sequence, the destination)
// and its three actions.
#pragma once

#include "CallbackChannel.h"
#include "DestinationTree.h"
#include "DirectoryTimes.h"
#include "OutputContext.h"
#include "PartSweeper.h"
#include "StreamTuning.h"
#include "WorkAhead.h"
#include "ZipArchive.h"
#include "dunzip/dunzip.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dunzip {

class Extractor;

class Engine {
public:
    // The one engine of the process.
    static Engine& Instance();
    // Runs the command's action; returns its code, shown through kind 11 when not 0 (unless
    // the failure was told in full already).
    uint16_t Run(ENGINECMDSTRUCT& cmd);
    // Which entries extracted in their own call stream through threads or are copied by the
    // kernel, and how often that happened; a test may lower the bounds between calls.
    StreamTuning& Streaming() { return streaming_; }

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
    // What extracting and testing an entry both do first: the archive open, the index in range,
    // the entry's place checked, the caller's record filled.
    uint16_t PrepareEntry(ENGINECMDSTRUCT& cmd, CallbackChannel& channel);
    Extractor ExtractorFor(const ENGINECMDSTRUCT& cmd, CallbackChannel& channel);
    // Closes the open archive when path names it, and the run's descriptors below its
    // destination.
    void Release(const char* path);
    // Keeps the run's entries, destination and options for the workers.
    uint16_t PlanRun(const ENGINECMDSTRUCT& cmd, const CallbackChannel& channel);
    // Once the run holds its destination, starts workers on the run's entries after the
    // command's.
    void StartWorkers(const ENGINECMDSTRUCT& cmd);
    WorkAhead::Job JobOf(uint32_t index) const;
    // The file a worker decoded for the command's entry when it was decoded as the command
    // asks; null when the call must decode it itself.
    std::unique_ptr<OutputFile> TakePrepared(const ENGINECMDSTRUCT& cmd);
    // Stops the workers and drops all they did; forget also drops the run's plan.
    void DropWorkers(bool forget);
    void FillItem(uint32_t index, ENGINEITEMSTRUCT& item);

    ZipArchive archive_;
    DestinationTree tree_;
    PartSweeper sweeper_;
    DirectoryTimes dirTimes_;
    OutputContext output_;
    uint32_t next_ = 0;
    std::string path_; // the archive as last named
    std::vector<uint8_t> buffer_;
    mode_t umask_ = 022;
    StreamTuning streaming_;
    struct timespec checked_ {};
    bool running_ = false;
    // What the run said it will extract, from its DUNZIP_ACTION_PLAN_RUN until its end.
    struct RunPlan {
        std::string Archive;
        std::vector<uint32_t> Indices;
        std::string Dest;
        std::string Password; // empty with HasPassword false
        bool HasPassword = false;
        bool LfToCrLf = false;
        bool Started = false; // workers were started for it
    };
    std::optional<RunPlan> plan_;
    std::unique_ptr<WorkAhead> workers_; // last: stopped before the archive and tree it reads
};

} // namespace dunzip
