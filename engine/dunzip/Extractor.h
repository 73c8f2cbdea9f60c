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
#include "StreamTuning.h"
#include "TargetPath.h"
#include "ZipArchive.h"
#include "dunzip/dunzip.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace dunzip {

class EntryStream;

class Extractor {
public:
    // The sweeper removes what killed runs left in each directory a file goes to; dirTimes
    // sets the times of the directories written into; tuning says which entries stream through
    // threads or are copied by the kernel, and counts them.
    Extractor(const ZipArchive& archive, DestinationTree& tree, PartSweeper& sweeper,
              DirectoryTimes& dirTimes, OutputContext& output, CallbackChannel& channel,
              const ENGINECMDSTRUCT& cmd, std::vector<uint8_t>& buffer, mode_t umask,
              StreamTuning& tuning)
        : archive_(archive), tree_(tree), sweeper_(sweeper), dirTimes_(dirTimes), output_(output),
          channel_(channel), cmd_(cmd), buffer_(buffer), umask_(umask), tuning_(tuning) {}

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
    // Makes index the entry at hand (its name told to the channel first) and gives its facts.
    EntryFacts Begin(uint32_t index);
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
    // What Drain hands each chunk of decoded bytes to, with the count decoded so far: code::Ok
    // goes on, any other code ends the entry with it.
    using Sink = std::function<uint16_t(const uint8_t* data, size_t size, uint64_t done)>;
    // Where Drain decodes the next bytes into, at most cap (which it may lower) at the pointer;
    // buffer_ when it gives null.
    using Room = std::function<uint8_t*(size_t& cap)>;
    // Reads the whole entry in chunks of buffer_'s size, each to sink, with progress after each.
    // Returns code::Ok once it was whole and checked (CRC or authentication code), else the
    // code that ends the entry.
    uint16_t Drain(EntryStream& stream, uint64_t total, const Sink& sink, const Room& room = {});
    // The entry's data into out on this thread alone.
    uint16_t WriteData(EntryStream& stream, OutputFile& out, const EntryFacts& facts);
    // The same, read ahead and written on threads of their own while this thread decodes.
    uint16_t StreamData(EntryStream& stream, OutputFile& out, const EntryFacts& facts);
    // A stored entry copied by the kernel, its CRC checked over the copied range.
    uint16_t CopyData(const EntryStream& stream, OutputFile& out);
    bool CanCopy(const EntryFacts& facts, const EntryStream& stream) const;
    LineEndTranslator::Mode LineEndsOf(const EntryFacts& facts) const;
    // Whether written bytes (line ends translated), done of total decoded, still fit the room.
    uint16_t CheckGrowth(uint64_t written, uint64_t done, uint64_t total) const;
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
    StreamTuning& tuning_;
    uint32_t index_ = 0;
    const char* name_ = "";
    int touchedFd_ = -1;         // the directory the entry went to, once opened
    std::string touchedKey_;     // and its key
    bool replacing_ = false;     // a file of the target's name exists
    uint64_t room_ = UINT64_MAX; // what the destination takes, as far as it was looked at
    std::unique_ptr<OutputFile> prepared_;
};

} // namespace dunzip
