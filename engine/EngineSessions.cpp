// SPDX-License-Identifier: MIT
// The engine's entry point, the meters' clock and the count of lists showing each archive.
#include "engine/EngineSessions.h"

#include "engine/ZMeterDlg.h"
#include "platform/FileNames.h"

#include <ctime>

EngineSessions::EngineSessions(EngineFn engine, ClockFn clock)
    : engine_(std::move(engine)), clock_(std::move(clock)) {}

uint16_t EngineSessions::Call(ENGINECMDSTRUCT* cmd) const {
    return engine_ ? engine_(cmd) : DUNZIP(cmd);
}

// The coarse clock costs a few nanoseconds a read and its ticks are far finer than a frame.
int64_t EngineSessions::Now() const {
    if (clock_)
        return clock_();
    struct timespec t {};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void EngineSessions::AddList(const QString& path) {
    ++lists_[path];
}

void EngineSessions::RemoveList(const QString& path) {
    const auto it = lists_.find(path);
    if (it == lists_.end() || --it->second > 0)
        return;
    lists_.erase(it);
    const QByteArray name = FileNames::Encode(path);
    ENGINECMDSTRUCT cmd{};
    cmd.StructSize = sizeof cmd;
    cmd.EngineAction = DUNZIP_ACTION_RELEASE;
    cmd.ZipFileName = name.constData();
    cmd.MessageProc = &ZMeterDlg::MessageDisplay;
    cmd.MessageProcData = nullptr;
    Call(&cmd);
}
