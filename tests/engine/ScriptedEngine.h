// SPDX-License-Identifier: MIT
// A stand-in for the engine that lists and extracts chosen entries and returns chosen codes, for
// meter tests.
#pragma once

#include "engine/EngineSessions.h"
#include "engine/ZMeterDlg.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// One entry as the engine would report it, with the code its call returns.
struct ScriptedEntry {
    std::string name;
    int64_t original = 0;
    int64_t compressed = 0;
    int16_t method = 8;
    uint8_t attr = 0x20;
    uint8_t flags = 0;
    std::string date = "07-04-1995 18:30";
    uint16_t code = 0;
    uint32_t index = UINT32_MAX; // UINT32_MAX: the entry's position
};

// One extraction call as received: the record (its pointers are not to be followed after the
// call) and copies of what they pointed to.
struct ScriptedExtract {
    ENGINECMDSTRUCT cmd;
    std::string zip;
    std::string dest;
    std::string password; // empty when PasswordPtr was null
};

// The engine of its Sessions, which the meters and lists of a test are given. Counts the calls,
// checks the command record
// each call receives, and runs onNext(k) inside the k-th "next entry" call (1-based), the way the
// real engine's callbacks run inside its calls; likewise onExtract(k) inside the k-th extraction
// call, which returns extractCodes[k - 1] (0 past the end).
class ScriptedEngine {
public:
    std::vector<ScriptedEntry> entries;
    uint16_t countCode = 0;
    int64_t countOverride = -1; // >= 0: the count reported instead of entries.size()
    std::function<void(int call, ENGINECMDSTRUCT* cmd)> onNext;
    int countCalls = 0;
    int nextCalls = 0; // "next entry" calls since the last count
    std::string path;
    std::vector<std::string> faults; // what was wrong with the records received
    std::vector<uint16_t> extractCodes;
    std::function<void(int call, ENGINECMDSTRUCT* cmd)> onExtract;
    std::vector<ScriptedExtract> extracts;             // every extraction call, in order
    std::function<void(ENGINECMDSTRUCT* cmd)> onCount; // runs inside each count call
    std::vector<std::string> releases;                 // the archive of every release call
    std::vector<size_t> runEnds; // for each run's end, the extraction calls made before it
    // For each announced run, the extraction calls made before it and the entries it named.
    std::vector<std::pair<size_t, std::vector<uint32_t>>> plans;
    std::vector<ENGINECMDSTRUCT> planCmds; // each announcement's record as received
    // Calls this engine; its meters' frames are paced by clock (the real clock when empty).
    EngineSessions Sessions;

    explicit ScriptedEngine(EngineSessions::ClockFn clock = {})
        : Sessions([this](ENGINECMDSTRUCT* cmd) { return Call(cmd); }, std::move(clock)) {}
    ScriptedEngine(const ScriptedEngine&) = delete;
    ScriptedEngine& operator=(const ScriptedEngine&) = delete;

private:
    void Check(const ENGINECMDSTRUCT* cmd) {
        if (cmd->StructSize != sizeof(ENGINECMDSTRUCT))
            faults.push_back("StructSize");
        if (cmd->MessageProc != &ZMeterDlg::MessageDisplay || !cmd->MessageProcData)
            faults.push_back("MessageProc");
        if (!cmd->ZipFileName)
            faults.push_back("ZipFileName");
        else
            path = cmd->ZipFileName;
        const bool extraction = cmd->EngineAction == DUNZIP_ACTION_EXTRACT ||
                                cmd->EngineAction == DUNZIP_ACTION_PLAN_RUN;
        if (cmd->EngineMode != (extraction ? 2 : 0))
            faults.push_back("EngineMode");
        if (extraction && (cmd->StatusProc != &ZMeterDlg::MinorStatusProc ||
                           cmd->StatusProcData != cmd->MessageProcData))
            faults.push_back("StatusProc");
        if (cmd->EngineAction == DUNZIP_ACTION_EXTRACT && (!cmd->ItemInfo || !cmd->DestDir))
            faults.push_back("ItemInfo or DestDir");
        if (extraction && (cmd->PasswordFlag == 1) != (cmd->PasswordPtr != nullptr))
            faults.push_back("PasswordFlag");
    }

    uint16_t Extract(ENGINECMDSTRUCT* cmd) {
        extracts.push_back({*cmd, cmd->ZipFileName ? cmd->ZipFileName : "",
                            cmd->DestDir ? cmd->DestDir : "",
                            cmd->PasswordPtr ? cmd->PasswordPtr : ""});
        const int k = int(extracts.size());
        if (onExtract)
            onExtract(k, cmd);
        return size_t(k) <= extractCodes.size() ? extractCodes[size_t(k - 1)] : 0;
    }

    uint16_t Call(ENGINECMDSTRUCT* cmd) {
        // A release comes from a list going away, with no meter to answer messages.
        if (cmd->EngineAction == DUNZIP_ACTION_END_RUN) {
            runEnds.push_back(extracts.size());
            return 0;
        }
        if (cmd->EngineAction != DUNZIP_ACTION_RELEASE)
            Check(cmd);
        if (cmd->EngineAction == DUNZIP_ACTION_COUNT) {
            ++countCalls;
            nextCalls = 0; // a count starts the listing again from the first entry
            if (onCount)
                onCount(cmd);
            cmd->EntryCount =
                uint32_t(countOverride >= 0 ? countOverride : int64_t(entries.size()));
            return countCode;
        }
        if (cmd->EngineAction == DUNZIP_ACTION_EXTRACT)
            return Extract(cmd);
        if (cmd->EngineAction == DUNZIP_ACTION_PLAN_RUN) {
            plans.push_back(
                {extracts.size(),
                 std::vector<uint32_t>(cmd->RunIndices, cmd->RunIndices + cmd->RunCount)});
            planCmds.push_back(*cmd);
            return 0;
        }
        if (cmd->EngineAction == DUNZIP_ACTION_RELEASE) {
            releases.push_back(cmd->ZipFileName ? cmd->ZipFileName : "");
            return 0;
        }
        if (cmd->EngineAction != DUNZIP_ACTION_NEXT || !cmd->ItemInfo) {
            faults.push_back("action");
            return 11;
        }
        const int k = ++nextCalls;
        if (onNext)
            onNext(k, cmd);
        if (size_t(k) > entries.size())
            return 25;
        const ScriptedEntry& e = entries[size_t(k - 1)];
        ENGINEITEMSTRUCT& item = *cmd->ItemInfo;
        item.Index = e.index == UINT32_MAX ? uint32_t(k - 1) : e.index;
        item.OriginalSize = e.original;
        item.CompressedSize = e.compressed;
        item.MethodNumber = e.method;
        item.HasPath = e.name.find('/') != std::string::npos;
        std::strncpy(item.DateTimeText, e.date.c_str(), sizeof item.DateTimeText - 1);
        item.StoredName = e.name.c_str();
        item.AttrBits = e.attr;
        item.EntryFlags = e.flags;
        return e.code;
    }
};
