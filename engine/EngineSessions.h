// SPDX-License-Identifier: MIT
// The engine as the program's windows share it: the entry point, the meters' clock, the archives
// held.
#pragma once

#include "dunzip/dunzip.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>

// Every engine call of the program goes through one of these, and so does the time every meter
// paces its frames by. The engine keeps an archive open between calls; a list showing the
// archive counts as its session here (AddList, RemoveList), and when the last list of an archive
// goes the engine is told to release it.
//
// The MDI client owns the program's one and hands it down to every archive view; a command-line
// run makes its own. Whoever owns one keeps it alive until every list and meter using it is gone.
class EngineSessions {
public:
    using EngineFn = std::function<uint16_t(ENGINECMDSTRUCT*)>;
    using ClockFn = std::function<int64_t()>;

    // engine: the entry point of every call (DUNZIP when empty). clock: nanoseconds from any
    // fixed start (the coarse monotonic clock when empty). Tests give scripted ones of their own.
    explicit EngineSessions(EngineFn engine = {}, ClockFn clock = {});
    EngineSessions(const EngineSessions&) = delete;
    EngineSessions& operator=(const EngineSessions&) = delete;

    uint16_t Call(ENGINECMDSTRUCT* cmd) const;
    int64_t Now() const;

    // A list of the archive at path has been made or has gone. The last to go has the engine
    // release the archive (DUNZIP_ACTION_RELEASE), with no meter to answer its messages.
    void AddList(const QString& path);
    void RemoveList(const QString& path);

private:
    EngineFn engine_;
    ClockFn clock_;
    std::map<QString, int> lists_; // the lists showing each archive, by the path they were made for
};
