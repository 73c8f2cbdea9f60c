// SPDX-License-Identifier: MIT
// The responder of a stretch of code, for the message boxes no window's responder answers.
#pragma once

#include "platform/MessageBox.h"

// Answers, while it exists, the boxes that no attached responder answers: those with no owner
// (the program's own questions at start-up) and those whose owner's windows carry none. Scopes
// nest; the innermost answers.
class MessageBoxResponderScope {
public:
    explicit MessageBoxResponderScope(MessageBoxResponder responder);
    ~MessageBoxResponderScope();
    MessageBoxResponderScope(const MessageBoxResponderScope&) = delete;
    MessageBoxResponderScope& operator=(const MessageBoxResponderScope&) = delete;

    // The innermost scope's responder; empty when no scope exists.
    static MessageBoxResponder Innermost();

private:
    MessageBoxResponder responder_;
    MessageBoxResponderScope* outer_;
};
