// SPDX-License-Identifier: MIT
// Encrypted entries: traditional PKWARE and WinZip AES, right, wrong and missing passwords,
// and the cases the format cannot tell apart.
#include "engine/dunzip/support/EngineHarness.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace dunzip::test;

namespace {

const std::string kText = [] {
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "secret line " + std::to_string(i) + "\n";
    return text;
}();

struct MakerCase {
    const char* Name;
    const char* Command; // makes e.zip from plain.txt with the password "s3cret"
};

class EncryptedArchive : public ::testing::TestWithParam<MakerCase> {
protected:
    void SetUp() override {
        WriteFile(dir_ / "plain.txt", kText);
        ASSERT_TRUE(Shell("cd " + Quote(dir_.Path()) + " && " + GetParam().Command));
    }
    TempDir dir_;
    std::string zip_ = dir_ / "e.zip";
    EngineHarness engine_;
};

} // namespace

TEST_P(EncryptedArchive, RightPasswordExtracts) {
    ExtractOptions options;
    options.Password = "s3cret";
    ASSERT_EQ(engine_.Extract(zip_, 0, dir_ / "out", options), 0);
    EXPECT_EQ(ReadFile(dir_ / "out/plain.txt"), kText);
}

TEST_P(EncryptedArchive, WrongPasswordLeavesTheExistingFileWhole) {
    WriteFile(dir_ / "out/plain.txt", "mine");
    ExtractOptions options;
    options.Password = "wrong";
    EXPECT_EQ(engine_.Extract(zip_, 0, dir_ / "out", options), 44);
    EXPECT_EQ(ReadFile(dir_ / "out/plain.txt"), "mine");
    EXPECT_EQ(Tree(dir_ / "out"), std::vector<std::string>{"plain.txt"});
}

TEST_P(EncryptedArchive, MissingPasswordIsCode41) {
    EXPECT_EQ(engine_.Extract(zip_, 0, dir_ / "out"), 41);
    EXPECT_FALSE(Exists(dir_ / "out/plain.txt"));
}

TEST_P(EncryptedArchive, APasswordWhoseFlagIsNotSetIsNoPassword) {
    ExtractOptions options;
    options.Password = "s3cret"; // the right one, but not to be used
    options.PasswordFlag = 0;
    EXPECT_EQ(engine_.Extract(zip_, 0, dir_ / "out", options), 41);
    EXPECT_FALSE(Exists(dir_ / "out"));
    options.PasswordFlag = 1;
    EXPECT_EQ(engine_.Extract(zip_, 0, dir_ / "out", options), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Makers, EncryptedArchive,
    ::testing::Values(
        MakerCase{"ZipCryptoDeflate", "zip -q -P s3cret e.zip plain.txt"},
        MakerCase{"ZipCryptoStored", "zip -q -0 -P s3cret e.zip plain.txt"},
        MakerCase{"Aes128Deflate", "7z a -tzip -mem=AES128 -ps3cret e.zip plain.txt"},
        MakerCase{"Aes192Deflate", "7z a -tzip -mem=AES192 -ps3cret e.zip plain.txt"},
        MakerCase{"Aes256Stored", "7z a -tzip -mem=AES256 -mx=0 -ps3cret e.zip plain.txt"},
        MakerCase{"Aes256Bzip2", "7z a -tzip -mem=AES256 -mm=BZip2 -ps3cret e.zip plain.txt"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Encryption, DamagedAesDataIsABadCrcNotAPassword) {
    TempDir dir;
    WriteFile(dir / "plain.txt", kText);
    ASSERT_TRUE(Shell("cd " + Quote(dir.Path()) +
                      " && 7z a -tzip -mem=AES256 -mx=0 -ps3cret e.zip plain.txt"));
    std::string data = ReadFile(dir / "e.zip");
    data[400] = static_cast<char>(data[400] ^ 1); // inside the encrypted data
    WriteFile(dir / "bad.zip", data);
    EngineHarness engine;
    ExtractOptions options;
    options.Password = "s3cret";
    EXPECT_EQ(engine.Extract(dir / "bad.zip", 0, dir / "out", options), 39);
    EXPECT_FALSE(Exists(dir / "out/plain.txt"));
}

TEST(Encryption, CorpusPasswordCheckByteThatPassesByChance) {
    const std::string data = TestData();
    if (data.empty())
        GTEST_SKIP() << "QUILLBOX_TESTDATA not present";
    TempDir dir;
    EngineHarness engine;
    ExtractOptions options;
    options.Password = "sample"; // wrong, yet it passes the one-byte check
    EXPECT_EQ(engine.Extract(data + "/encrypted/lz-encrypt-1234.zip", 0, dir.Path(), options), 44);
    const auto warnings = engine.OfKind(12);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].Text.find("one time in 256"), std::string::npos);
    EXPECT_TRUE(Tree(dir.Path()).empty());
    options.Password = "1234";
    EXPECT_EQ(engine.Extract(data + "/encrypted/lz-encrypt-1234.zip", 0, dir.Path(), options), 0);
}

TEST(Encryption, CorpusAesAuthenticationFailure) {
    const std::string data = TestData();
    if (data.empty())
        GTEST_SKIP() << "QUILLBOX_TESTDATA not present";
    TempDir dir;
    EngineHarness engine;
    ExtractOptions options;
    options.Password = "1234";
    EXPECT_EQ(engine.Extract(data + "/encrypted/lz-hmac-error.zip", 0, dir.Path(), options), 39);
    EXPECT_TRUE(Tree(dir.Path()).empty());
}

TEST(Encryption, WrongPasswordCreatesNoDirectoryEither) {
    TempDir dir;
    WriteFile(dir / "src/sub/plain.txt", kText);
    ASSERT_TRUE(Shell("cd " + Quote(dir / "src") + " && zip -q -P s3cret ../e.zip sub/plain.txt"));
    // zip draws the encryption header at random, so one wrong password in 256 passes the one-byte
    // check and is caught only by the CRC, once the destination exists (the test above has that
    // case). Such a password is passed over for the next.
    for (const char* wrong : {"wrong", "wrong1", "wrong2", "wrong3", "wrong4"}) {
        EngineHarness engine;
        ExtractOptions options;
        options.Password = wrong;
        const uint16_t rc = engine.Extract(dir / "e.zip", 0, dir / "out", options);
        if (!engine.OfKind(12).empty()) {
            std::filesystem::remove_all(dir / "out");
            continue;
        }
        EXPECT_EQ(rc, 44);
        EXPECT_FALSE(Exists(dir / "out"));
        return;
    }
    FAIL() << "every wrong password passed the check";
}
