// SPDX-License-Identifier: MIT
// The benchmarks' children that drive the engine alone: listing and extracting as the program does.
#pragma once

#include "dunzip/dunzip.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// How a child extracts: the callbacks every command carries, the password of an encrypted
// archive (empty: none), and whether the run is announced first as the program announces it.
struct EngineRunOptions {
    DUNZIPMESSAGEPROC Messages = nullptr;
    DUNZIPSTATUSPROC Status = nullptr;
    std::string Password;
    bool Planned = true;
};

inline ENGINECMDSTRUCT EngineCommand(uint16_t action, const char* zip, const EngineRunOptions& o) {
    ENGINECMDSTRUCT cmd{};
    cmd.StructSize = sizeof cmd;
    cmd.EngineAction = action;
    cmd.ZipFileName = zip;
    cmd.MessageProc = o.Messages;
    cmd.StatusProc = o.Status;
    if (!o.Password.empty()) {
        cmd.PasswordFlag = 1;
        cmd.PasswordPtr = o.Password.c_str();
    }
    return cmd;
}

// The entry count of zip, or -1 when it cannot be read.
inline int64_t CountEntries(const char* zip, const EngineRunOptions& o) {
    ENGINECMDSTRUCT count = EngineCommand(DUNZIP_ACTION_COUNT, zip, o);
    return DUNZIP(&count) == 0 ? int64_t(count.EntryCount) : -1;
}

// The indexes 0 to the entry count, by the count alone (no entry is read); false when zip cannot
// be read.
inline bool CountedIndexes(const char* zip, const EngineRunOptions& o,
                           std::vector<uint32_t>& indexes) {
    const int64_t n = CountEntries(zip, o);
    for (int64_t i = 0; i < n; ++i)
        indexes.push_back(uint32_t(i));
    return n >= 0;
}

// Lists zip as the list window does (the count, then each entry), handing each entry to each;
// false when the listing fails.
template <typename Each>
inline bool ListEntries(const char* zip, const EngineRunOptions& o, Each each) {
    const int64_t n = CountEntries(zip, o);
    ENGINEITEMSTRUCT item;
    for (int64_t i = 0; i < n; ++i) {
        ENGINECMDSTRUCT next = EngineCommand(DUNZIP_ACTION_NEXT, zip, o);
        next.ItemInfo = &item;
        if (DUNZIP(&next) != 0)
            return false;
        each(item);
    }
    return n >= 0;
}

// Every entry's Index in archive order, by ListEntries.
inline bool ListedIndexes(const char* zip, const EngineRunOptions& o,
                          std::vector<uint32_t>& indexes) {
    return ListEntries(zip, o,
                       [&](const ENGINEITEMSTRUCT& item) { indexes.push_back(item.Index); });
}

// Extracts indexes into dest with paths, overwriting: announced when o.Planned, one call an
// entry, then the run's end. Returns how many entries ended with a code other than 0 and 49 (an
// entry left out by rule); with stopAtFailure it stops at the first of them.
inline int ExtractIndexes(const char* zip, const char* dest, const std::vector<uint32_t>& indexes,
                          const EngineRunOptions& o, bool stopAtFailure) {
    ENGINECMDSTRUCT cmd = EngineCommand(DUNZIP_ACTION_PLAN_RUN, zip, o);
    cmd.DestDir = dest;
    cmd.OverwriteFlag = 1;
    cmd.EngineMode = 2;
    cmd.RunIndices = indexes.data();
    cmd.RunCount = uint32_t(indexes.size());
    if (o.Planned)
        DUNZIP(&cmd);
    ENGINEITEMSTRUCT item;
    cmd.EngineAction = DUNZIP_ACTION_EXTRACT;
    cmd.ItemInfo = &item;
    int failed = 0;
    for (const uint32_t index : indexes) {
        cmd.ItemIndex = index;
        if (const uint16_t rc = DUNZIP(&cmd); rc != 0 && rc != 49 && ++failed && stopAtFailure)
            break;
    }
    cmd.EngineAction = DUNZIP_ACTION_END_RUN;
    DUNZIP(&cmd);
    return failed;
}

// Every entry of zip into dest by ExtractIndexes, found by listing (else by the count alone).
// Returns how many entries failed, or -1 when zip cannot be read.
inline int ExtractAll(const char* zip, const char* dest, const EngineRunOptions& o, bool listed,
                      bool stopAtFailure) {
    std::vector<uint32_t> indexes;
    if (!(listed ? ListedIndexes(zip, o, indexes) : CountedIndexes(zip, o, indexes)))
        return -1;
    return ExtractIndexes(zip, dest, indexes, o, stopAtFailure);
}

} // namespace bench
