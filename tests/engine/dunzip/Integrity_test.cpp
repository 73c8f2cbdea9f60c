// SPDX-License-Identifier: MIT
// Entries whose data does not fit their stated sizes are damaged: never a success, never "disk
// full" (bytes after a compressed stream's end are left, as other readers leave them); and a
// file-size limit ends a run with "disk full" instead of killing the program.
#include "engine/dunzip/support/EngineHarness.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace dunzip::test;

namespace {

// Offsets in the local header and the central record of the one entry of a simple archive.
constexpr size_t kLocalCompressed = 18, kLocalSize = 22, kLocalNameLen = 26;
constexpr size_t kCentralCompressed = 20, kCentralSize = 24, kEndCdOffset = 16;

uint32_t Get32(const std::string& z, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, z.data() + at, 4);
    return v;
}

void Put32(std::string& z, size_t at, uint32_t v) {
    std::memcpy(z.data() + at, &v, 4);
}

uint16_t Get16(const std::string& z, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(z[at]) |
                                 (static_cast<uint8_t>(z[at + 1]) << 8));
}

// Sets a 32-bit field of the archive's one entry in its local header and its central record.
void SetBoth(std::string& z, size_t localField, size_t centralField, uint32_t value) {
    const size_t central = z.rfind("PK\x01\x02");
    ASSERT_EQ(z.rfind("PK\x03\x04"), 0u);
    ASSERT_NE(central, std::string::npos);
    Put32(z, localField, value);
    Put32(z, central + centralField, value);
}

// Adds bytes after the one entry's data, counted in its compressed size.
void AppendToData(std::string& z, const std::string& junk) {
    const size_t dataAt = 30 + Get16(z, kLocalNameLen) + Get16(z, kLocalNameLen + 2);
    const uint32_t packed = Get32(z, kLocalCompressed);
    z.insert(dataAt + packed, junk);
    SetBoth(z, kLocalCompressed, kCentralCompressed, packed + static_cast<uint32_t>(junk.size()));
    const size_t end = z.rfind("PK\x05\x06");
    Put32(z, end + kEndCdOffset, Get32(z, end + kEndCdOffset) + static_cast<uint32_t>(junk.size()));
}

std::string Text() {
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "line " + std::to_string(i * 7919 % 1000) + " of the checked text\n";
    return text;
}

enum class Damage { LowerSize, RaiseSize, TrailingData };

struct MismatchCase {
    const char* Name;
    const char* Command; // makes z.zip from data.txt
    Damage Kind;
    uint16_t Code = 3; // 0: bytes after the end of a compressed stream are left, as others do
};

class SizeMismatch : public ::testing::TestWithParam<MismatchCase> {};

TEST_P(SizeMismatch, DamageLeavesNothingTrailingBytesAreLeft) {
    TempDir dir;
    const std::string text = Text();
    WriteFile(dir / "data.txt", text);
    ASSERT_TRUE(Shell("cd " + Quote(dir.Path()) + " && " + GetParam().Command + " >/dev/null"));
    std::string zip = ReadFile(dir / "z.zip");
    const uint32_t size = Get32(zip, kLocalSize);
    ASSERT_EQ(size, text.size());
    switch (GetParam().Kind) {
    case Damage::LowerSize:
        SetBoth(zip, kLocalSize, kCentralSize, size - 100);
        break;
    case Damage::RaiseSize:
        SetBoth(zip, kLocalSize, kCentralSize, size + 100);
        break;
    case Damage::TrailingData:
        AppendToData(zip, std::string("\x03\x00 trailing bytes", 17));
        break;
    }
    WriteFile(dir / "bad.zip", zip);
    // Undamaged, the same archive extracts: only the damage makes the difference.
    EngineHarness engine;
    ExtractOptions options;
    options.Password = "s3cret";
    ASSERT_EQ(engine.Extract(dir / "z.zip", 0, dir / "good", options), 0);
    ASSERT_EQ(ReadFile(dir / "good/data.txt"), text);
    EXPECT_EQ(engine.Extract(dir / "bad.zip", 0, dir / "out", options), GetParam().Code);
    if (GetParam().Code != 0) {
        EXPECT_EQ(Tree(dir / "out"), std::vector<std::string>{});
    } else {
        EXPECT_EQ(ReadFile(dir / "out/data.txt"), text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SizeMismatch,
    ::testing::Values(
        MismatchCase{"Ae2StoredShort", "7z a -tzip -mem=AES256 -mx=0 -ps3cret z.zip data.txt",
                     Damage::LowerSize},
        MismatchCase{"Ae2DeflateShort", "7z a -tzip -mem=AES256 -ps3cret z.zip data.txt",
                     Damage::LowerSize},
        MismatchCase{"StoredShort", "zip -q -0 z.zip data.txt", Damage::LowerSize},
        MismatchCase{"StoredLong", "zip -q -0 z.zip data.txt", Damage::RaiseSize},
        MismatchCase{"DeflateTrailing", "zip -q z.zip data.txt", Damage::TrailingData, 0},
        MismatchCase{"Bzip2Trailing", "zip -q -Z bzip2 z.zip data.txt", Damage::TrailingData, 0},
        MismatchCase{"LzmaTrailing", "7z a -tzip -mm=LZMA z.zip data.txt", Damage::TrailingData, 0},
        MismatchCase{"LzmaLong", "7z a -tzip -mm=LZMA z.zip data.txt", Damage::RaiseSize}),
    [](const auto& info) { return std::string(info.param.Name); });

struct LimitedExtract {
    std::string Zip, Dest;
    bool CrLf = false;
};

int ExtractLimited(void* context) {
    auto* run = static_cast<LimitedExtract*>(context);
    EngineHarness engine;
    ExtractOptions options;
    options.LfToCrLf = run->CrLf;
    const uint16_t rc = engine.Extract(run->Zip, 0, run->Dest, options);
    // A told lack of room adds 100 to the code.
    for (const Message& m : engine.Messages) {
        if (m.Text.find("bytes can be written") != std::string::npos)
            return 100 + rc;
    }
    return rc;
}

struct ImpossibleCase {
    const char* Name;
    size_t LocalField, CentralField;
    uint32_t Value;
};

class ImpossibleSize : public ::testing::TestWithParam<ImpossibleCase> {};

// Under a file-size limit far below the stated size, a lack of room would be found first if the
// sizes were taken for true.
TEST_P(ImpossibleSize, IsADamagedArchiveNotDiskFull) {
    TempDir dir;
    WriteFile(dir / "data.txt", Text());
    ASSERT_TRUE(Shell("cd " + Quote(dir.Path()) + " && zip -q z.zip data.txt"));
    std::string zip = ReadFile(dir / "z.zip");
    SetBoth(zip, GetParam().LocalField, GetParam().CentralField, GetParam().Value);
    WriteFile(dir / "bad.zip", zip);
    LimitedExtract run{dir / "bad.zip", dir / "out", false};
    EXPECT_EQ(RunLimited(16 * 1024 * 1024, &ExtractLimited, &run), 3);
    EXPECT_FALSE(Exists(dir / "out/data.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImpossibleSize,
    ::testing::Values(
        // About 4 GB out of a few kilobytes: more than deflate can make of them.
        ImpossibleCase{"SizeBeyondTheMethod", kLocalSize, kCentralSize, 0xFFFFFF00u},
        // Data that would run two gigabytes past the end of the file.
        ImpossibleCase{"DataBeyondTheFile", kLocalCompressed, kCentralCompressed, 0x7FFFFF00u}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ImpossibleSize, TheLargestDeflateCanMakeStillExtracts) {
    // Runs of one byte compress about a thousandfold: a real ratio near the bound is no damage.
    TempDir dir;
    WriteFile(dir / "zeros.bin", std::string(8 * 1024 * 1024, '\0'));
    ASSERT_TRUE(Shell("cd " + Quote(dir.Path()) + " && zip -q -9 z.zip zeros.bin"));
    EngineHarness engine;
    EXPECT_EQ(engine.Extract(dir / "z.zip", 0, dir / "out"), 0);
    EXPECT_EQ(ReadFile(dir / "out/zeros.bin").size(), 8u * 1024 * 1024);
}

// Translated, the file is twice its stored size and more than the limit allows, yet too small
// for the room to be looked at first: the signal the kernel sends for the write that fails must
// not end the program, and the run ends in "disk full".
TEST(FileSizeLimit, TranslatedLineEndsOfASmallFileEndInDiskFull) {
    TempDir dir;
    WriteFile(dir / "lines.txt", std::string(40 * 1024, '\n'));
    ASSERT_TRUE(Shell("cd " + Quote(dir.Path()) + " && zip -q l.zip lines.txt"));
    WriteFile(dir / "out/lines.txt", "precious");
    LimitedExtract run{dir / "l.zip", dir / "out", true};
    EXPECT_EQ(RunLimited(64 * 1024, &ExtractLimited, &run), 50);
    EXPECT_EQ(ReadFile(dir / "out/lines.txt"), "precious");
    EXPECT_EQ(Tree(dir / "out"), std::vector<std::string>{"lines.txt"});
}

} // namespace
