// SPDX-License-Identifier: MIT
// Descriptors held for closing together: the bound, the order they go in, and that no
// descriptor of anyone else is ever closed with them.
#include "DescriptorBatch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

using dunzip::DescriptorBatch;

bool IsOpen(int fd) {
    return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// Open descriptors of the process, as /proc/self/fd lists them (the listing's own left out).
int OpenCount() {
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr)
        return -1;
    int count = 0;
    while (const dirent* e = readdir(dir))
        count += e->d_name[0] != '.';
    closedir(dir);
    return count - 1;
}

int OpenNull() {
    return open("/dev/null", O_RDONLY | O_CLOEXEC);
}

TEST(DescriptorBatch, HoldsUpToItsBoundAndClosesTheOlderOnesFirst) {
    const int before = OpenCount();
    DescriptorBatch batch(4);
    std::vector<int> older;
    for (int i = 0; i < 4; ++i) {
        older.push_back(OpenNull());
        batch.Add(older.back());
    }
    EXPECT_EQ(batch.Size(), 4u);
    EXPECT_EQ(OpenCount(), before + 4);
    for (int fd : older)
        EXPECT_TRUE(IsOpen(fd)) << fd;
    // One past the bound: the four held go, the newest stays open.
    const int newest = OpenNull();
    batch.Add(newest);
    EXPECT_EQ(batch.Size(), 1u);
    EXPECT_TRUE(IsOpen(newest));
    EXPECT_EQ(OpenCount(), before + 1);
    for (int fd : older)
        EXPECT_FALSE(IsOpen(fd)) << fd;
    // Many more: never more than the bound open at once.
    for (int i = 0; i < 50; ++i) {
        batch.Add(OpenNull());
        EXPECT_LE(OpenCount(), before + 4) << "after " << i;
    }
}

TEST(DescriptorBatch, ADescriptorBetweenItsOwnIsLeftOpen) {
    // Three numbers in a row, the middle one someone else's: one close over the whole run of
    // numbers would close it too.
    const int before = OpenCount();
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
    EXPECT_EQ(OpenCount(), before);
}

TEST(DescriptorBatch, ClosesWhatItHoldsWhenDestroyedOrTightened) {
    const int before = OpenCount();
    {
        DescriptorBatch batch(16);
        for (int i = 0; i < 10; ++i)
            batch.Add(OpenNull());
        EXPECT_EQ(OpenCount(), before + 10);
        batch.SetBound(4);
        EXPECT_EQ(OpenCount(), before);
        for (int i = 0; i < 3; ++i)
            batch.Add(OpenNull());
        batch.Add(-1); // nothing to hold
        EXPECT_EQ(batch.Size(), 3u);
    }
    EXPECT_EQ(OpenCount(), before);
}

} // namespace
