// SPDX-License-Identifier: MIT
// The engine's side of the callbacks: messages, questions, progress and cancel.
#pragma once

#include "dunzip/dunzip.h"

#include <cstdint>
#include <ctime>
#include <string>

namespace dunzip {

class CallbackChannel {
public:
    // Message kinds the engine uses.
    static constexpr uint16_t kQuestion = 8;
    static constexpr uint16_t kCode = 11;
    static constexpr uint16_t kWarning = 12;
    // Answers of a question box.
    static constexpr int kYes = 6, kNo = 7, kCancel = 2;

    explicit CallbackChannel(const ENGINECMDSTRUCT& cmd) : cmd_(cmd) {}

    // Shows the text of engine code rc (kind 11) and returns rc; code::Ok passes silently, and
    // so does a failure already told by Explain.
    uint16_t Fail(uint16_t rc) const;
    // A warning that names what went wrong (kind 12).
    void Warn(const std::string& text) const;
    // The whole story of the failure that ends this call (an error box, kind 13): the code's
    // own text is not shown after it, so one cause gives one message.
    void Explain(const std::string& text) const;
    // The entry that the messages from now on are about: before the first of them the status
    // callback is given its name (at 0 percent), so that a meter shows which entry it is.
    void SetEntry(const char* name) { entry_ = name; }
    // A Yes/No/Cancel question (kind 8); 1 when nobody answers.
    int Ask(const std::string& text) const;
    // True when there is a message callback to answer a box.
    bool CanAsk() const { return cmd_.MessageProc != nullptr; }
    // An Insert Disk box (kinds 0 and 1) or the wrong-disk box (kind 10) with the disk numbers a
    // and b; returns the answer, 1 when nobody answers.
    int AskForDisk(uint16_t kind, int16_t a, int16_t b) const;
    // Progress of the entry: reports at the start, at the end, and in between at most every
    // 50 ms. Returns true when the caller asked to cancel.
    bool Progress(const char* name, uint64_t done, uint64_t total, bool force);

private:
    int Message(uint16_t kind, int16_t a, const char* text, int16_t b = 0) const;

    static constexpr uint16_t kError = 13;

    const ENGINECMDSTRUCT& cmd_;
    struct timespec last_ {};
    // What has been told so far, which even the callers that only send messages change.
    mutable const char* entry_ = nullptr; // nullptr once named to the status callback
    mutable bool explained_ = false;
};

} // namespace dunzip
