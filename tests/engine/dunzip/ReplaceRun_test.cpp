// SPDX-License-Identifier: MIT
// A run over what an earlier one left, some files there and some not, and a directory in the
// way: each file is replaced whole or made, with its time, and no temporary name is left.
#include "OutputContext.h"
#include "engine/dunzip/support/EngineHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sys/stat.h>

using namespace dunzip::test;

namespace {

constexpr int kFiles = 100;
constexpr int kInTheWay = 50; // f050.txt is a directory in the destination

std::string Name(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%03d.txt", i);
    return name;
}

class ReplaceRun : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        WriteFile(
            dir_ / "make.py",
            "import sys, zipfile\n"
            "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
            "    for i in range(" +
                std::to_string(kFiles) +
                "):\n"
                "        z.writestr(zipfile.ZipInfo('f%03d.txt' % i, (2001, 2, 3, 4, 5, 6)),\n"
                "                   'new %d\\n' % i * 50)\n");
        ASSERT_TRUE(Shell("python3 " + Quote(dir_ / "make.py") + " " + Quote(zip_)));
        // Every third file is there from before, older; the others are not.
        for (int i = 0; i < kFiles; i += 3)
            WriteFile(dest_ + "/" + Name(i), "old");
        WriteFile(dest_ + "/" + Name(kInTheWay) + "/keep", "mine");
    }
    void TearDown() override { unsetenv("QUILLBOX_THREADS"); }

    TempDir dir_;
    std::string zip_ = dir_ / "r.zip";
    std::string dest_ = dir_ / "out";
};

TEST_P(ReplaceRun, EachFileWholeWithItsTimeAndNoTemporaryLeft) {
    EngineHarness engine;
    engine.Answers = {6}; // Yes, should anyone ask
    std::vector<Item> items;
    ASSERT_EQ(engine.List(zip_, items), 0);
    std::vector<uint32_t> indices;
    for (const Item& item : items)
        indices.push_back(item.Index);
    const int fdsBefore = OpenDescriptorCount();
    if (GetParam() >= 0) {
        setenv("QUILLBOX_THREADS", std::to_string(GetParam()).c_str(), 1);
        ASSERT_EQ(engine.PlanRun(zip_, indices, dest_), 0);
    }
    for (int i = 0; i < kFiles; ++i)
        EXPECT_EQ(engine.Extract(zip_, items[i].Index, dest_), i == kInTheWay ? 15 : 0) << i;
    ASSERT_EQ(engine.EndRun(zip_), 0);
    // The replaced files held open for the workers to close are closed by the run's end.
    EXPECT_EQ(OpenDescriptorCount(), fdsBefore);
    EXPECT_TRUE(engine.OfKind(8).empty());
    std::vector<std::string> expected;
    for (int i = 0; i < kFiles; ++i) {
        expected.push_back(Name(i));
        if (i == kInTheWay) {
            expected.push_back(Name(i) + "/keep");
            continue;
        }
        std::string text;
        for (int k = 0; k < 50; ++k)
            text += "new " + std::to_string(i) + "\n";
        EXPECT_EQ(ReadFile(dest_ + "/" + Name(i)), text) << i;
        struct stat st {};
        ASSERT_EQ(stat((dest_ + "/" + Name(i)).c_str(), &st), 0);
        struct tm local {};
        localtime_r(&st.st_mtime, &local);
        EXPECT_EQ(local.tm_year + 1900, 2001) << i;
    }
    EXPECT_EQ(ReadFile(dest_ + "/" + Name(kInTheWay) + "/keep"), "mine");
    EXPECT_EQ(Tree(dest_), expected); // nothing else: no temporary name
}

// -1: the run is not announced (one thread); else the number of workers.
INSTANTIATE_TEST_SUITE_P(Workers, ReplaceRun, ::testing::Values(-1, 1, 4), [](const auto& info) {
    return info.param < 0 ? std::string("OneThread") : "Workers" + std::to_string(info.param);
});

// Once files are met under their names, the next go through a temporary name at once, the
// name tried first again every 32nd time; a name found free goes back to trying it first.
TEST(OutputContext, TriesTheNameFirstUntilFilesAreMetThereAndNowAndThenAfter) {
    dunzip::OutputContext context;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(context.TryNameFirst());
    context.NameMet(true);
    for (int round = 0; round < 2; ++round) {
        for (int i = 1; i < 32; ++i)
            EXPECT_FALSE(context.TryNameFirst()) << i;
        EXPECT_TRUE(context.TryNameFirst());
        context.NameMet(true);
    }
    EXPECT_FALSE(context.TryNameFirst());
    context.NameMet(false);
    EXPECT_TRUE(context.TryNameFirst());
    EXPECT_TRUE(context.TryNameFirst());
    EXPECT_NE(context.TemporaryName(), context.TemporaryName());
}

} // namespace
