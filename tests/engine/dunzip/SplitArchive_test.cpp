// SPDX-License-Identifier: MIT
// Split archives (name.z01, ..., name.zip): read as one, the boxes that ask for a missing
// segment, and segments cut short or changed.
#include "engine/dunzip/support/EngineHarness.h"

#include "SegmentSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace dunzip::test;

namespace {

constexpr int kOk = 1, kCancel = 2;

// Bytes that do not compress, so that a 64 KiB split puts entries across segments.
std::string Noise(size_t n, uint32_t seed) {
    std::string s(n, '\0');
    for (char& c : s) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 23);
    }
    return s;
}

// Extracts every listed entry into dest; returns the entries' codes by name.
std::vector<std::pair<std::string, uint16_t>> ExtractAll(EngineHarness& engine,
                                                         const std::string& zip,
                                                         const std::vector<Item>& items,
                                                         const std::string& dest) {
    std::vector<std::pair<std::string, uint16_t>> codes;
    for (const Item& item : items)
        codes.emplace_back(item.StoredName, engine.Extract(zip, item.Index, dest));
    return codes;
}

// Extracts zip with 7z into oracle and with the engine into ours; expects the same files.
void ExpectAsSevenZip(const std::string& zip, const std::string& ours, const std::string& oracle) {
    EngineHarness engine;
    std::vector<Item> items;
    ASSERT_EQ(engine.List(zip, items), 0);
    ASSERT_FALSE(items.empty());
    for (const auto& [name, rc] : ExtractAll(engine, zip, items, ours))
        EXPECT_EQ(rc, 0) << name;
    ASSERT_TRUE(Shell("7z x -y " + Quote(zip) + " -o" + Quote(oracle)));
    const auto want = Tree(oracle);
    EXPECT_EQ(Tree(ours), want);
    for (const std::string& path : want) {
        if (!fs::is_directory(oracle + "/" + path)) {
            EXPECT_EQ(ReadFile(ours + "/" + path), ReadFile(oracle + "/" + path)) << path;
        }
    }
    EXPECT_TRUE(engine.OfKind(11).empty());
}

// A split set t.z01 ... t.zip made with Info-ZIP zip from a small tree.
class SplitSet : public ::testing::Test {
protected:
    void Make(const std::string& options) {
        WriteFile(dir_ / "src/a.bin", Noise(150000, 1));
        WriteFile(dir_ / "src/d/b.txt", std::string(40000, 'b') + "end\n");
        WriteFile(dir_ / "src/c.bin", Noise(90000, 2));
        WriteFile(dir_ / "src/small.txt", "small\n");
        ASSERT_TRUE(
            Shell("cd " + Quote(dir_ / "src") + " && zip -q -r " + options + " -s 64k ../t.zip ."));
        ASSERT_TRUE(Exists(dir_ / "t.z03")) << "the set has too few segments to test";
    }
    std::string Original(const std::string& name) { return ReadFile(dir_ / ("src/" + name)); }

    TempDir dir_;
    std::string zip_ = dir_ / "t.zip";
};

class SplitSetMade : public SplitSet, public ::testing::WithParamInterface<const char*> {};

} // namespace

TEST_P(SplitSetMade, ExtractsAsSevenZipDoes) {
    Make(GetParam());
    ExpectAsSevenZip(zip_, dir_ / "ours", dir_ / "oracle");
}

INSTANTIATE_TEST_SUITE_P(Options, SplitSetMade, ::testing::Values("-9", "-0", "-fz"),
                         [](const auto& info) {
                             const std::string o = info.param;
                             return o == "-9" ? "Deflated" : o == "-0" ? "Stored" : "Zip64";
                         });

class CorpusSplitSet : public ::testing::TestWithParam<const char*> {};

TEST_P(CorpusSplitSet, ExtractsAsSevenZipDoes) {
    const std::string data = TestData();
    if (data.empty())
        GTEST_SKIP() << "QUILLBOX_TESTDATA not present";
    TempDir dir;
    ExpectAsSevenZip(data + "/conformance/" + GetParam(), dir / "ours", dir / "oracle");
}

INSTANTIATE_TEST_SUITE_P(Sets, CorpusSplitSet,
                         ::testing::Values("cc-split-zip64.zip", "sc-split-Infozip.zip",
                                           "sc-split-WinZip26.zip"),
                         [](const auto& info) {
                             std::string name = info.param;
                             name = name.substr(0, name.size() - 4);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

namespace {

// A segment taken away before the listing, and how the box that asks for it is answered.
struct MissingCase {
    const char* Name;
    const char* Segment; // the segment taken away
    uint16_t Kind;       // the box that asks for it, with its a and b
    int16_t A, B;
    int Answer;    // kOk puts the segment back first
    uint16_t Code; // what the listing ends with
};

class MissingSegment : public SplitSet, public ::testing::WithParamInterface<MissingCase> {};

} // namespace

TEST_P(MissingSegment, AsksForItAndTriesAgainOnOk) {
    const MissingCase& c = GetParam();
    Make("-9");
    int16_t segments = 1;
    while (Exists(dir_ / ("t.z0" + std::to_string(segments))))
        ++segments;
    const std::string segment = dir_ / c.Segment, away = dir_ / "away";
    ASSERT_EQ(std::rename(segment.c_str(), away.c_str()), 0);
    EngineHarness engine;
    engine.DiskBox = [&](const Message&) {
        if (c.Answer == kOk)
            std::rename(away.c_str(), segment.c_str());
        return c.Answer;
    };
    std::vector<Item> items;
    EXPECT_EQ(engine.List(zip_, items), c.Code);
    const auto boxes = engine.OfKind(c.Kind);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].A, c.A);
    EXPECT_EQ(boxes[0].B, c.B == 0 ? 0 : segments);
    EXPECT_EQ(engine.Messages.size(), c.Code == 0 ? 1u : 2u); // the box, then the code if any
    if (c.Code != 0)
        return;
    ASSERT_EQ(items.size(), 5u); // four files and the directory d/
    for (const auto& [name, rc] : ExtractAll(engine, zip_, items, dir_ / "out"))
        EXPECT_EQ(rc, 0) << name;
    EXPECT_EQ(ReadFile(dir_ / "out/a.bin"), Original("a.bin"));
    EXPECT_EQ(ReadFile(dir_ / "out/c.bin"), Original("c.bin"));
}

// b = -2 stands for the count of segments.
INSTANTIATE_TEST_SUITE_P(
    Boxes, MissingSegment,
    ::testing::Values(MissingCase{"FirstOk", "t.z01", 0, -1, 0, kOk, 0},
                      MissingCase{"FirstCancel", "t.z01", 0, -1, 0, kCancel, 40},
                      MissingCase{"LaterOk", "t.z02", 1, 2, -2, kOk, 0},
                      MissingCase{"LaterCancel", "t.z03", 1, 3, -2, kCancel, 40}),
    [](const auto& info) { return std::string(info.param.Name); });

// Enough entries that the directory itself starts in one segment and ends in another.
TEST_F(SplitSet, DirectoryAcrossSegmentsIsReadWhole) {
    for (int i = 0; i < 1500; ++i)
        WriteFile(dir_ / ("many/a-rather-long-directory-name/entry-" + std::to_string(i)),
                  std::to_string(i));
    ASSERT_TRUE(Shell("cd " + Quote(dir_ / "many") + " && zip -q -r -s 64k ../m.zip ."));
    ASSERT_TRUE(Exists(dir_ / "m.z02"));
    ExpectAsSevenZip(dir_ / "m.zip", dir_ / "ours", dir_ / "oracle");
}

TEST_F(SplitSet, WithNobodyToAskTheSetCannotBeCompleted) {
    Make("-9");
    fs::remove(dir_ / "t.z02");
    EngineHarness engine;
    engine.NoMessageProc = true;
    uint32_t count = 7;
    EXPECT_EQ(engine.Count(zip_, count), 21);
    EXPECT_EQ(count, 0u);
}

TEST_F(SplitSet, OkThatBringsNoSegmentEndsAfterAFewBoxes) {
    Make("-9");
    fs::remove(dir_ / "t.z01");
    EngineHarness engine;
    uint32_t count = 7;
    EXPECT_EQ(engine.Count(zip_, count), 21);
    EXPECT_EQ(engine.OfKind(0).size(), size_t(dunzip::SegmentSet::kMaxAsks));
    ASSERT_EQ(engine.OfKind(11).size(), 1u);
    EXPECT_EQ(engine.OfKind(11)[0].A, 21);
}

TEST_F(SplitSet, FirstSegmentWithoutTheSplitSignatureIsTheWrongDisk) {
    Make("-9");
    std::string first = ReadFile(dir_ / "t.z01");
    first[3] = 'X';
    WriteFile(dir_ / "t.z01", first);
    EngineHarness engine;
    engine.DiskBox = [](const Message& m) { return m.Kind == 0 ? kCancel : kOk; };
    uint32_t count = 7;
    EXPECT_EQ(engine.Count(zip_, count), 40);
    ASSERT_GE(engine.Messages.size(), 2u);
    EXPECT_EQ(engine.Messages[0].Kind, 10);
    EXPECT_EQ(engine.Messages[1].Kind, 0);
    EXPECT_EQ(engine.Messages[1].A, -1);
}

TEST_F(SplitSet, SegmentTakenAwayAfterTheListingIsAskedForAgain) {
    Make("-9");
    EngineHarness engine;
    std::vector<Item> items;
    ASSERT_EQ(engine.List(zip_, items), 0);
    const std::string segment = dir_ / "t.z02", away = dir_ / "away";
    ASSERT_EQ(std::rename(segment.c_str(), away.c_str()), 0);
    usleep(300 * 1000); // past the time the engine trusts an open archive without a look
    engine.DiskBox = [](const Message&) { return kCancel; };
    EXPECT_EQ(engine.Extract(zip_, items[0].Index, dir_ / "out"), 40);
    ASSERT_EQ(engine.OfKind(1).size(), 1u);
    EXPECT_EQ(engine.OfKind(1)[0].A, 2);
    EXPECT_TRUE(Tree(dir_ / "out").empty());
}

namespace {

struct CutCase {
    const char* Name;
    const char* Segment;
    size_t Keep; // bytes of the segment kept
};

class CutSegment : public SplitSet, public ::testing::WithParamInterface<CutCase> {};

} // namespace

// Stored, so that each entry's bytes stay where it was written: an entry the cut reaches fails
// as damaged (so do those whose stated extents the shortened segment makes overlap), the others
// extract whole.
TEST_P(CutSegment, FailsOnlyAsDamageAndKeepsTheRestReachable) {
    Make("-0");
    const std::string segment = dir_ / GetParam().Segment;
    const std::string data = ReadFile(segment);
    ASSERT_LT(GetParam().Keep, data.size());
    WriteFile(segment, data.substr(0, GetParam().Keep));
    EngineHarness engine;
    std::vector<Item> items;
    ASSERT_EQ(engine.List(zip_, items), 0);
    const std::set<uint16_t> damage = {2, 3, 39};
    int failed = 0, whole = 0;
    for (const auto& [name, rc] : ExtractAll(engine, zip_, items, dir_ / "out")) {
        if (rc == 0) {
            ++whole;
            if (!name.empty() && name.back() != '/') {
                EXPECT_EQ(ReadFile(dir_ / ("out/" + name)), Original(name)) << name;
            }
        } else {
            ++failed;
            EXPECT_EQ(damage.count(rc), 1u) << name << " ended in " << rc;
        }
    }
    EXPECT_GE(failed, 1);
    EXPECT_GE(whole, 1);
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutSegment,
                         ::testing::Values(CutCase{"FirstByAFewBytes", "t.z01", 65000},
                                           CutCase{"FirstToAQuarter", "t.z01", 16000},
                                           CutCase{"LaterToAQuarter", "t.z04", 16000}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SplitSet, LastSegmentCutShortCannotBeListed) {
    Make("-9");
    const std::string data = ReadFile(zip_);
    WriteFile(zip_, data.substr(0, data.size() / 2));
    EngineHarness engine;
    uint32_t count = 7;
    const uint16_t rc = engine.Count(zip_, count);
    EXPECT_TRUE(rc == 2 || rc == 3) << rc;
    EXPECT_EQ(count, 0u);
}

TEST(SplitCorpus, SetWithoutItsFirstSegmentAsksForIt) {
    const std::string data = TestData();
    if (data.empty())
        GTEST_SKIP() << "QUILLBOX_TESTDATA not present";
    const std::string zip = data + "/hostile/lz-multidisk.zip";
    EngineHarness asked;
    asked.DiskBox = [](const Message&) { return kCancel; };
    uint32_t count = 7;
    EXPECT_EQ(asked.Count(zip, count), 40);
    ASSERT_EQ(asked.OfKind(0).size(), 1u);
    EXPECT_EQ(asked.OfKind(0)[0].A, -1);
    EngineHarness silent;
    silent.NoMessageProc = true;
    EXPECT_EQ(silent.Count(zip, count), 21);
}

namespace {

// Hand-made sets of four stored entries, a.txt to d.txt, each 200 times its capital letter.
struct CraftedCase {
    const char* Kind;
    const char* Damaged; // the one entry that fails, or ""
};

class CraftedSet : public ::testing::TestWithParam<CraftedCase> {};

} // namespace

// splitzip64: every offset and disk number in ZIP64 fields. splitcut: an entry whose offset lies
// past the end of its shortened segment is not read from the bytes of the next one, where
// another entry's header would be taken for its own; it fails alone, as 7z reports.
TEST_P(CraftedSet, ExtractsEveryEntryButTheDamagedOne) {
    TempDir dir;
    const std::string zip = dir / "x.zip";
    ASSERT_TRUE(Craft(GetParam().Kind, zip));
    EngineHarness engine;
    std::vector<Item> items;
    ASSERT_EQ(engine.List(zip, items), 0);
    ASSERT_EQ(items.size(), 4u);
    for (const auto& [name, rc] : ExtractAll(engine, zip, items, dir / "out")) {
        if (name == GetParam().Damaged) {
            EXPECT_TRUE(rc == 2 || rc == 3) << rc;
            EXPECT_FALSE(Exists(dir / ("out/" + name)));
        } else {
            EXPECT_EQ(rc, 0) << name;
            EXPECT_EQ(ReadFile(dir / ("out/" + name)), std::string(200, name[0] - 'a' + 'A'));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, CraftedSet,
                         ::testing::Values(CraftedCase{"splitzip64", ""},
                                           CraftedCase{"splitcut", "c.txt"}),
                         [](const auto& info) { return std::string(info.param.Kind); });
