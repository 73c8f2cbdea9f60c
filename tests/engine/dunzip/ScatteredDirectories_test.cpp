// SPDX-License-Identifier: MIT
// Archives whose consecutive entries sit in different directories, more of them than the engine
// keeps descriptors for: every file lands whole where it belongs, the open descriptors stay
// within the bound, and the run's end and the engine's release close them.
#include "engine/dunzip/support/EngineHarness.h"
#include "engine/dunzip/support/QuietCommand.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

using namespace dunzip::test;

namespace {

constexpr int kTops = 5, kLeaves = 40, kFilesEach = 3; // 200 directories below 5

// Directory entries first, then the files: grouped by directory, or ordered by file name, which
// visits every directory in turn.
bool MakeArchive(const std::string& zip, bool scattered) {
    const std::string script =
        "import sys, zipfile\n"
        "names = ['p%d/q%02d/f%d-%d%02d.txt' % (t, l, k, t, l) for t in range(" +
        std::to_string(kTops) + ") for l in range(" + std::to_string(kLeaves) +
        ") for k in range(" + std::to_string(kFilesEach) +
        ")]\n"
        "if sys.argv[2] == 'scattered':\n"
        "    names.sort(key=lambda n: n.rsplit('/', 1)[1])\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    for t in range(" +
        std::to_string(kTops) +
        "):\n"
        "        z.writestr(zipfile.ZipInfo('p%d/' % t, (2001, 2, 3, 4, 5, 6)), b'')\n"
        "    for n in names:\n"
        "        z.writestr(n, ('contents of ' + n + '\\n') * 3)\n";
    WriteFile(zip + ".py", script);
    return Shell("python3 " + Quote(zip + ".py") + " " + Quote(zip) + " " +
                 (scattered ? "scattered" : "grouped"));
}

class ScatteredDirectories : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        getrlimit(RLIMIT_NOFILE, &saved_);
        struct rlimit lower = saved_;
        lower.rlim_cur = 256; // descriptors kept below the destination: at most 32
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lower), 0);
        ASSERT_TRUE(MakeArchive(zip_, GetParam()));
        ASSERT_EQ(engine_.List(zip_, items_), 0);
        ASSERT_EQ(items_.size(), size_t(kTops + kTops * kLeaves * kFilesEach));
    }
    void TearDown() override { setrlimit(RLIMIT_NOFILE, &saved_); }

    void ExpectEveryFile() const {
        size_t files = 0;
        for (const Item& item : items_) {
            if (item.StoredName.back() == '/')
                continue;
            std::string expected;
            for (int i = 0; i < 3; ++i)
                expected += "contents of " + item.StoredName + "\n";
            ASSERT_EQ(ReadFile(dest_ + "/" + item.StoredName), expected) << item.StoredName;
            ++files;
        }
        EXPECT_EQ(files, size_t(kTops * kLeaves * kFilesEach));
        EXPECT_EQ(Tree(dest_).size(), files + kTops * kLeaves + kTops);
    }

    struct rlimit saved_ {};
    TempDir dir_;
    std::string zip_ = dir_ / "spread.zip";
    std::string dest_ = dir_ / "out";
    EngineHarness engine_;
    std::vector<Item> items_;
};

TEST_P(ScatteredDirectories, EveryFileLandsAndTheDescriptorsStayBounded) {
    ENGINECMDSTRUCT release = QuietCommand(DUNZIP_ACTION_RELEASE, zip_.c_str());
    ASSERT_EQ(DUNZIP(&release), 0); // the listing's archive, open since SetUp
    const int before = OpenDescriptorCount();
    // Fresh, then once more over what the first run made.
    for (int run = 0; run < 2; ++run) {
        int most = 0;
        for (const Item& item : items_) {
            ASSERT_EQ(engine_.Extract(zip_, item.Index, dest_), 0) << item.StoredName;
            most = std::max(most, OpenDescriptorCount());
        }
        // The archive's own descriptors and the destination come on top of the bound.
        EXPECT_LE(most, before + 32 + 4) << "run " << run;
        ExpectEveryFile();
        ASSERT_EQ(DUNZIP(&release), 0);
        EXPECT_EQ(OpenDescriptorCount(), before + 1) << "the destination alone stays held";
        ASSERT_EQ(engine_.EndRun(zip_), 0);
        EXPECT_EQ(OpenDescriptorCount(), before);
    }
    EXPECT_TRUE(engine_.Messages.empty());
    // Written into after their entries, the directories still carry their entries' time.
    struct stat st {};
    ASSERT_EQ(stat((dest_ + "/p3").c_str(), &st), 0);
    struct tm local {};
    localtime_r(&st.st_mtime, &local);
    EXPECT_EQ(local.tm_year + 1900, 2001);
}

// With workers decoding ahead, the files they hold and the directories held for closing share
// one budget: an eighth of the open-file limit (32 here) for all of them.
TEST_P(ScatteredDirectories, AnAnnouncedRunStaysWithinTheOneDescriptorBudget) {
    ENGINECMDSTRUCT release = QuietCommand(DUNZIP_ACTION_RELEASE, zip_.c_str());
    ASSERT_EQ(DUNZIP(&release), 0);
    const int before = OpenDescriptorCount();
    std::vector<uint32_t> indices;
    for (const Item& item : items_)
        indices.push_back(item.Index);
    setenv("QUILLBOX_THREADS", "4", 1);
    ASSERT_EQ(engine_.PlanRun(zip_, indices, dest_), 0);
    int most = 0;
    for (const Item& item : items_) {
        ASSERT_EQ(engine_.Extract(zip_, item.Index, dest_), 0) << item.StoredName;
        most = std::max(most, OpenDescriptorCount());
    }
    ASSERT_EQ(engine_.EndRun(zip_), 0);
    unsetenv("QUILLBOX_THREADS");
    // The archive and the destination come on top of the budget.
    EXPECT_LE(most, before + 32 + 2);
    EXPECT_EQ(OpenDescriptorCount(), before + 1) << "only the archive, held between calls";
    ExpectEveryFile();
}

INSTANTIATE_TEST_SUITE_P(Orders, ScatteredDirectories, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "ByFileName" : "ByDirectory");
                         });

} // namespace
