// SPDX-License-Identifier: MIT
// Free memory and free "system resources" as the About box shows them, and giving freed
// memory back to the system.
#pragma once

#include <QByteArray>
#include <cstdint>

namespace SystemMemory {
// MemAvailable of /proc/meminfo in K (0 when it cannot be read).
uint64_t FreeK();
// MemAvailable as a whole percent of MemTotal (0 when they cannot be read).
unsigned FreePercent();
// The same two figures from the text of a meminfo file.
uint64_t FreeK(const QByteArray& meminfo);
unsigned FreePercent(const QByteArray& meminfo);
// Returns to the system the pages of freed heap memory the allocator still holds (a closed
// archive's records are freed in many small blocks, which the allocator would otherwise keep).
void GiveBack();
// GiveBack once the event loop runs again, after the objects being destroyed now are gone; calls
// made before then share that one run.
void GiveBackLater();
} // namespace SystemMemory
