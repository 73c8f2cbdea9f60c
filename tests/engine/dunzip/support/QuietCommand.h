// SPDX-License-Identifier: MIT
// An engine command whose message boxes answer themselves, for tests and benchmarks that call
// the engine with nobody to press a button.
#pragma once

#include "dunzip/dunzip.h"

#include <cstdint>

// Answers every engine message as OK, with no caption.
inline int QuietMessages(uint16_t, uint16_t, int16_t, int16_t, const char*, char* caption, void*) {
    caption[0] = '\0';
    return 1;
}

// A command of action on the archive zip, which must outlive the call it is used for.
inline ENGINECMDSTRUCT QuietCommand(uint16_t action, const char* zip) {
    ENGINECMDSTRUCT cmd{};
    cmd.StructSize = sizeof cmd;
    cmd.EngineAction = action;
    cmd.ZipFileName = zip;
    cmd.MessageProc = &QuietMessages;
    return cmd;
}
