// SPDX-License-Identifier: MIT
// A clock of the test's own for the meters' frames: it moves only as the test says.
#pragma once

#include "engine/EngineSessions.h"
#include "engine/ZMeterDlg.h"

#include <cstdint>

// The clock of the engine sessions it is given to (Fn), for as long as it lives. Each reading
// moves it on by step (0: it stands still), and Advance moves it at once. With a step of a whole
// frame every report of a run reaches the screen as it is made; standing still, only the forced
// frames come.
class FrameClock {
public:
    explicit FrameClock(int64_t step = 0) : step_(step) {}
    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;

    // The clock as engine sessions take it.
    EngineSessions::ClockFn Fn() {
        return [this] {
            now_ += step_;
            ++reads_;
            return now_;
        };
    }
    void Advance(int64_t ns) { now_ += ns; }
    void SetStep(int64_t ns) { step_ = ns; }
    int64_t Now() const { return now_; }
    int Reads() const { return reads_; }

    // A step after which every frame is due.
    static constexpr int64_t kEveryReport = ZMeterDlg::kFrameNs;

private:
    int64_t step_;
    int64_t now_ = 1000000000; // far from 0, so a first frame is due by any measure
    int reads_ = 0;
};
