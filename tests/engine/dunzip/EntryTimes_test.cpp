// SPDX-License-Identifier: MIT
// The times extracted files and directories get: an extended-timestamp or NTFS extra field's UTC
// time when there is one, else the DOS time as local time; directories once their contents are
// in, also those made only as the parents of an entry.
#include "engine/dunzip/support/EngineHarness.h"
#include "engine/dunzip/support/ZipEntries.h"

#include <gtest/gtest.h>

#include <ctime>
#include <sys/stat.h>

using namespace dunzip::test;

namespace {

constexpr uint64_t kTicksPerSecond = 10000000;
constexpr uint64_t kSecondsFrom1601To1970 = 11644473600;

// The local time of a DOS date and time, as the engine reads it.
time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return mktime(&t);
}

// An extended-timestamp field: the flags byte, then the 32-bit times it announces.
std::string Extended(uint8_t flags, std::initializer_list<int64_t> times) {
    std::string body(1, static_cast<char>(flags));
    for (int64_t t : times)
        body += LittleEndian(static_cast<uint64_t>(t), 4);
    return LittleEndian(0x5455, 2) + LittleEndian(body.size(), 2) + body;
}

uint64_t Ticks(int64_t unixTime) {
    return (static_cast<uint64_t>(unixTime) + kSecondsFrom1601To1970) * kTicksPerSecond;
}

// An NTFS field: reserved bytes, then the given tagged attributes.
std::string Ntfs(const std::string& attributes) {
    const std::string body = LittleEndian(0, 4) + attributes;
    return LittleEndian(0x000a, 2) + LittleEndian(body.size(), 2) + body;
}

// The NTFS times attribute (tag 1): modification, access and creation time.
std::string NtfsTimes(uint64_t mtimeTicks) {
    return LittleEndian(1, 2) + LittleEndian(24, 2) + LittleEndian(mtimeTicks, 8) +
           LittleEndian(Ticks(1000), 8) + LittleEndian(Ticks(2000), 8);
}

time_t MtimeOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return -1;
    return st.st_mtime;
}

struct TimeCase {
    const char* Name;
    std::string Extra;
    time_t Expected;
};

std::vector<TimeCase> TimeCases() {
    const time_t dos = LocalTime(2020, 6, 15, 12, 34, 56);
    return {
        {"DosOnly", "", dos},
        {"Extended", Extended(1, {1500000001}), 1500000001},
        {"ExtendedWithEveryTime", Extended(7, {1400000001, 5, 6}), 1400000001},
        {"ExtendedWithoutModification", Extended(2, {1400000001}), dos},
        {"ExtendedCutShort", LittleEndian(0x5455, 2) + LittleEndian(3, 2) + "\x01\x02\x03", dos},
        {"Ntfs", Ntfs(NtfsTimes(Ticks(1600000001) + 5000000)), 1600000001},
        {"NtfsAfterAnotherTag",
         Ntfs(LittleEndian(2, 2) + LittleEndian(4, 2) + "abcd" + NtfsTimes(Ticks(1600000123))),
         1600000123},
        {"NtfsTimesCutShort", Ntfs(LittleEndian(1, 2) + LittleEndian(24, 2) + "0123456789"), dos},
        {"NtfsPast2038", Ntfs(NtfsTimes(Ticks(4102444801))), 4102444801},
        {"ExtendedBeforeNtfs", Extended(1, {1500000003}) + Ntfs(NtfsTimes(Ticks(1600000003))),
         1500000003},
        {"NtfsBeforeExtended", Ntfs(NtfsTimes(Ticks(1600000005))) + Extended(1, {1500000005}),
         1600000005},
    };
}

} // namespace

TEST(EntryTimes, FilesTakeTheExtraFieldsUtcTimeElseTheDosTime) {
    TempDir dir;
    const std::vector<TimeCase> cases = TimeCases();
    std::vector<ZipEntry> entries;
    for (const TimeCase& c : cases)
        entries.push_back({c.Name, "data", 0, 8, c.Extra, "2020-06-15-12-34-56"});
    ASSERT_TRUE(MakeZip(dir / "z/t.zip", entries));
    EngineHarness engine;
    for (uint32_t i = 0; i < cases.size(); ++i) {
        ASSERT_EQ(engine.Extract(dir / "z/t.zip", i, dir / "out"), 0) << cases[i].Name;
        EXPECT_EQ(MtimeOf(dir / ("out/" + std::string(cases[i].Name))), cases[i].Expected)
            << cases[i].Name;
    }
}

// Info-ZIP's zip keeps the file's own time in an extended-timestamp field: an odd second, which
// the DOS fields cannot hold, comes back whole.
TEST(EntryTimes, AnOddSecondFromZipComesBack) {
    TempDir dir;
    WriteFile(dir / "src/odd.txt", "odd");
    ASSERT_TRUE(Shell("touch -d '2019-07-08 09:10:11 UTC' " + Quote(dir / "src/odd.txt")));
    ASSERT_TRUE(Shell("cd " + Quote(dir / "src") + " && zip -q ../z.zip odd.txt"));
    EngineHarness engine;
    ASSERT_EQ(engine.Extract(dir / "z.zip", 0, dir / "out"), 0);
    EXPECT_EQ(MtimeOf(dir / "out/odd.txt"), 1562577011);
}

namespace {

// Directories with times of their own, their entries before and after their contents, and one
// directory ("plain/deep") that has no entry.
class DirectoryTimes : public ::testing::Test {
protected:
    void SetUp() override {
        entries_ = {
            {"top/", "", 0, 0, Extended(1, {1300000000})},
            {"top/sub/", "", 0, 0, Extended(1, {1310000000})},
            {"top/sub/f.txt", "f", 0, 8, Extended(1, {1320000000})},
            {"top/g.txt", "g", 0, 8, ""},
            {"late/x/y.txt", "y", 0, 8, ""},
            {"late/", "", 0, 0, Extended(1, {1330000000})},
            {"plain/", "", 0, 0, Ntfs(NtfsTimes(Ticks(1340000000)))},
            {"plain/deep/z.txt", "z", 0, 8, ""},
            {"dos/", "", 0, 0, "", "2011-02-03-04-05-06"},
            {"dos/d.txt", "d", 0, 8, ""},
        };
        ASSERT_TRUE(MakeZip(zip_, entries_));
    }
    uint32_t IndexOf(const std::string& name) const {
        for (uint32_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].Name == name)
                return i;
        }
        ADD_FAILURE() << "no entry " << name;
        return 0;
    }
    uint16_t Extract(const std::string& name, const ExtractOptions& options = {}) {
        return engine_.Extract(zip_, IndexOf(name), dir_ / "out", options);
    }

    TempDir dir_;
    std::string zip_ = dir_ / "z/t.zip";
    std::vector<ZipEntry> entries_;
    EngineHarness engine_;
};

} // namespace

TEST_F(DirectoryTimes, EveryRestoredDirectoryKeepsItsEntrysTime) {
    for (const ZipEntry& e : entries_)
        ASSERT_EQ(Extract(e.Name), 0) << e.Name;
    struct Expected {
        const char* Dir;
        time_t Time;
    };
    for (const Expected& e : {Expected{"top", 1300000000}, Expected{"top/sub", 1310000000},
                              Expected{"late", 1330000000}, Expected{"plain", 1340000000},
                              Expected{"dos", LocalTime(2011, 2, 3, 4, 5, 6)}})
        EXPECT_EQ(MtimeOf(dir_ / ("out/" + std::string(e.Dir))), e.Time) << e.Dir;
    EXPECT_EQ(MtimeOf(dir_ / "out/top/sub/f.txt"), 1320000000);
    // Written after the files in it, "top" is not touched again.
    EXPECT_EQ(ReadFile(dir_ / "out/top/g.txt"), "g");
}

// A directory made only as the parent of the entry extracted still gets its own entry's time;
// one without an entry keeps the time of its making.
TEST_F(DirectoryTimes, AParentMadeForAnEntryGetsItsEntrysTime) {
    const time_t before = time(nullptr);
    ASSERT_EQ(Extract("plain/deep/z.txt"), 0);
    ASSERT_EQ(Extract("top/sub/f.txt"), 0);
    EXPECT_EQ(MtimeOf(dir_ / "out/plain"), 1340000000);
    EXPECT_EQ(MtimeOf(dir_ / "out/top"), 1300000000);
    EXPECT_EQ(MtimeOf(dir_ / "out/top/sub"), 1310000000);
    EXPECT_GE(MtimeOf(dir_ / "out/plain/deep"), before);
}

// Each later entry written into a directory leaves it with its entry's time again.
TEST_F(DirectoryTimes, ADirectoryWrittenIntoLaterKeepsItsTime) {
    ASSERT_EQ(Extract("top/"), 0);
    ASSERT_EQ(Extract("top/g.txt"), 0);
    EXPECT_EQ(MtimeOf(dir_ / "out/top"), 1300000000);
    ASSERT_EQ(Extract("top/sub/f.txt"), 0);
    EXPECT_EQ(MtimeOf(dir_ / "out/top"), 1300000000);
    WriteFile(dir_ / "out/top/g.txt", "mine");
    ASSERT_EQ(Extract("top/g.txt"), 0); // replaced: the directory changed again
    EXPECT_EQ(MtimeOf(dir_ / "out/top"), 1300000000);
}

TEST_F(DirectoryTimes, WithoutDirectoriesTheDestinationIsLeftAlone) {
    ExtractOptions options;
    options.NoDirs = true;
    const time_t before = time(nullptr);
    for (const ZipEntry& e : entries_)
        Extract(e.Name, options);
    EXPECT_GE(MtimeOf(dir_ / "out"), before);
    EXPECT_EQ(MtimeOf(dir_ / "out/f.txt"), 1320000000);
}
