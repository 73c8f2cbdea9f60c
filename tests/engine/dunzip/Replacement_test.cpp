// SPDX-License-Identifier: MIT
// Replacing an existing file: written unnamed, so a kill or a failure leaves the old file alone
// and nothing else; temporaries left by dead processes are removed the next time we extract.
#include "engine/dunzip/support/EngineHarness.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dunzip::test;

namespace {

// Makes z.zip in dir holding data.txt (and sub/data.txt), written now.
void MakeArchive(const TempDir& dir) {
    WriteFile(dir / "src/data.txt", std::string(200000, 'n'));
    WriteFile(dir / "src/sub/data.txt", "below");
    ASSERT_TRUE(Shell("cd " + Quote(dir / "src") + " && zip -q -r ../z.zip data.txt sub"));
}

// The process number of a process that has just ended.
pid_t DeadPid() {
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

std::string PartName(long pid, unsigned counter) {
    return ".qbx-" + std::to_string(pid) + "-" + std::to_string(counter) + ".part";
}

struct ModeCase {
    const char* Name;
    bool Overwrite, Freshen, Update;
};

// Every way of replacing a file, over one older than the entry.
class Replacing : public ::testing::TestWithParam<ModeCase> {
protected:
    void SetUp() override {
        MakeArchive(dir_);
        WriteFile(dir_ / "out/data.txt", "old");
        ASSERT_TRUE(Shell("touch -d 2001-01-01 " + Quote(dir_ / "out/data.txt")));
        options_.Overwrite = GetParam().Overwrite;
        options_.Freshen = GetParam().Freshen;
        options_.Update = GetParam().Update;
        engine_.Answers = {6}; // Yes, where the question is asked
    }
    TempDir dir_;
    EngineHarness engine_;
    ExtractOptions options_;
};

TEST_P(Replacing, NoNameAppearsWhileTheNewFileIsWritten) {
    std::vector<std::vector<std::string>> seen;
    engine_.OnEachStatus = [&](int) { seen.push_back(Tree(dir_ / "out")); };
    ASSERT_EQ(engine_.Extract(dir_ / "z.zip", 0, dir_ / "out", options_), 0);
    ASSERT_FALSE(seen.empty());
    for (const auto& tree : seen)
        EXPECT_EQ(tree, std::vector<std::string>{"data.txt"});
    EXPECT_EQ(ReadFile(dir_ / "out/data.txt"), std::string(200000, 'n'));
}

TEST_P(Replacing, AKillWhileReplacingLeavesOnlyTheOldFile) {
    const pid_t pid = fork();
    if (pid == 0) {
        // The first status call after the question, if one is asked, comes once the new file is
        // open, before its data (the one before the question names the entry).
        const size_t questions = GetParam().Overwrite ? 0 : 1;
        engine_.OnEachStatus = [this, questions](int) {
            if (engine_.OfKind(8).size() == questions)
                kill(getpid(), SIGKILL);
        };
        engine_.Extract(dir_ / "z.zip", 0, dir_ / "out", options_);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(Tree(dir_ / "out"), std::vector<std::string>{"data.txt"});
    EXPECT_EQ(ReadFile(dir_ / "out/data.txt"), "old");
}

INSTANTIATE_TEST_SUITE_P(Modes, Replacing,
                         ::testing::Values(ModeCase{"Overwrite", true, false, false},
                                           ModeCase{"Asked", false, false, false},
                                           ModeCase{"Freshen", true, true, false},
                                           ModeCase{"Update", false, false, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Replacement, LeftoversOfDeadProcessesGoWhenWeExtractThere) {
    TempDir dir;
    MakeArchive(dir);
    const pid_t dead = DeadPid();
    pid_t sleeper = fork();
    if (sleeper == 0) {
        pause();
        _exit(0);
    }
    ASSERT_GT(sleeper, 0);
    // Ours and dead, here and below: removed.
    const std::string gone = PartName(dead, 1), goneBelow = PartName(dead, 2);
    WriteFile(dir / "out/" + gone, "leftover");
    WriteFile(dir / "out/sub/" + goneBelow, "leftover");
    // Kept: a live maker that started before the file, another owner, not a regular file, names
    // of other forms, and a directory nothing is extracted into.
    std::vector<std::string> kept = {PartName(sleeper, 1),
                                     PartName(1, 1),
                                     PartName(dead, 3),
                                     PartName(dead, 4),
                                     PartName(dead, 5) + "x",
                                     ".qbx-0" + std::to_string(dead) + "-1.part",
                                     "qbx-" + std::to_string(dead) + "-1.part"};
    for (const std::string& name : kept)
        WriteFile(dir / "out/" + name, "keep");
    ASSERT_EQ(chown((dir / "out/" + PartName(dead, 3)).c_str(), 4321, 4321), 0);
    std::remove((dir / "out/" + PartName(dead, 4)).c_str());
    ASSERT_EQ(symlink("data.txt", (dir / "out/" + PartName(dead, 4)).c_str()), 0);
    WriteFile(dir / "other/" + PartName(dead, 6), "elsewhere");

    EngineHarness engine;
    EXPECT_EQ(engine.Extract(dir / "z.zip", 0, dir / "out"), 0);
    EXPECT_EQ(engine.Extract(dir / "z.zip", 2, dir / "out"), 0); // sub/data.txt
    kill(sleeper, SIGKILL);
    waitpid(sleeper, nullptr, 0);

    EXPECT_FALSE(Exists(dir / "out/" + gone));
    EXPECT_FALSE(Exists(dir / "out/sub/" + goneBelow));
    for (const std::string& name : kept) {
        struct stat st {};
        EXPECT_EQ(lstat((dir / "out/" + name).c_str(), &st), 0) << name;
    }
    EXPECT_TRUE(Exists(dir / "other/" + PartName(dead, 6)));
    EXPECT_EQ(ReadFile(dir / "out/sub/data.txt"), "below");
}

struct FreshenCase {
    const char* Name;
    bool Freshen, Update;
};

class FailedFreshen : public ::testing::TestWithParam<FreshenCase> {};

// Over an older file, Freshen and Update replace it; when the entry turns out damaged halfway,
// the old file stays as it was and nothing else is left, not even for a moment under a name.
TEST_P(FailedFreshen, LeavesOnlyTheOldFile) {
    TempDir dir;
    ASSERT_TRUE(Craft("badcrc", dir / "b.zip"));
    WriteFile(dir / "out/data.txt", "old");
    ASSERT_TRUE(Shell("touch -d 2001-01-01 " + Quote(dir / "out/data.txt")));
    EngineHarness engine;
    std::vector<std::vector<std::string>> seen;
    engine.OnEachStatus = [&](int) { seen.push_back(Tree(dir / "out")); };
    ExtractOptions options;
    options.Freshen = GetParam().Freshen;
    options.Update = GetParam().Update;
    EXPECT_EQ(engine.Extract(dir / "b.zip", 0, dir / "out", options), 39);
    EXPECT_EQ(Tree(dir / "out"), std::vector<std::string>{"data.txt"});
    EXPECT_EQ(ReadFile(dir / "out/data.txt"), "old");
    ASSERT_FALSE(seen.empty()); // the new file was being written
    for (const auto& tree : seen)
        EXPECT_EQ(tree, std::vector<std::string>{"data.txt"});
}

// A file of the entry's own time is not older: it is left as it is, with code 49.
TEST_P(FailedFreshen, AFileOfTheSameTimeIsLeftUnchanged) {
    TempDir dir;
    ASSERT_TRUE(Craft("attrs", dir / "a.zip")); // dated.txt: 1999-12-31 23:59:58
    WriteFile(dir / "out/dated.txt", "mine");
    ASSERT_TRUE(Shell("touch -d '1999-12-31 23:59:58' " + Quote(dir / "out/dated.txt")));
    struct stat before {};
    ASSERT_EQ(stat((dir / "out/dated.txt").c_str(), &before), 0);
    EngineHarness engine;
    ExtractOptions options;
    options.Freshen = GetParam().Freshen;
    options.Update = GetParam().Update;
    EXPECT_EQ(engine.Extract(dir / "a.zip", 6, dir / "out", options), 49);
    EXPECT_EQ(ReadFile(dir / "out/dated.txt"), "mine");
    struct stat after {};
    ASSERT_EQ(stat((dir / "out/dated.txt").c_str(), &after), 0);
    EXPECT_EQ(after.st_mtime, before.st_mtime);
    EXPECT_EQ(Tree(dir / "out"), std::vector<std::string>{"dated.txt"});
    // One second older is within the DOS time's step and still the same; two seconds older,
    // the same file is replaced: the time decides, nothing else.
    ASSERT_TRUE(Shell("touch -d '1999-12-31 23:59:57' " + Quote(dir / "out/dated.txt")));
    EXPECT_EQ(engine.Extract(dir / "a.zip", 6, dir / "out", options), 49);
    ASSERT_TRUE(Shell("touch -d '1999-12-31 23:59:56' " + Quote(dir / "out/dated.txt")));
    EXPECT_EQ(engine.Extract(dir / "a.zip", 6, dir / "out", options), 0);
    EXPECT_EQ(ReadFile(dir / "out/dated.txt"), "c");
}

INSTANTIATE_TEST_SUITE_P(Modes, FailedFreshen,
                         ::testing::Values(FreshenCase{"Freshen", true, false},
                                           FreshenCase{"Update", false, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace

namespace {

struct InTheWayCase {
    const char* Name;
    uint32_t Index; // 0: the file f.txt, 1: the link l
    bool Overwrite;
};

class DirectoryInTheWay : public ::testing::TestWithParam<InTheWayCase> {};

// A directory of the name a file or a link is to take cannot be replaced: the entry fails with
// 15, nobody is asked about it, and the put-in-place that fails leaves no temporary name.
TEST_P(DirectoryInTheWay, FailsWith15WithoutAskingAndLeavesNothing) {
    TempDir dir;
    WriteFile(dir / "make.py", "import sys, zipfile\n"
                               "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                               "    z.writestr('f.txt', b'file')\n"
                               "    i = zipfile.ZipInfo('l')\n"
                               "    i.create_system = 3\n"
                               "    i.external_attr = 0o120777 << 16\n"
                               "    z.writestr(i, b'f.txt')\n");
    ASSERT_TRUE(Shell("python3 " + Quote(dir / "make.py") + " " + Quote(dir / "z.zip")));
    WriteFile(dir / "out/f.txt/keep", "mine");
    WriteFile(dir / "out/l/keep", "mine");
    EngineHarness engine;
    engine.Answers = {6}; // Yes, should anyone ask
    ExtractOptions options;
    options.Overwrite = GetParam().Overwrite;
    EXPECT_EQ(engine.Extract(dir / "z.zip", GetParam().Index, dir / "out", options), 15);
    EXPECT_TRUE(engine.OfKind(8).empty());
    EXPECT_EQ(Tree(dir / "out"), (std::vector<std::string>{"f.txt", "f.txt/keep", "l", "l/keep"}));
}

INSTANTIATE_TEST_SUITE_P(Entries, DirectoryInTheWay,
                         ::testing::Values(InTheWayCase{"FileAsked", 0, false},
                                           InTheWayCase{"FileOverwritten", 0, true},
                                           InTheWayCase{"LinkAsked", 1, false},
                                           InTheWayCase{"LinkOverwritten", 1, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
