// SPDX-License-Identifier: MIT
// Extraction: contents as the oracle extracts them, the flags, the overwrite question, times,
// permissions, cancel and failures that must leave nothing half-written.
#include "engine/dunzip/support/EngineHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sys/stat.h>

using namespace dunzip::test;

namespace {

// A small tree zipped with Info-ZIP zip: text, binary, a subdirectory.
class ExtractionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string binary;
        for (int i = 0; i < 300000; ++i)
            binary += static_cast<char>((i * 7919) ^ (i >> 5));
        WriteFile(dir_ / "src/readme.txt", "line one\nline two\r\nline three\n");
        WriteFile(dir_ / "src/docs/data.bin", binary);
        WriteFile(dir_ / "src/docs/deep/empty.txt", "");
        ASSERT_TRUE(Shell("cd " + Quote(dir_ / "src") + " && zip -q -r ../t.zip ."));
        ASSERT_EQ(engine_.List(zip_, items_), 0);
    }
    uint32_t IndexOf(const std::string& name) const {
        for (const Item& item : items_) {
            if (item.StoredName == name)
                return item.Index;
        }
        ADD_FAILURE() << "no entry " << name;
        return 0;
    }
    uint16_t ExtractAll(const std::string& dest, const ExtractOptions& options = {}) {
        for (const Item& item : items_) {
            const uint16_t rc = engine_.Extract(zip_, item.Index, dest, options);
            if (rc != 0 && rc != 49)
                return rc;
        }
        return 0;
    }

    TempDir dir_;
    std::string zip_ = dir_ / "t.zip";
    EngineHarness engine_;
    std::vector<Item> items_;
};

} // namespace

TEST_F(ExtractionTest, FilesMatchWhatUnzipExtracts) {
    ASSERT_EQ(ExtractAll(dir_ / "ours"), 0);
    ASSERT_TRUE(Shell("unzip -q " + Quote(zip_) + " -d " + Quote(dir_ / "oracle")));
    const auto ours = Tree(dir_ / "ours"), oracle = Tree(dir_ / "oracle");
    EXPECT_EQ(ours, oracle);
    for (const std::string& path : oracle)
        EXPECT_EQ(ReadFile(dir_ / ("ours/" + path)), ReadFile(dir_ / ("oracle/" + path))) << path;
    EXPECT_TRUE(engine_.OfKind(11).empty());
}

TEST_F(ExtractionTest, WithoutDirectoriesFilesLandInTheDestination) {
    ExtractOptions options;
    options.NoDirs = true;
    EXPECT_EQ(engine_.Extract(zip_, IndexOf("docs/"), dir_ / "flat", options), 49);
    EXPECT_EQ(engine_.Extract(zip_, IndexOf("docs/data.bin"), dir_ / "flat", options), 0);
    EXPECT_EQ(Tree(dir_ / "flat"), std::vector<std::string>{"data.bin"});
}

TEST_F(ExtractionTest, ProgressNamesTheEntryAndEndsAt100) {
    ASSERT_EQ(engine_.Extract(zip_, IndexOf("docs/data.bin"), dir_ / "out"), 0);
    ASSERT_GE(engine_.StatusTexts.size(), 2u);
    EXPECT_EQ(engine_.StatusTexts.front(), "docs/data.bin");
    EXPECT_EQ(engine_.StatusPercents.front(), 0);
    EXPECT_EQ(engine_.StatusPercents.back(), 100);
    EXPECT_LE(engine_.StatusTexts.size(), 10u); // throttled
}

TEST_F(ExtractionTest, RestoresTimeAndTranslatesLineEnds) {
    ExtractOptions options;
    options.LfToCrLf = true;
    ASSERT_EQ(engine_.Extract(zip_, IndexOf("readme.txt"), dir_ / "out", options), 0);
    EXPECT_EQ(ReadFile(dir_ / "out/readme.txt"), "line one\r\nline two\r\nline three\r\n");
    struct stat ours {
    }, source{};
    ASSERT_EQ(stat((dir_ / "out/readme.txt").c_str(), &ours), 0);
    ASSERT_EQ(stat((dir_ / "src/readme.txt").c_str(), &source), 0);
    // DOS times have a two-second grain.
    EXPECT_LE(std::llabs(static_cast<long long>(ours.st_mtime - source.st_mtime)), 2);
}

struct QuestionCase {
    int Answer;
    uint16_t Code;
    bool Replaced;
};

class OverwriteQuestion : public ExtractionTest,
                          public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(OverwriteQuestion, AnswerDecides) {
    WriteFile(dir_ / "out/readme.txt", "old");
    ExtractOptions options;
    options.Overwrite = false;
    engine_.Answers.push_back(GetParam().Answer);
    EXPECT_EQ(engine_.Extract(zip_, IndexOf("readme.txt"), dir_ / "out", options), GetParam().Code);
    const auto questions = engine_.OfKind(8);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].Text.find(dir_ / "out/readme.txt"), std::string::npos);
    EXPECT_EQ(ReadFile(dir_ / "out/readme.txt") != "old", GetParam().Replaced);
    EXPECT_EQ(Tree(dir_ / "out"), std::vector<std::string>{"readme.txt"});
}

INSTANTIATE_TEST_SUITE_P(Answers, OverwriteQuestion,
                         ::testing::Values(QuestionCase{6, 0, true}, QuestionCase{7, 49, false},
                                           QuestionCase{2, 40, false}));

TEST_F(ExtractionTest, OverwriteOnReplacesWithoutAsking) {
    WriteFile(dir_ / "out/readme.txt", "old");
    EXPECT_EQ(engine_.Extract(zip_, IndexOf("readme.txt"), dir_ / "out"), 0);
    EXPECT_TRUE(engine_.OfKind(8).empty());
    EXPECT_EQ(ReadFile(dir_ / "out/readme.txt"), ReadFile(dir_ / "src/readme.txt"));
}

struct FreshenCase {
    const char* Name;
    bool Freshen, Update;
    int FileAge; // 0 missing, -1 older than the entry, +1 newer
    uint16_t Code;
    bool Written;
};

class FreshenUpdate : public ExtractionTest, public ::testing::WithParamInterface<FreshenCase> {};

TEST_P(FreshenUpdate, ComparesTheEntryDateWithTheFile) {
    const FreshenCase& c = GetParam();
    const std::string target = dir_ / "out/readme.txt";
    if (c.FileAge != 0) {
        WriteFile(target, "old");
        const std::string when = c.FileAge < 0 ? "2001-01-01" : "2099-01-01";
        ASSERT_TRUE(Shell("touch -d " + when + " " + Quote(target)));
    }
    ExtractOptions options;
    options.Freshen = c.Freshen;
    options.Update = c.Update;
    EXPECT_EQ(engine_.Extract(zip_, IndexOf("readme.txt"), dir_ / "out", options), c.Code);
    EXPECT_EQ(Exists(target) && ReadFile(target) != "old", c.Written);
}

INSTANTIATE_TEST_SUITE_P(Cases, FreshenUpdate,
                         ::testing::Values(FreshenCase{"FreshenMissing", true, false, 0, 49, false},
                                           FreshenCase{"FreshenOlder", true, false, -1, 0, true},
                                           FreshenCase{"FreshenNewer", true, false, 1, 49, false},
                                           FreshenCase{"UpdateMissing", false, true, 0, 0, true},
                                           FreshenCase{"UpdateOlder", false, true, -1, 0, true},
                                           FreshenCase{"UpdateNewer", false, true, 1, 49, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ExtractionPermissions, KeepOnlyTheRwxBits) {
    TempDir dir;
    ASSERT_TRUE(Craft("attrs", dir / "a.zip"));
    EngineHarness engine;
    std::vector<Item> items;
    ASSERT_EQ(engine.List(dir / "a.zip", items), 0);
    for (const Item& item : items)
        engine.Extract(dir / "a.zip", item.Index, dir / "out");
    struct stat st {};
    ASSERT_EQ(stat((dir / "out/setuid.sh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    ASSERT_EQ(stat((dir / "out/unix-ro.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(engine.Extract(dir / "a.zip", 4, dir / "out"), 46); // the volume label
}

TEST(ExtractionCancel, InTheMiddleOfALargeEntryLeavesNoFile) {
    TempDir dir;
    std::string big;
    for (int i = 0; i < 40 * 1024 * 1024; ++i)
        big += static_cast<char>('a' + (i * 31 + i / 4096) % 26);
    WriteFile(dir / "big.txt", big);
    ASSERT_TRUE(Shell("cd " + Quote(dir.Path()) + " && zip -q -1 big.zip big.txt"));
    WriteFile(dir / "out/big.txt", "keep me");
    EngineHarness engine;
    engine.CancelAtStatus = 1; // the first call after the start
    // Status calls are throttled by time: a slow answer makes the next one due at once.
    engine.StatusDelayMs = 150;
    const uint16_t rc = engine.Extract(dir / "big.zip", 0, dir / "out");
    EXPECT_EQ(rc, 40);
    EXPECT_EQ(engine.StatusCalls, 2);
    EXPECT_EQ(ReadFile(dir / "out/big.txt"), "keep me");
    EXPECT_EQ(Tree(dir / "out"), std::vector<std::string>{"big.txt"});
    const auto shown = engine.OfKind(11);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().A, 40);
}

struct BadCrcCase {
    const char* Name;
    const char* Command; // makes z.zip holding data.txt
};

class BadCrc : public ::testing::TestWithParam<BadCrcCase> {};

// The CRC is checked whatever the decoder: deflate (ISA-L) as LZMA (liblzma).
TEST_P(BadCrc, KeepsTheExistingFileAndLeavesNothingElse) {
    TempDir dir;
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "checked line " + std::to_string(i) + "\n";
    WriteFile(dir / "data.txt", text);
    ASSERT_TRUE(Shell("cd " + Quote(dir.Path()) + " && " + GetParam().Command));
    std::string zip = ReadFile(dir / "z.zip");
    // The CRC sits 14 bytes into the local header and 16 into the central one.
    const size_t local = zip.find("PK\x03\x04"), central = zip.rfind("PK\x01\x02");
    ASSERT_NE(local, std::string::npos);
    ASSERT_NE(central, std::string::npos);
    zip[local + 14] = static_cast<char>(zip[local + 14] ^ 0x5A);
    zip[central + 16] = static_cast<char>(zip[central + 16] ^ 0x5A);
    WriteFile(dir / "bad.zip", zip);
    WriteFile(dir / "out/data.txt", "precious");
    EngineHarness engine;
    EXPECT_EQ(engine.Extract(dir / "bad.zip", 0, dir / "out"), 39);
    EXPECT_EQ(ReadFile(dir / "out/data.txt"), "precious");
    EXPECT_EQ(Tree(dir / "out"), std::vector<std::string>{"data.txt"});
}

INSTANTIATE_TEST_SUITE_P(Paths, BadCrc,
                         ::testing::Values(BadCrcCase{"Deflate", "zip -q z.zip data.txt"},
                                           BadCrcCase{"Lzma",
                                                      "7z a -tzip -mm=LZMA z.zip data.txt"}),
                         [](const auto& info) { return std::string(info.param.Name); });

namespace {

struct LimitedRun {
    std::string Zip, Dest;
    bool CrLf = false;
};

int ExtractUnderLimit(void* context) {
    auto* run = static_cast<LimitedRun*>(context);
    EngineHarness engine;
    // The messages there were when the entry was first named to the status callback.
    size_t before = SIZE_MAX;
    engine.OnEachStatus = [&](int call) {
        if (call == 0 && engine.StatusTexts.back() == "lines.txt")
            before = engine.Messages.size();
    };
    ExtractOptions options;
    options.LfToCrLf = run->CrLf;
    const uint16_t rc = engine.Extract(run->Zip, 0, run->Dest, options);
    // A refusal for want of room is one error that names the entry and the bytes it needs,
    // with the entry named to the meter before it: told as 150.
    const auto& shown = engine.Messages;
    const bool told = before == 0 && shown.size() == 1 && shown[0].Kind == 13 &&
                      shown[0].Text.rfind("lines.txt\nneeds 614400 bytes", 0) == 0;
    return rc == 50 && told ? 150 : rc;
}

} // namespace

TEST(ExtractionFailure, WriteFailureUnderAFileSizeLimitKeepsTheExistingFile) {
    TempDir dir;
    // 600 KB of line ends: within a 1 MB limit as stored, twice that once translated.
    WriteFile(dir / "lines.txt", std::string(600 * 1024, '\n'));
    ASSERT_TRUE(Shell("cd " + Quote(dir.Path()) + " && zip -q l.zip lines.txt"));
    WriteFile(dir / "out/lines.txt", "precious");
    LimitedRun run{dir / "l.zip", dir / "out", true};
    EXPECT_EQ(RunLimited(1024 * 1024, &ExtractUnderLimit, &run), 50);
    EXPECT_EQ(ReadFile(dir / "out/lines.txt"), "precious");
    EXPECT_EQ(Tree(dir / "out"), std::vector<std::string>{"lines.txt"});
    // Known to be too large before writing: refused as not fitting.
    run.CrLf = false;
    EXPECT_EQ(RunLimited(64 * 1024, &ExtractUnderLimit, &run), 150);
    EXPECT_EQ(Tree(dir / "out"), std::vector<std::string>{"lines.txt"});
}

TEST(ExtractionFailure, IndexOutOfBounds) {
    TempDir dir;
    ASSERT_TRUE(Craft("attrs", dir / "a.zip"));
    EngineHarness engine;
    EXPECT_EQ(engine.Extract(dir / "a.zip", 7, dir / "out"), 25);
    EXPECT_FALSE(Exists(dir / "out"));
}

TEST(ExtractionFailure, CorpusDamagedDataEndsInAClearCodeAndLeavesNothing) {
    const std::string data = TestData();
    if (data.empty())
        GTEST_SKIP() << "QUILLBOX_TESTDATA not present";
    struct Case {
        const char* Zip;
        uint32_t Index;
        uint16_t Code;
    };
    for (const Case& c :
         {Case{"lz-broken.zip", 0, 0}, Case{"lz-broken.zip", 1, 39}, Case{"lz-broken.zip", 2, 0},
          Case{"lz-broken.zip", 3, 39}, Case{"lz-broken.zip", 4, 3},
          Case{"dn-badzipfiles_invalidDeflate.zip", 0, 3}, Case{"lz-testbzip2broken.zip", 0, 3},
          Case{"la-size_exceeds_declared_stored.zip", 0, 3}}) {
        TempDir dir;
        EngineHarness engine;
        EXPECT_EQ(engine.Extract(data + "/hostile/" + c.Zip, c.Index, dir.Path()), c.Code)
            << c.Zip << " entry " << c.Index;
        EXPECT_EQ(Tree(dir.Path()).size(), c.Code == 0 ? 1u : 0u) << c.Zip << " " << c.Index;
    }
}
