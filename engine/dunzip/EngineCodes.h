// SPDX-License-Identifier: MIT
// The codes DUNZIP returns, by name, so no code is a bare number in the engine.
#pragma once

#include <cstdint>

namespace dunzip::code {

constexpr uint16_t Ok = 0;
constexpr uint16_t CannotReenter = 1;
constexpr uint16_t UnexpectedEnd = 2;
constexpr uint16_t BadStructure = 3;
constexpr uint16_t OutOfMemory = 4;
constexpr uint16_t NotFound = 9;
constexpr uint16_t NothingToDo = 11;
constexpr uint16_t EmptyZip = 13;
constexpr uint16_t WriteFailure = 14;
constexpr uint16_t CannotCreate = 15;
constexpr uint16_t SplitArchive = 21;
constexpr uint16_t IndexOutOfBounds = 25;
constexpr uint16_t CannotOpen = 29;
constexpr uint16_t BadCrc = 39;
constexpr uint16_t Cancelled = 40;
constexpr uint16_t NeedPassword = 41;
constexpr uint16_t UnknownMethod = 42;
constexpr uint16_t BadPassword = 44;
constexpr uint16_t VolumeLabel = 46;
constexpr uint16_t Skipped = 49;
constexpr uint16_t DiskFull = 50;

} // namespace dunzip::code
