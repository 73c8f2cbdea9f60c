// SPDX-License-Identifier: MIT
// The engine's own directory reader: names decoded by the rules, a mis-marked name mended and
// still extracted, and the memory an open listing keeps.
#include "ZipArchive.h"
#include "dunzip/dunzip.h"
#include "engine/dunzip/support/QuietCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>
#include <zlib.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own count of live heap bytes (its header does not ship with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& z, uint32_t v) {
    z.push_back(static_cast<uint8_t>(v));
    z.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& z, uint32_t v) {
    Put16(z, v & 0xFFFF);
    Put16(z, v >> 16);
}

// One stored empty entry as the central record has it.
struct Member {
    Member(std::string name = {}, uint8_t host = 3, uint16_t flags = 0, Bytes extra = {})
        : Name(std::move(name)), Host(host), Flags(flags), Extra(std::move(extra)) {}
    std::string Name;
    uint8_t Host;
    uint16_t Flags;
    Bytes Extra;
};

void Header(Bytes& z, bool central, const Member& m, uint32_t localAt) {
    Put32(z, central ? 0x02014b50 : 0x04034b50);
    if (central)
        Put16(z, static_cast<uint32_t>(m.Host << 8 | 20));
    Put16(z, 20);
    Put16(z, m.Flags);
    Put16(z, 0);      // stored
    Put16(z, 0x6000); // 12:00
    Put16(z, 0x1C21); // 1994-01-01
    Put32(z, 0);      // CRC of no bytes
    Put32(z, 0);
    Put32(z, 0);
    Put16(z, static_cast<uint32_t>(m.Name.size()));
    Put16(z, central ? static_cast<uint32_t>(m.Extra.size()) : 0);
    if (central) {
        Put16(z, 0);
        Put16(z, 0);
        Put16(z, 0);
        Put32(z, m.Host == 3 ? 0100644u << 16 : 0x20);
        Put32(z, localAt);
    }
    z.insert(z.end(), m.Name.begin(), m.Name.end());
    if (central)
        z.insert(z.end(), m.Extra.begin(), m.Extra.end());
}

Bytes MakeZip(const std::vector<Member>& members) {
    Bytes z;
    std::vector<uint32_t> at;
    for (const Member& m : members) {
        at.push_back(static_cast<uint32_t>(z.size()));
        Header(z, false, m, 0);
    }
    const size_t cd = z.size();
    for (size_t i = 0; i < members.size(); ++i)
        Header(z, true, members[i], at[i]);
    Put32(z, 0x06054b50);
    Put32(z, 0);
    Put16(z, static_cast<uint32_t>(members.size()));
    Put16(z, static_cast<uint32_t>(members.size()));
    Put32(z, static_cast<uint32_t>(z.size() - cd - 12));
    Put32(z, static_cast<uint32_t>(cd));
    Put16(z, 0);
    return z;
}

// The Info-ZIP Unicode path field for a stored name (crc of the stored bytes, then the name).
Bytes UnicodePath(const std::string& stored, const std::string& name, uint32_t crcDelta = 0) {
    Bytes x;
    Put16(x, 0x7075);
    Put16(x, static_cast<uint32_t>(5 + name.size()));
    x.push_back(1);
    const auto* raw = reinterpret_cast<const Bytef*>(stored.data());
    Put32(x, static_cast<uint32_t>(crc32(0, raw, static_cast<uInt>(stored.size()))) + crcDelta);
    x.insert(x.end(), name.begin(), name.end());
    return x;
}

class DirectoryReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qbx-dirreader-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const Bytes& z, const char* leaf = "t.zip") {
        const std::string path = (dir_ / leaf).string();
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(z.data(), 1, z.size(), f);
        std::fclose(f);
        return path;
    }

    fs::path dir_;
};

struct NameCase {
    const char* What;
    Member Entry;
    std::string Expected; // the name in UTF-8 as listed and extracted
};

class NameTest : public DirectoryReaderTest, public ::testing::WithParamInterface<NameCase> {};

// Every kind of stored name decodes by the rules: UTF-8 where marked or (from Unix hosts) where it
// reads as such, else CP437; a valid Unicode path field wins; NUL shows as a blank; DOS hosts'
// '\\' separates directories.
TEST_P(NameTest, DecodesByTheRules) {
    const Member& m = GetParam().Entry;
    const std::string path = Write(MakeZip({m, Member{"plain.txt"}}));
    dunzip::ZipArchive archive;
    ASSERT_EQ(archive.Open(path.c_str()), 0);
    ASSERT_EQ(archive.Count(), 2u);
    EXPECT_EQ(std::string(archive.Name(0)), GetParam().Expected);
    EXPECT_STREQ(archive.Name(1), "plain.txt");
}

const std::string kUtf8 = "d\xc3\xa9j\xc3\xa0/na\xc3\xafve.txt"; // déjà/naïve.txt
const std::string kHigh = "caf\x82\x81.txt";                     // CP437 é, ü

INSTANTIATE_TEST_SUITE_P(
    Names, NameTest,
    ::testing::Values(
        NameCase{"ascii", {"dir/file.txt", 3}, "dir/file.txt"},
        NameCase{"utf8 unix", {kUtf8, 3}, kUtf8}, NameCase{"utf8 osx", {kUtf8, 19}, kUtf8},
        NameCase{"utf8 dos",
                 {kUtf8, 0},
                 "d\xe2\x94\x9c\xe2\x8c\x90j\xe2\x94\x9c\xc3\xa1/na\xe2\x94\x9c\xc2\xbbve.txt"},
        NameCase{"utf8 flagged", {kUtf8, 0, 0x0800}, kUtf8},
        NameCase{"cp437 unix", {kHigh, 3}, "caf\xc3\xa9\xc3\xbc.txt"},
        NameCase{"cp437 ntfs", {kHigh, 10}, "caf\xc3\xa9\xc3\xbc.txt"},
        NameCase{"control code",
                 {"a\x01"
                  "b.txt",
                  3},
                 "a\xe2\x98\xba"
                 "b.txt"},
        NameCase{"tab kept", {"a\tb.txt", 0}, "a\tb.txt"},
        NameCase{"nul inside", {std::string("ab\0cd.txt", 9), 3}, "ab cd.txt"},
        NameCase{"backslash dos", {"dir\\sub\\f.txt", 0}, "dir/sub/f.txt"},
        NameCase{"backslash unix", {"dir\\f.txt", 3}, "dir\\f.txt"},
        NameCase{"unicode path", {kHigh, 0, 0, UnicodePath(kHigh, kUtf8)}, kUtf8},
        NameCase{"unicode path bad crc",
                 {kHigh, 0, 0, UnicodePath(kHigh, kUtf8, 1)},
                 "caf\xc3\xa9\xc3\xbc.txt"},
        NameCase{"unicode path not utf8", {"x.txt", 3, 0, UnicodePath("x.txt", kHigh)}, "x.txt"}),
    [](const ::testing::TestParamInfo<NameCase>& info) {
        std::string n = info.param.What;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

// A name marked UTF-8 that is not is listed mended (U+FFFD for each fault); the archive is not
// refused for it, and its entries extract.
TEST_F(DirectoryReaderTest, AMisMarkedNameIsMendedAndStillExtracts) {
    const std::string path = Write(MakeZip({Member{kHigh, 0, 0x0800}, Member{"b.txt"}}));
    dunzip::ZipArchive archive;
    ASSERT_EQ(archive.Open(path.c_str()), 0);
    const std::string mended = archive.Name(0);
    EXPECT_NE(mended.find("\xEF\xBF\xBD"), std::string::npos);
    EXPECT_STREQ(archive.Name(1), "b.txt");
    EXPECT_EQ(archive.PrepareExtraction(0), 0);
    archive.Close();
    const std::string out = (dir_ / "out").string();
    fs::create_directory(out);
    for (const uint16_t index : {0, 1}) {
        ENGINECMDSTRUCT cmd = QuietCommand(DUNZIP_ACTION_EXTRACT, path.c_str());
        cmd.ItemIndex = index;
        cmd.DestDir = out.c_str();
        cmd.OverwriteFlag = 1;
        cmd.EngineMode = 2;
        EXPECT_EQ(DUNZIP(&cmd), 0) << "entry " << index;
    }
    EXPECT_TRUE(fs::exists(fs::path(out) / mended));
    EXPECT_TRUE(fs::exists(fs::path(out) / "b.txt"));
}

// Closing the archive gives back its descriptor and records.
TEST_F(DirectoryReaderTest, CloseGivesEverythingBack) {
    const std::string path = Write(MakeZip({Member{"a.txt"}, Member{"b/c.txt"}}));
    dunzip::ZipArchive archive;
    ASSERT_EQ(archive.Open(path.c_str()), 0);
    EXPECT_STREQ(archive.Name(1), "b/c.txt");
    ASSERT_EQ(archive.PrepareExtraction(0), 0);
    EXPECT_FALSE(archive.Overlaps(0));
    archive.Close();
    EXPECT_FALSE(archive.IsOpen());
    EXPECT_EQ(archive.Count(), 0u);
}

size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// An archive listed through the engine costs little beyond its directory's own size, and the
// release action gives that back.
TEST_F(DirectoryReaderTest, ListingKeepsLittleMoreThanTheDirectory) {
    constexpr int kEntries = 20000;
    std::vector<Member> members(kEntries);
    for (int i = 0; i < kEntries; ++i)
        members[i].Name = "dir" + std::to_string(i % 97) + "/entry" + std::to_string(i) + ".txt";
    const Bytes z = MakeZip(members);
    const std::string path = Write(z);
    const size_t cdSize = z[z.size() - 10] | z[z.size() - 9] << 8 | z[z.size() - 8] << 16;
    // The engine's own buffers exist from its first call on.
    const std::string none = (dir_ / "none.zip").string();
    ENGINECMDSTRUCT warm = QuietCommand(DUNZIP_ACTION_COUNT, none.c_str());
    DUNZIP(&warm);
    const size_t before = HeapInUse();
    ENGINECMDSTRUCT count = QuietCommand(DUNZIP_ACTION_COUNT, path.c_str());
    ASSERT_EQ(DUNZIP(&count), 0);
    ASSERT_EQ(count.EntryCount, uint32_t(kEntries));
    ENGINEITEMSTRUCT item;
    for (int i = 0; i < kEntries; ++i) {
        ENGINECMDSTRUCT next = QuietCommand(DUNZIP_ACTION_NEXT, path.c_str());
        next.ItemInfo = &item;
        ASSERT_EQ(DUNZIP(&next), 0);
    }
    EXPECT_STREQ(item.StoredName, members.back().Name.c_str());
    const size_t kept = HeapInUse() - before;
    EXPECT_LE(kept, cdSize + 120u * kEntries) << kept / kEntries << " bytes per entry";
    ENGINECMDSTRUCT release = QuietCommand(DUNZIP_ACTION_RELEASE, path.c_str());
    EXPECT_EQ(DUNZIP(&release), 0);
    EXPECT_LE(HeapInUse(), before + 4096);
}

// The count reports its progress through the status callback, and a non-zero answer ends it.
TEST_F(DirectoryReaderTest, CountReportsProgressAndCanBeCancelled) {
    std::vector<Member> members(60000);
    for (size_t i = 0; i < members.size(); ++i)
        members[i].Name = "some/longer/directory/name/entry" + std::to_string(i);
    const std::string path = Write(MakeZip(members));
    struct Seen {
        std::vector<int32_t> Percents;
        int CancelAt = -1;
    } seen;
    const auto status = [](const char*, int32_t percent, void* data) {
        auto* s = static_cast<Seen*>(data);
        s->Percents.push_back(percent);
        return int(s->CancelAt >= 0 && percent >= s->CancelAt);
    };
    ENGINECMDSTRUCT count = QuietCommand(DUNZIP_ACTION_COUNT, path.c_str());
    count.StatusProc = status;
    count.StatusProcData = &seen;
    ASSERT_EQ(DUNZIP(&count), 0);
    ASSERT_GE(seen.Percents.size(), 3u);
    EXPECT_EQ(seen.Percents.front(), 0);
    EXPECT_EQ(seen.Percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(seen.Percents.begin(), seen.Percents.end()));

    ENGINECMDSTRUCT release = QuietCommand(DUNZIP_ACTION_RELEASE, path.c_str());
    DUNZIP(&release);
    seen = Seen{{}, 1};
    EXPECT_EQ(DUNZIP(&count), 40);
    EXPECT_EQ(count.EntryCount, 0u);
}

} // namespace
