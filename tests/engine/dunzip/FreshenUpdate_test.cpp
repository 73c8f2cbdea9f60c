// SPDX-License-Identifier: MIT
// Freshen and Update: which existing files count as older than the entry (the DOS time's
// two-second step allowed for), and the overwrite question they still ask with Overwrite off.
#include "engine/dunzip/support/EngineHarness.h"
#include "engine/dunzip/support/ZipEntries.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

using namespace dunzip::test;

namespace {

constexpr time_t kUtcTime = 1273053600;

time_t DosTime() {
    struct tm t {};
    t.tm_year = 2010 - 1900;
    t.tm_mon = 4;
    t.tm_mday = 5;
    t.tm_hour = 10;
    t.tm_isdst = -1;
    return mktime(&t);
}

// dos.txt has only its DOS time (2010-05-05 10:00:00 local); utc.txt has kUtcTime in an
// extended-timestamp field and a DOS time years away from it.
class FreshenUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string utc = LittleEndian(0x5455, 2) + LittleEndian(5, 2) + '\x01' +
                                LittleEndian(static_cast<uint64_t>(kUtcTime), 4);
        ASSERT_TRUE(MakeZip(zip_, {{"dos.txt", "new", 0, 8, "", "2010-05-05-10-00-00"},
                                   {"utc.txt", "new", 0, 8, utc, "2030-01-01-00-00-00"}}));
    }
    // Puts an old file of the entry's name in out/, its time set to when.
    void PlaceFile(const std::string& name, time_t when) {
        const std::string path = dir_ / ("out/" + name);
        WriteFile(path, "old");
        const struct timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    TempDir dir_;
    std::string zip_ = dir_ / "z/t.zip";
    EngineHarness engine_;
};

struct AgeCase {
    const char* Name;
    uint32_t Index; // 0 dos.txt, 1 utc.txt
    bool Freshen;
    int Offset; // the file's time against the entry's, in seconds
    bool Replaced;
};

class FileAge : public FreshenUpdateTest, public ::testing::WithParamInterface<AgeCase> {};

} // namespace

TEST_P(FileAge, OnlyAnOlderFileIsReplaced) {
    const AgeCase& c = GetParam();
    const std::string name = c.Index == 0 ? "dos.txt" : "utc.txt";
    PlaceFile(name, (c.Index == 0 ? DosTime() : kUtcTime) + c.Offset);
    ExtractOptions options;
    options.Freshen = c.Freshen;
    options.Update = !c.Freshen;
    EXPECT_EQ(engine_.Extract(zip_, c.Index, dir_ / "out", options), c.Replaced ? 0 : 49);
    EXPECT_EQ(ReadFile(dir_ / ("out/" + name)), c.Replaced ? "new" : "old");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileAge,
    ::testing::Values(
        // The DOS time's step: a file up to a second older may be the one archived.
        AgeCase{"FreshenDosOneSecondOlder", 0, true, -1, false},
        AgeCase{"FreshenDosTwoSecondsOlder", 0, true, -2, true},
        AgeCase{"FreshenDosSameTime", 0, true, 0, false},
        AgeCase{"FreshenDosNewer", 0, true, 1, false},
        AgeCase{"UpdateDosOneSecondOlder", 0, false, -1, false},
        AgeCase{"UpdateDosTwoSecondsOlder", 0, false, -2, true},
        // A UTC time is exact to the second.
        AgeCase{"FreshenUtcOneSecondOlder", 1, true, -1, true},
        AgeCase{"FreshenUtcSameTime", 1, true, 0, false},
        AgeCase{"UpdateUtcOneSecondOlder", 1, false, -1, true},
        AgeCase{"UpdateUtcSameTime", 1, false, 0, false}),
    [](const auto& info) { return std::string(info.param.Name); });

namespace {

struct QuestionCase {
    const char* Name;
    bool Freshen;
    int Answer;
    uint16_t Code;
    bool Replaced;
};

class OverwriteOff : public FreshenUpdateTest,
                     public ::testing::WithParamInterface<QuestionCase> {};

} // namespace

// With Overwrite off, an older file is replaced only when the question is answered Yes.
TEST_P(OverwriteOff, AsksBeforeReplacingAnOlderFile) {
    const QuestionCase& c = GetParam();
    PlaceFile("dos.txt", DosTime() - 3600);
    ExtractOptions options;
    options.Overwrite = false;
    options.Freshen = c.Freshen;
    options.Update = !c.Freshen;
    engine_.Answers.push_back(c.Answer);
    EXPECT_EQ(engine_.Extract(zip_, 0, dir_ / "out", options), c.Code);
    const auto questions = engine_.OfKind(8);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].Text.find(dir_ / "out/dos.txt"), std::string::npos);
    EXPECT_EQ(ReadFile(dir_ / "out/dos.txt"), c.Replaced ? "new" : "old");
}

INSTANTIATE_TEST_SUITE_P(Answers, OverwriteOff,
                         ::testing::Values(QuestionCase{"FreshenYes", true, 6, 0, true},
                                           QuestionCase{"FreshenNo", true, 7, 49, false},
                                           QuestionCase{"FreshenCancel", true, 2, 40, false},
                                           QuestionCase{"UpdateYes", false, 6, 0, true},
                                           QuestionCase{"UpdateNo", false, 7, 49, false},
                                           QuestionCase{"UpdateCancel", false, 2, 40, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Nothing to replace, nothing to ask: a newer file is kept and a missing one written.
TEST_F(FreshenUpdateTest, WithOverwriteOffNoQuestionWhereNothingIsReplaced) {
    PlaceFile("dos.txt", DosTime() + 3600);
    ExtractOptions options;
    options.Overwrite = false;
    options.Update = true;
    EXPECT_EQ(engine_.Extract(zip_, 0, dir_ / "out", options), 49);
    EXPECT_EQ(engine_.Extract(zip_, 1, dir_ / "out", options), 0);
    EXPECT_TRUE(engine_.OfKind(8).empty());
    EXPECT_EQ(ReadFile(dir_ / "out/dos.txt"), "old");
    EXPECT_EQ(ReadFile(dir_ / "out/utc.txt"), "new");
}
