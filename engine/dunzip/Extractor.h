// SPDX-License-Identifier: MIT
// Extracts one entry into the destination as the command's flags say, safely and atomically.
#pragma once

#include "CallbackChannel.h"
#include "DestinationTree.h"
#include "DirectoryTimes.h"
#include "EntryFacts.h"
#include "LocalHeader.h"
#include "OutputFile.h"
#include "PartSweeper.h"
#include "TargetPath.h"
#include "ZipArchive.h"
#include "dunzip/dunzip.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace dunzip {

class EntryStream;

class Extractor {
public:
    // The sweeper removes what killed runs left in each directory a file goes to; dirTimes
    // sets the times of the directories written into.
    Extractor(const ZipArchive& archive, DestinationTree& tree, PartSweeper& sweeper,
              DirectoryTimes& dirTimes, OutputContext& output, CallbackChannel& channel,
              const ENGINECMDSTRUCT& cmd, std::vector<uint8_t>& buffer, mode_t umask)
        : archive_(archive), tree_(tree), sweeper_(sweeper), dirTimes_(dirTimes), output_(output),
          channel_(channel), cmd_(cmd), buffer_(buffer), umask_(umask) {}

    // Extracts entry index. Returns code::Ok, code::Skipped for an entry skipped while the run goes
    // on, or the code that ends the run; warnings and questions have been shown, the code's text
    // not yet.
    uint16_t Run(uint32_t index);
    // The entry's data as a worker decoded it ahead (unnamed, line ends as the command says):
    // put in place instead of decoding, unless the target lies on another file system or it
    // does not fit the room there, when the entry is decoded after all.
    void UsePrepared(std::unique_ptr<OutputFile> file) { prepared_ = std::move(file); }
    // Reads entry index as Run would, checking its records, password, data and CRC, and writes
    // nothing. Returns code::Ok for a whole entry, else the code Run would end with.
    uint16_t Test(uint32_t index);

private:
    uint16_t RunEntry(uint32_t index);
    uint16_t Refuse(TargetPath::Refusal refusal) const;
    uint16_t CheckEntry(const EntryFacts& facts) const;
    uint16_t OpenDirectory(const TargetPath& target, int& dirFd);
    // The name PartSweeper knows the entry's directory by.
    std::string SweepKey(const TargetPath& target) const;
    // dosTime: entryTime comes from the DOS fields.
    uint16_t DecideExisting(int dirFd, const TargetPath& target, time_t entryTime, bool dosTime);
    uint16_t CheckRoom(int dirFd, uint64_t size);
    uint16_t OpenStream(EntryStream& stream) const;
    uint16_t StreamFailure(const EntryStream& stream) const;
    static const char* MismatchText(LocalHeader::Mismatch m);
    uint16_t MakeDirectory(const TargetPath& target);
    uint16_t WriteFile(EntryStream& stream, int dirFd, const TargetPath& target,
                       const EntryFacts& facts, time_t mtime);
    // Keeps the prepared file when keep is set, else decodes the entry in this call after all.
    uint16_t KeepPrepared(bool keep, EntryStream& stream);
    uint16_t CommitPrepared(int dirFd, const TargetPath& target, time_t mtime);
    uint16_t WriteLink(EntryStream& stream, int dirFd, const TargetPath& target);

    const ZipArchive& archive_;
    DestinationTree& tree_;
    PartSweeper& sweeper_;
    DirectoryTimes& dirTimes_;
    OutputContext& output_;
    CallbackChannel& channel_;
    const ENGINECMDSTRUCT& cmd_;
    std::vector<uint8_t>& buffer_;
    mode_t umask_;
    uint32_t index_ = 0;
    const char* name_ = "";
    int touchedFd_ = -1;         // the directory the entry went to, once opened
    std::string touchedKey_;     // and its key
    bool replacing_ = false;     // a file of the target's name exists
    uint64_t room_ = UINT64_MAX; // what the destination takes, as far as it was looked at
    std::unique_ptr<OutputFile> prepared_;
};

} // namespace dunzip
