// SPDX-License-Identifier: MIT
// The engine's entry point.
#include "dunzip/dunzip.h"

#include "Engine.h"
#include "EngineCodes.h"

uint16_t DUNZIP(ENGINECMDSTRUCT* cmd) {
    if (cmd == nullptr)
        return dunzip::code::NothingToDo;
    return dunzip::Engine::Instance().Run(*cmd);
}
