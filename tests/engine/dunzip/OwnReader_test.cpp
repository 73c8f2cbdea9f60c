// SPDX-License-Identifier: MIT
// The engine's own reader of entries: local headers checked against the central record (a
// disagreement is told and the entry left), a 0-byte entry's CRC checked, data read by position
// (two entries at once), and the corpus's valid archives that an earlier reader refused.
#include "engine/dunzip/support/EngineHarness.h"

#include "EntryStream.h"
#include "LocalHeader.h"
#include "RawEntrySource.h"
#include "ZipArchive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace dunzip::test;

namespace {

// Offsets in a local header and a central record.
constexpr size_t kLocalFlags = 6, kLocalMethod = 8, kLocalCrc = 14, kLocalPacked = 18,
                 kLocalSize = 22, kLocalName = 30, kLocalSig = 0;
constexpr size_t kCentralCrc = 16;

void Put16(std::string& z, size_t at, uint16_t v) {
    z[at] = static_cast<char>(v & 0xFF);
    z[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& z, size_t at, uint32_t v) {
    Put16(z, at, static_cast<uint16_t>(v & 0xFFFF));
    Put16(z, at + 2, static_cast<uint16_t>(v >> 16));
}
uint16_t Get16(const std::string& z, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(z[at]) |
                                 (static_cast<uint8_t>(z[at + 1]) << 8));
}
uint32_t Get32(const std::string& z, size_t at) {
    return Get16(z, at) | (static_cast<uint32_t>(Get16(z, at + 2)) << 16);
}

// An archive by python3's zipfile: (name, data, method) for each entry, no data descriptors.
std::string Make(const TempDir& dir, const std::string& script) {
    const std::string path = dir / "made.zip";
    EXPECT_TRUE(Shell("python3 -c " + Quote("import zipfile\nz = zipfile.ZipFile('" + path +
                                            "', 'w')\n" + script + "z.close()\n")));
    return ReadFile(path);
}

struct LocalCase {
    const char* Name;
    void (*Damage)(std::string& z); // changes the first entry's local header only
    const char* Told;               // what the warning says disagrees
};

class LocalHeaderCheck : public testing::TestWithParam<LocalCase> {};

// Each disagreement leaves the entry with code 3 and a warning that says what disagrees; the
// other entry, whose header agrees, still extracts.
TEST_P(LocalHeaderCheck, ADisagreementIsToldAndTheEntryLeft) {
    TempDir dir;
    std::string z =
        Make(dir, "z.writestr('first.txt', b'first entry ' * 50, zipfile.ZIP_DEFLATED)\n"
                  "z.writestr('second.txt', b'second', zipfile.ZIP_STORED)\n");
    const std::string good = dir / "good.zip";
    WriteFile(good, z);
    GetParam().Damage(z);
    const std::string bad = dir / "bad.zip";
    WriteFile(bad, z);
    EngineHarness engine;
    ASSERT_EQ(engine.Extract(good, 0, dir / "ok"), 0);
    EXPECT_EQ(engine.Extract(bad, 0, dir / "out"), 3);
    EXPECT_FALSE(Exists(dir / "out/first.txt"));
    const auto warnings = engine.OfKind(12);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].Text.find("first.txt"), std::string::npos);
    EXPECT_NE(warnings[0].Text.find(GetParam().Told), std::string::npos) << warnings[0].Text;
    EXPECT_EQ(engine.Extract(bad, 1, dir / "out"), 0);
    EXPECT_EQ(ReadFile(dir / "out/second.txt"), "second");
}

INSTANTIATE_TEST_SUITE_P(
    Fields, LocalHeaderCheck,
    testing::Values(
        LocalCase{"Signature", [](std::string& z) { z[kLocalSig + 2] = 9; }, "no local header"},
        LocalCase{"Name", [](std::string& z) { z[kLocalName] = 'F'; }, "its name"},
        LocalCase{"Method", [](std::string& z) { Put16(z, kLocalMethod, 0); }, "its method"},
        LocalCase{"EncryptionFlag", [](std::string& z) { Put16(z, kLocalFlags, 1); },
                  "its encryption"},
        LocalCase{"CompressedSize",
                  [](std::string& z) { Put32(z, kLocalPacked, Get32(z, kLocalPacked) - 1); },
                  "its sizes"},
        LocalCase{"Size", [](std::string& z) { Put32(z, kLocalSize, Get32(z, kLocalSize) + 1); },
                  "its sizes"},
        LocalCase{"Crc", [](std::string& z) { Put32(z, kLocalCrc, Get32(z, kLocalCrc) ^ 1); },
                  "its CRC"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A data descriptor lets the local header leave the CRC and sizes as zeros: they come from the
// central record then, and the entry extracts.
TEST(LocalHeaderCheck, ZerosBeforeADataDescriptorAgree) {
    TempDir dir;
    const std::string path = dir / "dd.zip";
    ASSERT_TRUE(Shell("cd " + Quote(dir.Path()) +
                      " && printf 'streamed through a pipe\\n' | zip -q -fd dd.zip -"));
    const std::string z = ReadFile(path);
    ASSERT_NE(Get16(z, kLocalFlags) & 8, 0);
    ASSERT_EQ(Get32(z, kLocalCrc), 0u);
    EngineHarness engine;
    EXPECT_EQ(engine.Extract(path, 0, dir / "out"), 0);
    EXPECT_EQ(ReadFile(dir / "out/-"), "streamed through a pipe\n");
}

// An empty entry has a CRC of 0: one that says otherwise is damaged, whatever its method.
TEST(EmptyEntry, ItsCrcIsChecked) {
    for (const char* method : {"ZIP_STORED", "ZIP_DEFLATED"}) {
        TempDir dir;
        std::string z =
            Make(dir, std::string("z.writestr('empty.txt', b'', zipfile.") + method + ")\n");
        const size_t central = z.rfind("PK\x01\x02");
        Put32(z, kLocalCrc, 0x12345678);
        Put32(z, central + kCentralCrc, 0x12345678);
        WriteFile(dir / "bad.zip", z);
        EngineHarness engine;
        EXPECT_EQ(engine.Extract(dir / "bad.zip", 0, dir / "out"), 39) << method;
        EXPECT_FALSE(Exists(dir / "out/empty.txt")) << method;
    }
}

// Entries read by position: two streams of one archive, read in turns, each get their own bytes.
TEST(PositionalReads, TwoEntriesAtOnce) {
    TempDir dir;
    const std::string z =
        Make(dir, "z.writestr('a.bin', bytes(range(256)) * 4000, zipfile.ZIP_DEFLATED)\n"
                  "z.writestr('b.bin', bytes(reversed(range(256))) * 3000, zipfile.ZIP_STORED)\n");
    WriteFile(dir / "two.zip", z);
    dunzip::ZipArchive archive;
    ASSERT_EQ(archive.Open((dir / "two.zip").c_str()), 0);
    ASSERT_EQ(archive.PrepareExtraction(0), 0);
    dunzip::EntryStream a, b;
    ASSERT_EQ(a.Open(archive, 0, nullptr), 0);
    ASSERT_EQ(b.Open(archive, 1, nullptr), 0);
    std::string gotA, gotB;
    std::vector<uint8_t> buf(1000);
    for (bool moreA = true, moreB = true; moreA || moreB;) {
        if (moreA) {
            const int64_t n = a.Read(buf.data(), 333);
            ASSERT_GE(n, 0);
            gotA.append(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(n));
            moreA = n > 0;
        }
        if (moreB) {
            const int64_t n = b.Read(buf.data(), 777);
            ASSERT_GE(n, 0);
            gotB.append(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(n));
            moreB = n > 0;
        }
    }
    ASSERT_EQ(gotA.size(), 256u * 4000);
    ASSERT_EQ(gotB.size(), 256u * 3000);
    for (size_t i = 0; i < gotA.size(); i += 4099)
        EXPECT_EQ(static_cast<uint8_t>(gotA[i]), i % 256);
    for (size_t i = 0; i < gotB.size(); i += 4099)
        EXPECT_EQ(static_cast<uint8_t>(gotB[i]), 255 - i % 256);
    // The stored entry's bytes straight from where its local header says they start.
    dunzip::LocalHeader local;
    ASSERT_EQ(local.Read(archive.Input(), archive.Entry(1), archive.Name(1)), 0);
    EXPECT_EQ(local.Fault(), dunzip::LocalHeader::Mismatch::None);
    dunzip::RawEntrySource raw(archive.Input(), local.DataStart(), archive.Entry(1).CompressedSize);
    std::string stored;
    for (int64_t n; (n = raw.Read(buf.data(), buf.size())) > 0;)
        stored.append(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(n));
    EXPECT_EQ(stored, gotB);
}

// Valid archives an earlier reader refused whole: names holding ZIP64 signatures, a bad
// extended-timestamp field, an extra field longer than its block; and entries with bytes after
// their compressed stream. Each lists, and its plain entries extract.
TEST(CorpusArchives, OnceRefusedNowOpen) {
    const std::string data = TestData();
    if (data.empty())
        GTEST_SKIP() << "QUILLBOX_TESTDATA not present";
    struct Case {
        const char* File;
        uint32_t Entries;
        std::vector<uint32_t> Extract; // entries that must extract (names with NULs are refused)
    };
    const Case cases[] = {
        {"hostile/zr-zip64_magic_in_filename_1.zip", 1, {}},
        {"hostile/zr-zip64_magic_in_filename_2.zip", 1, {}},
        {"hostile/zr-zip64_magic_in_filename_3.zip", 2, {}},
        {"hostile/zr-zip64_magic_in_filename_4.zip", 2, {}},
        {"hostile/zr-zip64_magic_in_filename_5.zip", 6, {0}},
        {"hostile/zr-extended_timestamp_bad.zip", 2, {0, 1}},
        {"hostile/lz-incons-ef-central-size-wrong.zip", 1, {0}},
        {"hostile/cc-bytes-after-data.zip", 2, {0, 1}},
        {"hostile/lz-incons-trailing-garbage.zip", 1, {0}},
    };
    for (const Case& c : cases) {
        EngineHarness engine;
        std::vector<Item> items;
        ASSERT_EQ(engine.List(data + "/" + c.File, items), 0) << c.File;
        EXPECT_EQ(items.size(), c.Entries) << c.File;
        for (const uint32_t i : c.Extract) {
            TempDir out;
            EXPECT_EQ(engine.Extract(data + "/" + c.File, i, out.Path()), 0) << c.File << " " << i;
        }
    }
}

} // namespace
