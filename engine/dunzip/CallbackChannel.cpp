// SPDX-License-Identifier: MIT
// The engine's side of the callbacks: messages, questions, progress and cancel.
#include "CallbackChannel.h"

#include "EngineCodes.h"

namespace dunzip {

namespace {

// Half the longest pause a progress display may show: a report waits for the buffer being
// decoded and the coarse clock, so reports every 100 ms would leave gaps of more than 100 ms.
constexpr long kStatusIntervalNs = 50L * 1000 * 1000;

long ElapsedNs(const struct timespec& from, const struct timespec& to) {
    return (to.tv_sec - from.tv_sec) * 1000000000L + (to.tv_nsec - from.tv_nsec);
}

} // namespace

int CallbackChannel::Message(uint16_t kind, int16_t a, const char* text, int16_t b) const {
    if (cmd_.MessageProc == nullptr)
        return 1;
    // Its answer is not taken here: a cancel asked for meanwhile ends the call at its next
    // report of progress.
    if (entry_ != nullptr && cmd_.StatusProc != nullptr)
        cmd_.StatusProc(entry_, 0, cmd_.StatusProcData);
    entry_ = nullptr;
    char caption[DUNZIP_CAPTION_SIZE + 1] = {};
    return cmd_.MessageProc(kind, 0, a, b, text, caption, cmd_.MessageProcData);
}

uint16_t CallbackChannel::Fail(uint16_t rc) const {
    if (rc != code::Ok && !explained_)
        Message(kCode, static_cast<int16_t>(rc), "");
    return rc;
}

void CallbackChannel::Warn(const std::string& text) const {
    Message(kWarning, 0, text.c_str());
}

void CallbackChannel::Explain(const std::string& text) const {
    Message(kError, 0, text.c_str());
    explained_ = true;
}

int CallbackChannel::Ask(const std::string& text) const {
    return Message(kQuestion, 0, text.c_str());
}

int CallbackChannel::AskForDisk(uint16_t kind, int16_t a, int16_t b) const {
    return Message(kind, a, "", b);
}

bool CallbackChannel::Progress(const char* name, uint64_t done, uint64_t total, bool force) {
    if (cmd_.StatusProc == nullptr)
        return false;
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    if (!force && ElapsedNs(last_, now) < kStatusIntervalNs)
        return false;
    last_ = now;
    entry_ = nullptr;
    const int32_t percent = total == 0 ? 100 : static_cast<int32_t>(done * 100 / total);
    return cmd_.StatusProc(name, percent, cmd_.StatusProcData) != 0;
}

} // namespace dunzip
