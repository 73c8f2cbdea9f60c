// SPDX-License-Identifier: MIT
// A destination taken away in the middle of a run: someone who can write its parent renames it
// and puts a link (or a directory) in its place. Nothing may land outside, and the run stops.
#include "engine/dunzip/support/EngineHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace dunzip::test;

namespace {

constexpr int kFiles = 1500;
constexpr int kSwapAt = 400; // the entry during which the destination is swapped

// kFiles small files, every third one in one of ten directories.
bool MakeManyFiles(const std::string& zip) {
    const std::string script = "import sys, zipfile\n"
                               "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                               "    for i in range(" +
                               std::to_string(kFiles) +
                               "):\n"
                               "        d = 'd%d/' % (i % 10) if i % 3 == 0 else ''\n"
                               "        z.writestr('%sf%04d.txt' % (d, i), b'file %d' % i)\n";
    WriteFile(zip + ".py", script);
    return Shell("python3 " + Quote(zip + ".py") + " " + Quote(zip));
}

enum class Swap { Link, Directory, RemovedThenLink };

struct SwapCase {
    const char* Name;
    Swap How;
};

class DestinationSwap : public ::testing::TestWithParam<SwapCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(MakeManyFiles(zip_));
        ASSERT_EQ(engine_.List(zip_, items_), 0);
        ASSERT_EQ(items_.size(), size_t(kFiles));
        WriteFile(dir_ / "outside/mine.txt", "the other place");
    }

    // Done from inside the engine's call, while an entry is being written.
    void SwapDestination() {
        switch (GetParam().How) {
        case Swap::Link:
            ASSERT_EQ(rename(dest_.c_str(), (dir_ / "moved").c_str()), 0);
            ASSERT_EQ(symlink((dir_ / "outside").c_str(), dest_.c_str()), 0);
            break;
        case Swap::Directory:
            ASSERT_EQ(rename(dest_.c_str(), (dir_ / "moved").c_str()), 0);
            ASSERT_EQ(mkdir(dest_.c_str(), 0700), 0);
            break;
        case Swap::RemovedThenLink:
            ASSERT_TRUE(Shell("rm -rf " + Quote(dest_)));
            ASSERT_EQ(symlink((dir_ / "outside").c_str(), dest_.c_str()), 0);
            break;
        }
        // Time passes, as while a question is open: whatever looks at the name again only now
        // and then has looked by now.
        usleep(300 * 1000);
    }

    TempDir dir_;
    std::string zip_ = dir_ / "many.zip";
    std::string dest_ = dir_ / "dest";
    EngineHarness engine_;
    std::vector<Item> items_;
};

TEST_P(DestinationSwap, NothingLandsOutsideAndTheRunStops) {
    bool swapped = false;
    engine_.OnEachStatus = [&](int) {
        if (!swapped && engine_.StatusTexts.back() == items_[kSwapAt].StoredName) {
            swapped = true;
            SwapDestination();
        }
    };
    size_t stoppedAt = items_.size();
    uint16_t code = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        engine_.Messages.clear();
        code = engine_.Extract(zip_, items_[i].Index, dest_);
        if (code != 0) {
            stoppedAt = i;
            break;
        }
    }
    ASSERT_TRUE(swapped);
    EXPECT_EQ(Tree(dir_ / "outside"), std::vector<std::string>{"mine.txt"});
    EXPECT_EQ(code, 15);
    const bool removed = GetParam().How == Swap::RemovedThenLink;
    // A renamed destination keeps the entry being written, and the next one stops; a removed
    // one cannot take the entry being written.
    EXPECT_EQ(stoppedAt, size_t(removed ? kSwapAt : kSwapAt + 1));
    ASSERT_EQ(engine_.Messages.size(), 1u);
    EXPECT_EQ(engine_.Messages[0].Kind, removed ? 11 : 13);
    // A caller that goes on anyway gets the same answer, told once a call, naming the
    // destination, and writes nothing either.
    for (size_t i = stoppedAt + 1; i < stoppedAt + 20; ++i) {
        engine_.Messages.clear();
        EXPECT_EQ(engine_.Extract(zip_, items_[i].Index, dest_), 15);
        ASSERT_EQ(engine_.Messages.size(), 1u) << "entry " << i;
        EXPECT_EQ(engine_.Messages[0].Kind, 13);
        EXPECT_EQ(engine_.Messages[0].Text.rfind(dest_ + "\n", 0), 0u) << engine_.Messages[0].Text;
    }
    EXPECT_EQ(Tree(dir_ / "outside"), std::vector<std::string>{"mine.txt"});
    if (GetParam().How == Swap::Directory) {
        EXPECT_TRUE(Tree(dest_).empty());
    }
    if (!removed) {
        // What was written before the stop is in the directory the run had opened.
        size_t files = 0;
        for (const std::string& path : Tree(dir_ / "moved"))
            files += path.size() > 4 && path.compare(path.size() - 4, 4, ".txt") == 0;
        EXPECT_EQ(files, size_t(kSwapAt + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, DestinationSwap,
                         ::testing::Values(SwapCase{"Link", Swap::Link},
                                           SwapCase{"Directory", Swap::Directory},
                                           SwapCase{"RemovedThenLink", Swap::RemovedThenLink}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A new run is a new start: after the end of the one before, the name is looked up again, so a
// destination the user renamed between two runs is made anew, not refused.
TEST(DestinationRuns, ARunAfterTheEndOfTheLastLooksTheNameUpAgain) {
    TempDir dir;
    ASSERT_TRUE(MakeManyFiles(dir / "many.zip"));
    EngineHarness engine;
    std::vector<Item> items;
    ASSERT_EQ(engine.List(dir / "many.zip", items), 0);
    ASSERT_EQ(engine.Extract(dir / "many.zip", items[1].Index, dir / "dest"), 0);
    ASSERT_EQ(engine.EndRun(dir / "many.zip"), 0);
    ASSERT_EQ(rename((dir / "dest").c_str(), (dir / "old").c_str()), 0);
    EXPECT_EQ(engine.Extract(dir / "many.zip", items[2].Index, dir / "dest"), 0);
    EXPECT_EQ(Tree(dir / "dest"), std::vector<std::string>{"f0002.txt"});
    EXPECT_EQ(Tree(dir / "old"), std::vector<std::string>{"f0001.txt"});
    EXPECT_TRUE(engine.OfKind(13).empty());
}

// A destination named through a link of the user's own is the link's target for the whole run.
TEST(DestinationRuns, ADestinationThatIsALinkFromTheStartIsFollowed) {
    TempDir dir;
    ASSERT_TRUE(MakeManyFiles(dir / "many.zip"));
    ASSERT_EQ(mkdir((dir / "real").c_str(), 0700), 0);
    ASSERT_EQ(symlink((dir / "real").c_str(), (dir / "dest").c_str()), 0);
    EngineHarness engine;
    std::vector<Item> items;
    ASSERT_EQ(engine.List(dir / "many.zip", items), 0);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(engine.Extract(dir / "many.zip", items[i].Index, dir / "dest"), 0);
    EXPECT_EQ(Tree(dir / "real"),
              (std::vector<std::string>{"d0", "d0/f0000.txt", "d3", "d3/f0003.txt", "f0001.txt",
                                        "f0002.txt"}));
    // Once the link leads elsewhere, the run stops.
    ASSERT_EQ(mkdir((dir / "elsewhere").c_str(), 0700), 0);
    ASSERT_EQ(unlink((dir / "dest").c_str()), 0);
    ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (dir / "dest").c_str()), 0);
    EXPECT_EQ(engine.Extract(dir / "many.zip", items[4].Index, dir / "dest"), 15);
    EXPECT_EQ(engine.OfKind(13).size(), 1u);
    EXPECT_TRUE(Tree(dir / "elsewhere").empty());
    engine.EndRun(dir / "many.zip");
}

// A directory below the destination swapped between two of its entries: the second entry goes
// where the name leads now, never into the directory that was moved out, and never through a
// link put in its place.
struct SubdirectoryCase {
    const char* Name;
    bool Link; // a link to the moved directory takes its name, else a new directory
};

class SubdirectorySwapBetweenEntries : public ::testing::TestWithParam<SubdirectoryCase> {};

TEST_P(SubdirectorySwapBetweenEntries, TheSecondEntryStaysInside) {
    TempDir dir;
    const std::string zip = dir / "sub.zip", dest = dir / "dest";
    WriteFile(zip + ".py", "import sys, zipfile\n"
                           "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                           "    for n in ('sub/a.txt', 'sub/b.txt', 'c.txt'):\n"
                           "        z.writestr(n, n)\n");
    ASSERT_TRUE(Shell("python3 " + Quote(zip + ".py") + " " + Quote(zip)));
    ASSERT_EQ(mkdir((dir / "outside").c_str(), 0700), 0);
    EngineHarness engine;
    std::vector<Item> items;
    ASSERT_EQ(engine.List(zip, items), 0);
    ASSERT_EQ(engine.Extract(zip, items[0].Index, dest), 0);
    ASSERT_EQ(rename((dest + "/sub").c_str(), (dir / "outside/sub").c_str()), 0);
    if (GetParam().Link) {
        ASSERT_EQ(symlink((dir / "outside/sub").c_str(), (dest + "/sub").c_str()), 0);
    } else {
        ASSERT_EQ(mkdir((dest + "/sub").c_str(), 0700), 0);
    }

    EXPECT_EQ(engine.Extract(zip, items[1].Index, dest), GetParam().Link ? 49 : 0);
    EXPECT_EQ(engine.Extract(zip, items[2].Index, dest), 0) << "the run goes on";
    engine.EndRun(zip);
    EXPECT_EQ(Tree(dir / "outside"), (std::vector<std::string>{"sub", "sub/a.txt"}));
    if (GetParam().Link) {
        ASSERT_EQ(engine.OfKind(12).size(), 1u);
        EXPECT_NE(engine.OfKind(12)[0].Text.find("sub/b.txt"), std::string::npos);
        EXPECT_EQ(Tree(dest), (std::vector<std::string>{"c.txt", "sub"}));
    } else {
        EXPECT_EQ(ReadFile(dest + "/sub/b.txt"), "sub/b.txt");
        EXPECT_EQ(Tree(dest), (std::vector<std::string>{"c.txt", "sub", "sub/b.txt"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, SubdirectorySwapBetweenEntries,
                         ::testing::Values(SubdirectoryCase{"Link", true},
                                           SubdirectoryCase{"Directory", false}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
