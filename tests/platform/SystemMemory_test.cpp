// SPDX-License-Identifier: MIT
// The About box's memory figures from meminfo texts, and freed memory given back.
#include "platform/SystemMemory.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(SystemMemory, FiguresFromMeminfo) {
    const QByteArray meminfo = "MemTotal:       16000000 kB\nMemFree:  100 kB\n"
                               "MemAvailable:    4000001 kB\n";
    EXPECT_EQ(SystemMemory::FreeK(meminfo), 4000001u);
    EXPECT_EQ(SystemMemory::FreePercent(meminfo), 25u); // whole percent, rounded down
}

TEST(SystemMemory, MissingFieldsGiveZero) {
    EXPECT_EQ(SystemMemory::FreeK(QByteArray()), 0u);
    EXPECT_EQ(SystemMemory::FreePercent("MemAvailable: 5 kB\n"), 0u);
    EXPECT_EQ(SystemMemory::FreeK("MemAvailable: lots\n"), 0u);
}

TEST(SystemMemory, ThisMachine) {
    EXPECT_GT(SystemMemory::FreeK(), 0u);
    EXPECT_LE(SystemMemory::FreePercent(), 100u);
}

namespace {

// Resident anonymous memory of this process, in bytes.
double ResidentAnon() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').first().toDouble() * 1024;
    return 0;
}

} // namespace

// Many small blocks freed below one still in use stay with the allocator until given back.
TEST(SystemMemory, GivesFreedBlocksBack) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed blocks in its quarantine";
#endif
    constexpr size_t kBlocks = 400000, kSize = 100; // about 45 MB in blocks too small to map
    std::vector<char*> blocks(kBlocks);
    for (char*& b : blocks) {
        b = new char[kSize];
        std::memset(b, 1, kSize);
    }
    char* pin = new char[kSize]; // keeps the heap's top where it is
    for (char* b : blocks)
        delete[] b;
    const double held = ResidentAnon();
    SystemMemory::GiveBack();
    const double after = ResidentAnon();
    delete[] pin;
    EXPECT_LT(after, held - 30e6) << "held " << held / 1e6 << " MB, after " << after / 1e6;
}
