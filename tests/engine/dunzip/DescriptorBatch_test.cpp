// SPDX-License-Identifier: MIT
// Descriptors held for closing together: the bound, the order they go in, and that no
// descriptor of anyone else is ever closed with them.
#include "DescriptorBatch.h"
#include "engine/dunzip/support/EngineHarness.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

using dunzip::DescriptorBatch;
using dunzip::test::OpenDescriptorCount;

bool IsOpen(int fd) {
    return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

int OpenNull() {
    return open("/dev/null", O_RDONLY | O_CLOEXEC);
}

TEST(DescriptorBatch, HoldsUpToItsBoundAndClosesTheOlderOnesFirst) {
    const int before = OpenDescriptorCount();
    DescriptorBatch batch(4);
    std::vector<int> older;
    for (int i = 0; i < 4; ++i) {
        older.push_back(OpenNull());
        batch.Add(older.back());
    }
    EXPECT_EQ(batch.Size(), 4u);
    EXPECT_EQ(OpenDescriptorCount(), before + 4);
    for (int fd : older)
        EXPECT_TRUE(IsOpen(fd)) << fd;
    // One past the bound: the four held go, the newest stays open.
    const int newest = OpenNull();
    batch.Add(newest);
    EXPECT_EQ(batch.Size(), 1u);
    EXPECT_TRUE(IsOpen(newest));
    EXPECT_EQ(OpenDescriptorCount(), before + 1);
    for (int fd : older)
        EXPECT_FALSE(IsOpen(fd)) << fd;
    // Many more: never more than the bound open at once.
    for (int i = 0; i < 50; ++i) {
        batch.Add(OpenNull());
        EXPECT_LE(OpenDescriptorCount(), before + 4) << "after " << i;
    }
}

TEST(DescriptorBatch, ADescriptorBetweenItsOwnIsLeftOpen) {
    // Three numbers in a row, the middle one someone else's: one close over the whole run of
    // numbers would close it too.
    const int before = OpenDescriptorCount();
    DescriptorBatch batch(8);
    std::vector<int> fds;
    for (int i = 0; i < 5; ++i)
        fds.push_back(OpenNull());
    for (size_t i = 0; i < fds.size(); ++i)
        if (i != 2)
            batch.Add(fds[i]);
    batch.CloseAll();
    EXPECT_EQ(batch.Size(), 0u);
    for (size_t i = 0; i < fds.size(); ++i)
        EXPECT_EQ(IsOpen(fds[i]), i == 2) << "descriptor " << i;
    close(fds[2]);
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST(DescriptorBatch, ClosesWhatItHoldsWhenDestroyedOrTightened) {
    const int before = OpenDescriptorCount();
    {
        DescriptorBatch batch(16);
        for (int i = 0; i < 10; ++i)
            batch.Add(OpenNull());
        EXPECT_EQ(OpenDescriptorCount(), before + 10);
        batch.SetBound(4);
        EXPECT_EQ(OpenDescriptorCount(), before);
        for (int i = 0; i < 3; ++i)
            batch.Add(OpenNull());
        batch.Add(-1); // nothing to hold
        EXPECT_EQ(batch.Size(), 3u);
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
}

} // namespace
