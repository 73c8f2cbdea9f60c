// SPDX-License-Identifier: MIT
// The directories below a held destination: looked up afresh for every entry, so one renamed or
// swapped since is never written through, and their descriptors kept within a bound.
#include "DestinationTree.h"
#include "engine/dunzip/support/EngineHarness.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dunzip::test;
using dunzip::DestinationTree;
using R = DestinationTree::Result;

namespace {

ino_t InodeOf(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 ? st.st_ino : 0;
}

ino_t InodeOf(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Writes a small file through a directory descriptor, as the extraction does.
bool WriteThrough(int dirFd, const char* name) {
    const int fd = openat(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

// Lowers the soft limit on open files for the life of the object.
class OpenFileLimit {
public:
    explicit OpenFileLimit(rlim_t soft) {
        getrlimit(RLIMIT_NOFILE, &saved_);
        struct rlimit lower = saved_;
        lower.rlim_cur = soft;
        setrlimit(RLIMIT_NOFILE, &lower);
    }
    ~OpenFileLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }

private:
    struct rlimit saved_ {};
};

enum class Swap { LinkInItsPlace, DirectoryInItsPlace, MovedAway, ParentSwappedForALink };

struct SwapCase {
    const char* Name;
    Swap How;
    R Expected;
};

class SubdirectorySwap : public ::testing::TestWithParam<SwapCase> {
protected:
    TempDir dir_;
    std::string root_ = dir_ / "dest";
    std::string outside_ = dir_ / "outside";
};

// Someone who can write the destination moves a directory an entry went into out of it, and
// maybe puts something in its place, before the next entry for that directory.
TEST_P(SubdirectorySwap, TheNextLookupFindsWhatIsThereNow) {
    ASSERT_EQ(mkdir(outside_.c_str(), 0700), 0);
    DestinationTree tree;
    ASSERT_EQ(tree.SetRoot(root_.c_str()), R::Ok);
    const bool deep = GetParam().How == Swap::ParentSwappedForALink;
    const std::vector<std::string> dirs =
        deep ? std::vector<std::string>{"a", "sub"} : std::vector<std::string>{"sub"};
    const std::string key = deep ? "a/sub" : "sub";
    int fd = -1;
    bool made = false;
    ASSERT_EQ(tree.Directory(dirs, key, fd, made), R::Ok);
    ASSERT_TRUE(WriteThrough(fd, "first"));

    const std::string top = deep ? "a" : "sub";
    ASSERT_EQ(rename((root_ + "/" + top).c_str(), (outside_ + "/" + top).c_str()), 0);
    if (GetParam().How == Swap::LinkInItsPlace || deep) {
        ASSERT_EQ(symlink((outside_ + "/" + top).c_str(), (root_ + "/" + top).c_str()), 0);
    }
    if (GetParam().How == Swap::DirectoryInItsPlace) {
        ASSERT_EQ(mkdir((root_ + "/sub").c_str(), 0700), 0);
    }

    int again = -1;
    EXPECT_EQ(tree.Directory(dirs, key, again, made), GetParam().Expected);
    if (GetParam().Expected == R::Ok) {
        EXPECT_EQ(InodeOf(again), InodeOf(root_ + "/sub"));
        EXPECT_TRUE(WriteThrough(again, "second"));
        EXPECT_EQ(made, GetParam().How == Swap::MovedAway);
    }
    // Nothing of the second entry reached the moved directory.
    const std::string moved = outside_ + "/" + key;
    EXPECT_EQ(Tree(moved), std::vector<std::string>{"first"});
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SubdirectorySwap,
    ::testing::Values(SwapCase{"LinkInItsPlace", Swap::LinkInItsPlace, R::Link},
                      SwapCase{"DirectoryInItsPlace", Swap::DirectoryInItsPlace, R::Ok},
                      SwapCase{"MovedAway", Swap::MovedAway, R::Ok},
                      SwapCase{"ParentSwappedForALink", Swap::ParentSwappedForALink, R::Link}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(DestinationTree, TellsWhichLookupMadeTheDirectory) {
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "dest").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir / "dest/old").c_str(), 0700), 0);
    DestinationTree tree;
    ASSERT_EQ(tree.SetRoot((dir / "dest").c_str()), R::Ok);
    const struct {
        std::vector<std::string> Dirs;
        const char* Key;
        bool Made;
    } steps[] = {{{"old"}, "old", false},          {{"new"}, "new", true},
                 {{"new"}, "new", false},          {{"new", "deep"}, "new/deep", true},
                 {{"x", "y", "z"}, "x/y/z", true}, {{"x", "y"}, "x/y", false}};
    for (const auto& step : steps) {
        int fd = -1;
        bool made = !step.Made;
        ASSERT_EQ(tree.Directory(step.Dirs, step.Key, fd, made), R::Ok) << step.Key;
        EXPECT_EQ(made, step.Made) << step.Key;
        EXPECT_EQ(InodeOf(fd), InodeOf(dir / "dest/" + step.Key)) << step.Key;
    }
    ASSERT_TRUE(Shell("rm -r " + Quote(dir / "dest/new")));
    int fd = -1;
    bool made = false;
    ASSERT_EQ(tree.Directory({"new"}, "new", fd, made), R::Ok);
    EXPECT_TRUE(made);
}

TEST(DestinationTree, ALinkOrAFileOnTheWayIsNeverPassed) {
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "dest").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir / "elsewhere").c_str(), 0700), 0);
    ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (dir / "dest/link").c_str()), 0);
    ASSERT_EQ(symlink("../elsewhere", (dir / "dest/relative").c_str()), 0);
    WriteFile(dir / "dest/file", "x");
    DestinationTree tree;
    ASSERT_EQ(tree.SetRoot((dir / "dest").c_str()), R::Ok);
    const struct {
        std::vector<std::string> Dirs;
        const char* Key;
        R Expected;
    } cases[] = {{{"link"}, "link", R::Link},
                 {{"link", "in"}, "link/in", R::Link},
                 {{"relative", "in"}, "relative/in", R::Link},
                 {{"file"}, "file", R::Failed},
                 {{"file", "in"}, "file/in", R::Failed}};
    for (const auto& c : cases) {
        int fd = -1;
        bool made = false;
        EXPECT_EQ(tree.Directory(c.Dirs, c.Key, fd, made), c.Expected) << c.Key;
    }
    EXPECT_TRUE(Tree(dir / "elsewhere").empty());
}

// Entries spread over more directories than the bound keep no more descriptors open than it,
// and the run's end (or giving back what the engine holds) closes them.
TEST(DestinationTree, KeepsItsDescriptorsWithinTheBoundAndClosesThemAtTheEnd) {
    const OpenFileLimit limit(512); // a budget of 64, 32 of them for directories
    ASSERT_EQ(dunzip::DescriptorBudget::Now().Directories, 32u);
    TempDir dir;
    const int before = OpenDescriptorCount();
    DestinationTree tree;
    ASSERT_EQ(tree.SetRoot((dir / "dest").c_str()), R::Ok);
    for (int round = 0; round < 3; ++round)
        for (int d = 0; d < 200; ++d) {
            const std::string a = "a" + std::to_string(d % 7), b = "b" + std::to_string(d);
            int fd = -1;
            bool made = false;
            ASSERT_EQ(tree.Directory({a, b}, a + "/" + b, fd, made), R::Ok);
            ASSERT_LE(OpenDescriptorCount(), before + 1 + 32) << "round " << round << ", " << d;
        }
    tree.CloseSubdirectories();
    EXPECT_EQ(OpenDescriptorCount(), before + 1); // the destination itself
    int fd = -1;
    bool made = false;
    ASSERT_EQ(tree.Directory({"a0", "b0"}, "a0/b0", fd, made), R::Ok);
    tree.EndRun();
    EXPECT_EQ(OpenDescriptorCount(), before);
}

} // namespace
