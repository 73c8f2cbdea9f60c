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

// Extracts zip with 7z into oracle and with the engine into ours; expects the same files. The
// engine may be given another name of the same set (ourZip).
void ExpectAsSevenZip(const std::string& zip, const std::string& ours, const std::string& oracle,
                      const std::string& ourZip = {}) {
    EngineHarness engine;
    std::vector<Item> items;
    const std::string named = ourZip.empty() ? zip : ourZip;
    ASSERT_EQ(engine.List(named, items), 0);
    ASSERT_FALSE(items.empty());
    for (const auto& [name, rc] : ExtractAll(engine, named, items, ours))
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

// How a set is made, and by which of its names the engine is given it.
struct MadeCase {
    const char* Name;
    const char* Options;
    bool UpperCase; // copied to SET.Z01, ..., SET.ZIP
    bool ByFirst;   // named by its first segment
};

void PrintTo(const MadeCase& c, std::ostream* os) {
    *os << c.Name;
}

class SplitSetMade : public SplitSet, public ::testing::WithParamInterface<MadeCase> {};

} // namespace

TEST_P(SplitSetMade, ExtractsAsSevenZipDoes) {
    const MadeCase& c = GetParam();
    Make(c.Options);
    std::string named = c.ByFirst ? dir_ / "t.z01" : zip_;
    if (c.UpperCase) {
        // Only the copies carry these names: a lower-case name made from them finds nothing.
        fs::create_directory(dir_ / "upper");
        for (const auto& file : fs::directory_iterator(dir_.Path())) {
            std::string ext = file.path().extension().string();
            if (file.path().stem() != "t" || ext.size() != 4)
                continue;
            std::transform(ext.begin(), ext.end(), ext.begin(), ::toupper);
            fs::copy_file(file.path(), dir_ / ("upper/SET" + ext));
        }
        named = dir_ / (c.ByFirst ? "upper/SET.Z01" : "upper/SET.ZIP");
    }
    ExpectAsSevenZip(zip_, dir_ / "ours", dir_ / "oracle", named);
}

INSTANTIATE_TEST_SUITE_P(Sets, SplitSetMade,
                         ::testing::Values(MadeCase{"Deflated", "-9", false, false},
                                           MadeCase{"Stored", "-0", false, false},
                                           MadeCase{"Zip64", "-fz", false, false},
                                           MadeCase{"UpperCase", "-9", true, false},
                                           MadeCase{"ByFirstSegment", "-9", false, true},
                                           MadeCase{"UpperCaseByFirstSegment", "-9", true, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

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

namespace {

// What happens to the second segment between the listing and an extraction, and how the box
// that asks for it is answered.
enum class Change { TakenAway, Grown, Shrunk, Touched };

struct ChangeCase {
    const char* Name;
    Change What;
    int Answer;    // kOk puts the segment back as it was first
    uint16_t Code; // what extracting each entry ends with
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.Name;
}

class ChangedAfterListing : public SplitSet, public ::testing::WithParamInterface<ChangeCase> {};

} // namespace

TEST_P(ChangedAfterListing, IsAskedForAgainNotReadAsItIs) {
    const ChangeCase& c = GetParam();
    Make("-0");
    EngineHarness engine;
    std::vector<Item> items;
    ASSERT_EQ(engine.List(zip_, items), 0);
    const std::string segment = dir_ / "t.z02", kept = dir_ / "kept";
    const std::string original = ReadFile(segment);
    fs::copy_file(segment, kept);
    switch (c.What) {
    case Change::TakenAway:
        fs::remove(segment);
        break;
    case Change::Grown:
        WriteFile(segment, original + "more");
        break;
    case Change::Shrunk:
        WriteFile(segment, original.substr(0, original.size() - 4));
        break;
    case Change::Touched:
        WriteFile(segment, original);
        break;
    }
    usleep(300 * 1000); // past the time the engine trusts an open archive without a look
    engine.DiskBox = [&](const Message&) {
        if (c.Answer == kOk)
            fs::copy_file(kept, segment, fs::copy_options::overwrite_existing);
        return c.Answer;
    };
    engine.Messages.clear();
    for (const auto& [name, rc] : ExtractAll(engine, zip_, items, dir_ / "out"))
        EXPECT_EQ(rc, c.Code) << name;
    // Asked for once when it comes back, else again at every entry; never when it is as it was.
    const size_t asked = c.What == Change::Touched ? 0 : c.Answer == kOk ? 1 : items.size();
    const auto boxes = engine.OfKind(1);
    ASSERT_EQ(boxes.size(), asked);
    for (const Message& box : boxes)
        EXPECT_EQ(box.A, 2);
    if (c.Code != 0) {
        EXPECT_EQ(Tree(dir_ / "out"), std::vector<std::string>{});
        return;
    }
    EXPECT_EQ(ReadFile(dir_ / "out/a.bin"), Original("a.bin"));
    EXPECT_EQ(ReadFile(dir_ / "out/c.bin"), Original("c.bin"));
}

// A segment of the same size is taken as it is: its data's CRC tells whether it is the one.
INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedAfterListing,
    ::testing::Values(ChangeCase{"TakenAwayCancel", Change::TakenAway, kCancel, 40},
                      ChangeCase{"TakenAwayBroughtBack", Change::TakenAway, kOk, 0},
                      ChangeCase{"GrownCancel", Change::Grown, kCancel, 40},
                      ChangeCase{"GrownPutBack", Change::Grown, kOk, 0},
                      ChangeCase{"ShrunkCancel", Change::Shrunk, kCancel, 40},
                      ChangeCase{"TouchedNotAsked", Change::Touched, kCancel, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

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
