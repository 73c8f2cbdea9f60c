// SPDX-License-Identifier: MIT
// A run announced to the engine is decoded ahead by worker threads: the same files, callbacks,
// codes and names in the same order as with one thread, whatever the number of workers.
#include "engine/dunzip/support/EngineHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace dunzip::test;

namespace {

// Unnamed files of this process below root.
int UnnamedFilesBelow(const std::string& root) {
    int n = 0;
    for (const std::string& target : OpenDescriptors()) {
        if (target.rfind(root, 0) == 0 && target.find(" (deleted)") != std::string::npos)
            ++n;
    }
    return n;
}

// What a whole run showed: each entry's code, the messages, the status texts, the files.
struct RunRecord {
    std::vector<uint16_t> Codes;
    std::vector<std::string> Messages;
    std::vector<std::string> Entries; // status texts, each entry's run of them as one
    std::vector<std::string> Tree;
    int ForeignThreadCalls = 0;
    bool NamesInOrder = true;
    double CancelSeconds = 0;   // from the status that asked to cancel to its call's return
    int UnnamedAfterCancel = 0; // unnamed files of the run left when that call returned
};

// Runs an extraction as the meter does: announce, extract each entry in order, end the run.
// workers < 0: the run is not announced (one thread, as before the workers existed).
class WorkAheadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Craft("run", zip_));
        ASSERT_TRUE(Craft("run_damaged", damaged_));
    }
    void TearDown() override {
        unsetenv("QUILLBOX_THREADS");
        ReleaseArchive(zip_);
        ReleaseArchive(damaged_);
    }

    RunRecord Run(const std::string& zip, int workers, const std::string& dest,
                  const ExtractOptions& options = {}, int cancelAt = -1) {
        RunRecord record;
        EngineHarness engine;
        std::vector<Item> items;
        EXPECT_EQ(engine.List(zip, items), 0);
        std::vector<uint32_t> indices;
        for (const Item& item : items)
            indices.push_back(item.Index);
        if (workers >= 0) {
            setenv("QUILLBOX_THREADS", std::to_string(workers).c_str(), 1);
            EXPECT_EQ(engine.PlanRun(zip, indices, dest, options), 0);
        }
        engine.CancelAtStatus = cancelAt;
        // Before each entry's first status, only the files of the entries before it are there.
        size_t current = 0;
        std::chrono::steady_clock::time_point cancelled;
        engine.OnEachStatus = [&](int call) {
            if (call == cancelAt)
                cancelled = std::chrono::steady_clock::now();
            if (engine.StatusPercents.back() != 0 || !record.NamesInOrder)
                return;
            for (const std::string& path : Tree(dest)) {
                bool earlier = std::filesystem::is_directory(dest + "/" + path);
                for (size_t k = 0; k < current && !earlier; ++k)
                    earlier = items[k].StoredName == path;
                if (!earlier && path.find(".part") == std::string::npos)
                    record.NamesInOrder = false;
            }
        };
        for (current = 0; current < items.size(); ++current) {
            const uint16_t rc = engine.Extract(zip, items[current].Index, dest, options);
            record.Codes.push_back(rc);
            if (rc == 40)
                record.UnnamedAfterCancel = UnnamedFilesBelow(dest);
            if (rc == 40)
                record.CancelSeconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - cancelled)
                        .count();
            if (rc != 0 && rc != 49 && rc != 39 && rc != 3)
                break; // the meter ends the run on the others
        }
        EXPECT_EQ(engine.EndRun(zip), 0);
        for (const Message& m : engine.Messages)
            record.Messages.push_back(std::to_string(m.Kind) + ":" + m.Text);
        for (const std::string& text : engine.StatusTexts) {
            if (record.Entries.empty() || record.Entries.back() != text)
                record.Entries.push_back(text);
        }
        record.Tree = Tree(dest);
        record.ForeignThreadCalls = engine.ForeignThreadCalls;
        return record;
    }

    void ExpectSameFiles(const std::string& a, const std::string& b) {
        const auto tree = Tree(a);
        ASSERT_EQ(tree, Tree(b));
        for (const std::string& path : tree) {
            const std::string pa = a + "/" + path, pb = b + "/" + path;
            if (std::filesystem::is_symlink(pa)) {
                EXPECT_EQ(std::filesystem::read_symlink(pa), std::filesystem::read_symlink(pb));
            } else if (std::filesystem::is_regular_file(pa)) {
                EXPECT_EQ(ReadFile(pa), ReadFile(pb)) << path;
                EXPECT_EQ(std::filesystem::status(pa).permissions(),
                          std::filesystem::status(pb).permissions())
                    << path;
                EXPECT_EQ(std::filesystem::last_write_time(pa),
                          std::filesystem::last_write_time(pb))
                    << path;
            }
        }
    }

    static void ExpectSameRun(const RunRecord& one, const RunRecord& many) {
        EXPECT_EQ(many.Codes, one.Codes);
        EXPECT_EQ(many.Messages, one.Messages);
        EXPECT_EQ(many.Entries, one.Entries);
        EXPECT_EQ(many.Tree, one.Tree);
        EXPECT_EQ(many.ForeignThreadCalls, 0);
        EXPECT_TRUE(many.NamesInOrder);
    }

    TempDir dir_;
    std::string zip_ = dir_ / "run.zip";
    std::string damaged_ = dir_ / "damaged.zip";
};

} // namespace

TEST_F(WorkAheadTest, SameFilesCallbacksAndOrderWhateverTheWorkers) {
    const std::vector<std::string> fdsBefore = OpenDescriptors();
    for (const bool lineEnds : {false, true}) {
        ExtractOptions options;
        options.LfToCrLf = lineEnds;
        const std::string tag = lineEnds ? "crlf" : "plain";
        const RunRecord one = Run(zip_, -1, dir_ / ("one-" + tag), options);
        ASSERT_TRUE(one.NamesInOrder);
        for (const int workers : {1, 2, 16}) {
            SCOPED_TRACE(tag + " with workers " + std::to_string(workers));
            const std::string dest = dir_ / (tag + std::to_string(workers));
            const RunRecord many = Run(zip_, workers, dest, options);
            ExpectSameRun(one, many);
            ExpectSameFiles(dir_ / ("one-" + tag), dest);
        }
    }
    // No descriptor, and so no unnamed file, outlives the runs.
    ReleaseArchive(zip_);
    EXPECT_EQ(OpenDescriptors(), fdsBefore);
}

TEST_F(WorkAheadTest, WorkersDecodeAheadOfTheCalls) {
    EngineHarness engine;
    std::vector<Item> items;
    ASSERT_EQ(engine.List(zip_, items), 0);
    std::vector<uint32_t> indices;
    for (const Item& item : items)
        indices.push_back(item.Index);
    const std::string dest = dir_ / "ahead";
    setenv("QUILLBOX_THREADS", "4", 1);
    ASSERT_EQ(engine.PlanRun(zip_, indices, dest), 0);
    ASSERT_EQ(engine.Extract(zip_, indices[0], dest), 0);
    // Unnamed files appear in the destination's file system while no call runs; at most 64.
    int seen = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (seen < 10 && std::chrono::steady_clock::now() < deadline) {
        seen = std::max(seen, UnnamedFilesBelow(dest));
        usleep(1000);
    }
    EXPECT_GE(seen, 10);
    EXPECT_LE(UnnamedFilesBelow(dest), 64);
    EXPECT_EQ(Tree(dest), std::vector<std::string>{"d00"});
    ASSERT_EQ(engine.EndRun(zip_), 0);
    EXPECT_EQ(UnnamedFilesBelow(dest), 0);
}

TEST_F(WorkAheadTest, DamagedAndRefusedEntriesInTheMiddleAsWithOneThread) {
    const RunRecord one = Run(damaged_, -1, dir_ / "one");
    ASSERT_NE(std::find(one.Codes.begin(), one.Codes.end(), 39), one.Codes.end());
    ASSERT_FALSE(one.Messages.empty());
    for (const int workers : {1, 2, 16}) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        const std::string dest = dir_ / ("many" + std::to_string(workers));
        ExpectSameRun(one, Run(damaged_, workers, dest));
        ExpectSameFiles(dir_ / "one", dest);
    }
}

TEST_F(WorkAheadTest, CancelLeavesWhatOneThreadLeavesAndStopsAtOnce) {
    const std::vector<std::string> fdsBefore = OpenDescriptors();
    // Cancelled at the status of entry 120 or so, with large entries being decoded ahead.
    const RunRecord one = Run(zip_, -1, dir_ / "one", {}, 240);
    ASSERT_EQ(one.Codes.back(), 40);
    for (const int workers : {1, 2, 16}) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        const std::string dest = dir_ / ("many" + std::to_string(workers));
        const RunRecord many = Run(zip_, workers, dest, {}, 240);
        ExpectSameRun(one, many);
        EXPECT_LT(many.CancelSeconds, 0.1);
        EXPECT_EQ(many.UnnamedAfterCancel, 0);
        ExpectSameFiles(dir_ / "one", dest);
        EXPECT_EQ(UnnamedFilesBelow(dest), 0);
    }
    ReleaseArchive(zip_);
    EXPECT_EQ(OpenDescriptors(), fdsBefore);
}

TEST_F(WorkAheadTest, AKillLeavesOnlyWholeFilesUnderTheirNames) {
    const std::string whole = dir_ / "whole";
    Run(zip_, -1, whole);
    const std::string dest = dir_ / "killed";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        EngineHarness engine;
        std::vector<Item> items;
        engine.List(zip_, items);
        std::vector<uint32_t> indices;
        for (const Item& item : items)
            indices.push_back(item.Index);
        setenv("QUILLBOX_THREADS", "16", 1);
        engine.PlanRun(zip_, indices, dest);
        // Killed in the middle of the run, while the workers are at the entries after it.
        engine.OnEachStatus = [](int call) {
            if (call == 300)
                raise(SIGKILL);
        };
        for (const Item& item : items)
            engine.Extract(zip_, item.Index, dest);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::vector<std::string> left = Tree(dest);
    EXPECT_GT(left.size(), 10U);
    EXPECT_LT(left.size(), Tree(whole).size());
    for (const std::string& path : left) {
        EXPECT_EQ(path.find(".part"), std::string::npos) << path;
        const std::string ours = dest + "/" + path;
        if (std::filesystem::is_regular_file(ours)) {
            EXPECT_EQ(ReadFile(ours), ReadFile(whole + "/" + path)) << path;
        }
    }
}
