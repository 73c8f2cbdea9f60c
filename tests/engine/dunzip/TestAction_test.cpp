// SPDX-License-Identifier: MIT
// The test action: every entry decoded and checked (CRC, authentication code, password, records)
// with nothing written anywhere, damage and wrong passwords told by their codes.
#include "engine/dunzip/support/EngineHarness.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace dunzip::test;

namespace {

std::string Lines(int n) {
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "tested line " + std::to_string(i * 31 % 977) + "\n";
    return text;
}

// Makes z.zip in dir with command (run there, beside data.txt and sub/more.txt), then damages it.
std::string MakeArchive(const TempDir& dir, const std::string& command) {
    WriteFile(dir / "src/data.txt", Lines(4000));
    WriteFile(dir / "src/sub/more.txt", Lines(300));
    EXPECT_TRUE(Shell("cd " + Quote(dir / "src") + " && " + command + " >/dev/null"));
    return dir / "src/z.zip";
}

size_t Get16(const std::string& z, size_t at) {
    return static_cast<uint8_t>(z[at]) | (size_t(static_cast<uint8_t>(z[at + 1])) << 8);
}

// Flips one byte in the middle of data.txt's data (its local header holds the name's first
// occurrence).
void FlipDataByte(const std::string& zip) {
    std::string z = ReadFile(zip);
    const size_t header = z.find("data.txt") - 30;
    ASSERT_EQ(z.compare(header, 4, "PK\x03\x04"), 0);
    const size_t data = header + 30 + Get16(z, header + 26) + Get16(z, header + 28);
    const size_t packed = Get16(z, header + 18) | (Get16(z, header + 20) << 16);
    z[data + packed / 2] = static_cast<char>(z[data + packed / 2] ^ 0x55);
    WriteFile(zip, z);
}

struct TestCase {
    const char* Name;
    const char* Command;     // run in src/, makes z.zip
    bool Flip;               // flip a byte of the first entry's data
    const char* Password;    // given to the test action, or null
    uint16_t FirstCode;      // the code of the first entry (data.txt)
    bool AnyNonZero = false; // any code but 0 will do for the first entry (a broken stream)
};

class TestAction : public ::testing::TestWithParam<TestCase> {};

} // namespace

TEST_P(TestAction, ChecksEveryEntryAndWritesNothing) {
    const TestCase& c = GetParam();
    TempDir dir;
    const std::string zip = MakeArchive(dir, c.Command);
    if (c.Flip)
        FlipDataByte(zip);
    const std::vector<std::string> before = Tree(dir.Path());
    EngineHarness engine;
    std::vector<Item> items;
    ASSERT_EQ(engine.List(zip, items), 0);
    ASSERT_GE(items.size(), 2u);
    ExtractOptions options;
    options.Password = c.Password;
    for (const Item& item : items) {
        const uint16_t code = engine.Test(zip, item.Index, options);
        if (item.StoredName.back() == '/') {
            // A directory has no data to decode (nor, here, any encryption).
            EXPECT_EQ(code, 0) << item.StoredName;
        } else if (item.StoredName == "data.txt") {
            if (c.AnyNonZero)
                EXPECT_NE(code, 0);
            else
                EXPECT_EQ(code, c.FirstCode);
        } else if (!c.Flip) {
            // The other entries share the first one's fate except for the flipped byte.
            EXPECT_EQ(code, c.FirstCode) << item.StoredName;
        } else {
            EXPECT_EQ(code, 0) << item.StoredName;
        }
    }
    EXPECT_EQ(engine.EndRun(zip), 0);
    EXPECT_EQ(Tree(dir.Path()), before);
    // The progress of the decoded data reached the status callback.
    EXPECT_FALSE(engine.StatusTexts.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Archives, TestAction,
    ::testing::Values(
        TestCase{"WholeDeflated", "zip -q -r z.zip data.txt sub", false, nullptr, 0},
        TestCase{"WholeStored", "zip -q -0 -r z.zip data.txt sub", false, nullptr, 0},
        TestCase{"FlippedStoredByte", "zip -q -0 -r z.zip data.txt sub", true, nullptr, 39},
        TestCase{"FlippedDeflatedByte", "zip -q -r z.zip data.txt sub", true, nullptr, 0, true},
        TestCase{"ZipCryptoRight", "zip -q -r -P s3cret z.zip data.txt sub", false, "s3cret", 0},
        TestCase{"ZipCryptoWrong", "zip -q -r -P s3cret z.zip data.txt sub", false, "wrong", 44},
        TestCase{"ZipCryptoMissing", "zip -q -r -P s3cret z.zip data.txt sub", false, nullptr, 41},
        TestCase{"AesRight", "7z a -tzip -mem=AES256 -ps3cret z.zip data.txt sub", false, "s3cret",
                 0},
        TestCase{"AesWrong", "7z a -tzip -mem=AES256 -ps3cret z.zip data.txt sub", false, "wrong",
                 44},
        // The authentication code, not a password check, finds damage under AES.
        TestCase{"AesFlippedByte", "7z a -tzip -mem=AES256 -mx=0 -ps3cret z.zip data.txt sub", true,
                 "s3cret", 39}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(TestActionCodes, AWrongCrcInBothRecordsIsBadCrc) {
    TempDir dir;
    ASSERT_TRUE(Craft("badcrc", dir / "bad.zip"));
    EngineHarness engine;
    EXPECT_EQ(engine.Test(dir / "bad.zip", 0), 39);
    // The code's text went to the message callback, as for any failing call.
    ASSERT_FALSE(engine.OfKind(11).empty());
    EXPECT_EQ(engine.OfKind(11).back().A, 39);
    EXPECT_EQ(Tree(dir.Path()), std::vector<std::string>{"bad.zip"});
}

TEST(TestActionCodes, ACancelAtTheStatusCallbackEndsTheEntryWith40) {
    TempDir dir;
    const std::string zip = MakeArchive(dir, "zip -q -0 -r z.zip data.txt sub");
    EngineHarness engine;
    engine.CancelAtStatus = 0;
    EXPECT_EQ(engine.Test(zip, 0), 40);
}

TEST(TestActionCodes, AnIndexPastTheEndIs25) {
    TempDir dir;
    const std::string zip = MakeArchive(dir, "zip -q -r z.zip data.txt sub");
    EngineHarness engine;
    EXPECT_EQ(engine.Test(zip, 99), 25);
}
