// SPDX-License-Identifier: MIT
// Password-based PKWARE strong encryption: each cipher with right, wrong and missing passwords,
// the header's variants, entries only a certificate opens, damage, secrecy, and the corpus
// against 7z.
#include "engine/dunzip/StrongZip.h"
#include "engine/dunzip/support/EngineHarness.h"

#include <gtest/gtest.h>

using namespace dunzip::test;

namespace {

// Larger than the engine's decryption chunk, so that blocks chain across chunks.
const std::string kText = [] {
    std::string text;
    // The multiplier shares no factor with the prime 10007, so the numbers do not repeat within
    // the first 10007 lines, and the largest product, 11999 * 7919 = 95,020,081, fits an int. The
    // text comes to about 200 KB.
    for (int i = 0; i < 12000; ++i)
        text += "strong line " + std::to_string(i * 7919 % 10007) + "\n";
    return text;
}();

std::string Archive(const std::string& name, const std::string& content,
                    const StrongRecipe& recipe) {
    const StrongZip::Bytes z = StrongZip::Make(name, content, recipe);
    return std::string(z.begin(), z.end());
}

ExtractOptions WithPassword(const char* password) {
    ExtractOptions options;
    options.Password = password;
    return options;
}

struct CipherCase {
    const char* Name;
    uint16_t AlgId;
    bool Deflate;
};

class StrongCipher : public ::testing::TestWithParam<CipherCase> {
protected:
    void SetUp() override {
        StrongRecipe recipe;
        recipe.AlgId = GetParam().AlgId;
        recipe.Deflate = GetParam().Deflate;
        WriteFile(zip_, Archive("plain.txt", kText, recipe));
    }
    TempDir dir_;
    std::string zip_ = dir_ / "s.zip";
    EngineHarness engine_;
};

} // namespace

TEST_P(StrongCipher, RightPasswordExtracts) {
    ASSERT_EQ(engine_.Extract(zip_, 0, dir_ / "out", WithPassword("s3cret")), 0);
    EXPECT_EQ(ReadFile(dir_ / "out/plain.txt"), kText);
    EXPECT_TRUE(engine_.OfKind(12).empty());
}

// An existing file must survive a refused password: its content stays "mine" and no temporary file
// is left next to it.
TEST_P(StrongCipher, WrongPasswordIs44AndLeavesTheExistingFileWhole) {
    WriteFile(dir_ / "out/plain.txt", "mine");
    // "s3cre" would expose a prefix comparison and "s3cret " a trimmed space. An empty password
    // counts as given, so it ends in 44, not in the 41 of a missing one.
    for (const char* wrong : {"wrong", "s3cre", "", "s3cret "}) {
        EXPECT_EQ(engine_.Extract(zip_, 0, dir_ / "out", WithPassword(wrong)), 44) << wrong;
        EXPECT_EQ(ReadFile(dir_ / "out/plain.txt"), "mine");
        EXPECT_EQ(Tree(dir_ / "out"), std::vector<std::string>{"plain.txt"});
    }
}

TEST_P(StrongCipher, MissingPasswordIs41) {
    EXPECT_EQ(engine_.Extract(zip_, 0, dir_ / "out"), 41);
    EXPECT_FALSE(Exists(dir_ / "out"));
}

INSTANTIATE_TEST_SUITE_P(Ciphers, StrongCipher,
                         ::testing::Values(CipherCase{"Aes128Stored", 0x660E, false},
                                           CipherCase{"Aes192Deflate", 0x660F, true},
                                           CipherCase{"Aes256Stored", 0x6610, false},
                                           CipherCase{"Aes256Deflate", 0x6610, true},
                                           CipherCase{"TripleDes168Stored", 0x6603, false},
                                           CipherCase{"TripleDes168Deflate", 0x6603, true},
                                           CipherCase{"TripleDes112Deflate", 0x6609, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

namespace {

// A header or a member that differs from the usual one and still decrypts.
struct LayoutCase {
    const char* Name;
    StrongRecipe Recipe;
    std::string Content;
};

// An ivSize of 0 stores no IV in the header. The other sizes are set against the cipher's block: 8
// bytes fall short of the 16 of AES, and 16 exceed the 8 of triple DES, so the reader has to fill
// or cut.
StrongRecipe WithIv(uint16_t alg, size_t ivSize) {
    StrongRecipe recipe;
    recipe.AlgId = alg;
    recipe.IvSize = ivSize;
    return recipe;
}

// Flag 1 stands for a password and 2 for a certificate, so 3 allows both. The two recipient
// records take 2 * 48 = 96 bytes of the header, which the reader must step over to reach the
// validation data.
StrongRecipe WithRecipients() {
    StrongRecipe recipe;
    recipe.Flags = 3; // a password or a certificate opens it
    recipe.Recipients = 2;
    recipe.RecipientBytes = 48;
    return recipe;
}

StrongRecipe WithPasswordText(const std::string& password, size_t randomSize) {
    StrongRecipe recipe;
    recipe.Password = password;
    recipe.RandomSize = randomSize;
    return recipe;
}

class StrongLayout : public ::testing::TestWithParam<LayoutCase> {};

} // namespace

TEST_P(StrongLayout, Extracts) {
    TempDir dir;
    WriteFile(dir / "s.zip", Archive("f.bin", GetParam().Content, GetParam().Recipe));
    EngineHarness engine;
    const std::string password = GetParam().Recipe.Password;
    ASSERT_EQ(engine.Extract(dir / "s.zip", 0, dir / "out", WithPassword(password.c_str())), 0);
    EXPECT_EQ(ReadFile(dir / "out/f.bin"), GetParam().Content);
}

// The contents cover the edges of the 16-byte AES block: empty, one byte, exactly one block, and a
// text of many blocks. The UTF-8 password is four characters in five bytes.
INSTANTIATE_TEST_SUITE_P(
    Layouts, StrongLayout,
    ::testing::Values(LayoutCase{"NoStoredIvAes", WithIv(0x6610, 0), kText},
                      LayoutCase{"NoStoredIvTripleDes", WithIv(0x6603, 0), kText},
                      LayoutCase{"ShortIvIsFilled", WithIv(0x660E, 8), kText},
                      LayoutCase{"LongIvIsCut", WithIv(0x6603, 16), kText},
                      LayoutCase{"RecipientListIsSkipped", WithRecipients(), kText},
                      LayoutCase{"EmptyFile", StrongRecipe{}, ""},
                      LayoutCase{"OneBlockFile", StrongRecipe{}, std::string(16, 'b')},
                      LayoutCase{"EmptyPasswordShortRandom", WithPasswordText("", 16), "x"},
                      LayoutCase{"Utf8Password", WithPasswordText("p\xC3\xA4ss", 200), kText}),
    [](const auto& info) { return std::string(info.param.Name); });

namespace {

// Strong encryption the engine sees but cannot open.
struct RefusalCase {
    const char* Name;
    StrongRecipe Recipe;
    const char* Says;
};

StrongRecipe Refused(uint16_t alg, uint16_t flags, uint16_t format) {
    StrongRecipe recipe;
    recipe.AlgId = alg;
    recipe.Flags = flags;
    recipe.Format = format;
    return recipe;
}

class StrongRefusal : public ::testing::TestWithParam<RefusalCase> {};

} // namespace

TEST_P(StrongRefusal, EndsIn42NamingTheEntryWithOrWithoutPassword) {
    TempDir dir;
    WriteFile(dir / "s.zip", Archive("locked.txt", kText, GetParam().Recipe));
    // The cast gives both elements the type const char*, without which the list's type cannot be
    // deduced. With null the code must still be 42, not the 41 of a missing password, since no
    // password would open the entry.
    for (const char* password : {"s3cret", static_cast<const char*>(nullptr)}) {
        EngineHarness engine;
        EXPECT_EQ(engine.Extract(dir / "s.zip", 0, dir / "out", WithPassword(password)), 42);
        const auto warnings = engine.OfKind(12);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].Text.rfind("locked.txt\n", 0), 0u) << warnings[0].Text;
        EXPECT_NE(warnings[0].Text.find(GetParam().Says), std::string::npos) << warnings[0].Text;
        EXPECT_FALSE(Exists(dir / "out"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, StrongRefusal,
    ::testing::Values(RefusalCase{"CertificateOnly", Refused(0x6610, 2, 3), "certificate"},
                      RefusalCase{"Rc4", Refused(0x6801, 1, 3), "0x6801"},
                      RefusalCase{"Rc2", Refused(0x6702, 1, 3), "0x6702"},
                      RefusalCase{"UnknownRecordFormat", Refused(0x6610, 1, 4), "format 4"}),
    [](const auto& info) { return std::string(info.param.Name); });

namespace {

// Where the parts of a one-member archive of StrongZip sit, for damaging them.
struct Layout {
    size_t Data = 0;    // the decryption header's first byte
    size_t Payload = 0; // the encrypted member after the validation data
    size_t Central = 0; // the central directory
};

// Stores v low byte first, as ZIP does: 0x7FFF becomes FF 7F. It overwrites in place, so at + 1
// must lie inside z.
void Put16(std::string& z, size_t at, uint16_t v) {
    z[at] = static_cast<char>(v & 0xFF);
    z[at + 1] = static_cast<char>(v >> 8);
}

// Changes the uncompressed size in both places that store it, offset 22 of the local header and
// offset 24 of the central record, so the two copies still agree with each other and disagree with
// the data.
void AddToSizes(std::string& z, const Layout& at, int delta) {
    for (const size_t field : {size_t{22}, at.Central + 24}) {
        const auto low = static_cast<uint8_t>(z[field]);
        z[field] = static_cast<char>(low + delta); // the test member's size ends in no carry
    }
}

struct DamageCase {
    const char* Name;
    void (*Damage)(std::string& zip, const Layout& at);
    uint16_t Code;
};

class StrongDamage : public ::testing::TestWithParam<DamageCase> {};

} // namespace

TEST_P(StrongDamage, EndsInItsCodeAndWritesNothing) {
    TempDir dir;
    const std::string name = "plain.txt";
    StrongRecipe recipe; // AES-256, a 16-byte IV, 144 bytes of random data, 128 of validation data
    std::string zip = Archive(name, kText + "tail", recipe);
    Layout at;
    at.Data = 30 + name.size();
    // The terms are the IV's size, the IV, the size of the rest, five 2-byte fields, the random
    // data, four more bytes, the validation size and the validation data. They add up to 310; with
    // Data at 30 + 9 = 39, Payload is 349.
    at.Payload = at.Data + 2 + 16 + 4 + 10 + 144 + 4 + 2 + 128;
    // Counted from the end: a 22-byte end record without a comment, then one central record of 46
    // bytes, the 9-byte name and a 12-byte extra field, so it starts 89 bytes before the end.
    at.Central = zip.size() - 22 - (46 + name.size() + 12);
    // Checks the offset counted from the end; if it were wrong, the damage would hit other bytes
    // than the case names. Data and Payload have no such check.
    ASSERT_EQ(zip.substr(at.Central, 4), std::string("PK\x01\x02", 4));
    GetParam().Damage(zip, at);
    WriteFile(dir / "s.zip", zip);
    EngineHarness engine;
    EXPECT_EQ(engine.Extract(dir / "s.zip", 0, dir / "out", WithPassword("s3cret")),
              GetParam().Code);
    EXPECT_TRUE(Tree(dir / "out").empty());
}

// From Data, 20 is the upper half of the size stored at 18, so 0x7FFF claims almost 2 GB; 30 is
// the random data's size, and 40 lies in the random data, which begins at 32. Payload - 130 is the
// validation size. Damaged random or validation data ends in 44, like a wrong password, because
// the password check no longer matches. In the padding case, chaining carries the 0x55 into the
// last plain byte: a count from 1 to 16 becomes at least 0x45, too large for a 16-byte block.
INSTANTIATE_TEST_SUITE_P(
    Damages, StrongDamage,
    ::testing::Values(
        DamageCase{"MemberByte", [](std::string& z, const Layout& at) { z[at.Payload + 999] ^= 1; },
                   39},
        // The last byte of the block before the last one turns the padding into noise.
        DamageCase{"Padding", [](std::string& z, const Layout& at) { z[at.Central - 17] ^= 0x55; },
                   3},
        DamageCase{"ValidationData",
                   [](std::string& z, const Layout& at) { z[at.Payload - 50] ^= 1; }, 44},
        DamageCase{"RandomData", [](std::string& z, const Layout& at) { z[at.Data + 40] ^= 1; },
                   44},
        DamageCase{"HeaderSizeBeyondTheData",
                   [](std::string& z, const Layout& at) { Put16(z, at.Data + 20, 0x7FFF); }, 3},
        DamageCase{"RandomDataSizeNotWholeBlocks",
                   [](std::string& z, const Layout& at) { Put16(z, at.Data + 30, 143); }, 3},
        DamageCase{"ValidationSizeNotWholeBlocks",
                   [](std::string& z, const Layout& at) { Put16(z, at.Payload - 130, 127); }, 3},
        DamageCase{"SizeSaysLess", [](std::string& z, const Layout& at) { AddToSizes(z, at, -1); },
                   3},
        DamageCase{"SizeSaysMore", [](std::string& z, const Layout& at) { AddToSizes(z, at, 1); },
                   2}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(StrongSecrecy, PasswordsAppearInNoMessageOrStatusText) {
    TempDir dir;
    const std::string right = "Zq-right-7781", wrong = "Zq-wrong-7782";
    StrongRecipe recipe;
    recipe.Password = right;
    WriteFile(dir / "s.zip", Archive("plain.txt", kText, recipe));
    std::string damaged = Archive("plain.txt", kText, recipe);
    // The middle of the archive lies in the encrypted member, past the headers, so the password is
    // still accepted and the damage shows later, as 39.
    damaged[damaged.size() / 2] ^= 1;
    WriteFile(dir / "damaged.zip", damaged);
    // Changed after the other two archives are built, so they keep their flags. Flag 2 leaves a
    // certificate as the one way in, even when the right password is offered.
    recipe.Flags = 2;
    WriteFile(dir / "certificate.zip", Archive("plain.txt", kText, recipe));
    EngineHarness engine;
    EXPECT_EQ(engine.Extract(dir / "s.zip", 0, dir / "a", WithPassword(right.c_str())), 0);
    EXPECT_EQ(engine.Extract(dir / "s.zip", 0, dir / "b", WithPassword(wrong.c_str())), 44);
    EXPECT_EQ(engine.Extract(dir / "damaged.zip", 0, dir / "c", WithPassword(right.c_str())), 39);
    EXPECT_EQ(engine.Extract(dir / "certificate.zip", 0, dir / "d", WithPassword(right.c_str())),
              42);
    // Without these two checks the loops below would pass on empty lists and prove nothing.
    ASSERT_FALSE(engine.Messages.empty());
    ASSERT_FALSE(engine.StatusTexts.empty());
    for (const std::string& secret : {right, wrong}) {
        for (const Message& m : engine.Messages)
            EXPECT_EQ(m.Text.find(secret), std::string::npos) << m.Text;
        for (const std::string& text : engine.StatusTexts)
            EXPECT_EQ(text.find(secret), std::string::npos) << text;
    }
}

TEST(StrongCorpus, ExtractsAsSevenZipDoesAndRefusesAWrongPassword) {
    const std::string data = TestData();
    if (data.empty())
        GTEST_SKIP() << "QUILLBOX_TESTDATA not present";
    for (const char* name : {"la-encryption_data.zip", "la-encryption_partially.zip"}) {
        const std::string zip = data + "/encrypted/" + name;
        TempDir dir;
        EngineHarness engine;
        std::vector<Item> items;
        ASSERT_EQ(engine.List(zip, items), 0) << name;
        for (const Item& item : items) {
            EXPECT_EQ(engine.Extract(zip, item.Index, dir / "ours", WithPassword("12345678")), 0)
                << name << " " << item.StoredName;
            // A wrong password is tried just on entries with flag 0x80, where it must end in 44.
            // "1234567" is one digit short of the right one.
            if ((item.EntryFlags & 0x80) != 0) {
                EXPECT_EQ(engine.Extract(zip, item.Index, dir / "wrong", WithPassword("1234567")),
                          44)
                    << name << " " << item.StoredName;
            }
        }
        ASSERT_TRUE(Shell("7z x -y -p12345678 -o" + Quote(dir / "oracle") + " " + Quote(zip)));
        const auto oracle = Tree(dir / "oracle");
        EXPECT_EQ(Tree(dir / "ours"), oracle) << name;
        // Keeps the comparison from passing on two empty trees.
        EXPECT_EQ(oracle.size(), 2u) << name;
        for (const std::string& path : oracle)
            EXPECT_EQ(ReadFile(dir / ("ours/" + path)), ReadFile(dir / ("oracle/" + path))) << path;
        EXPECT_FALSE(Exists(dir / "wrong"));
    }
}

namespace {

// The end of an archive whose directory (here noise) is described by a ZIP64 end record of the
// given version needed to extract, naming algId for the directory's encryption.
std::string Zip64EndedArchive(uint16_t algId, uint16_t versionNeeded) {
    std::string z(64, '\x5A');
    const auto put = [&z](uint64_t v, int width) {
        for (int i = 0; i < width; ++i)
            z += static_cast<char>(v >> (8 * i));
    };
    const size_t record = z.size();
    z += "PK\x06\x06";
    // The fields up to the directory's offset take 44 bytes and the encryption fields after it 28,
    // which makes 72. Adding or dropping a field below means changing this number.
    put(72, 8); // the record's size after this field
    put(0x3F, 2);
    put(versionNeeded, 2);
    put(0, 4);
    put(0, 4);
    put(2, 8);
    put(2, 8);
    put(64, 8); // the directory's size
    put(0, 8);  // and offset
    put(8, 2);  // the directory is deflated, then encrypted:
    put(64, 8);
    put(100, 8);
    put(algId, 2);
    put(256, 2);
    put(1, 2);
    put(0x8004, 2);
    put(0, 2);
    z += "PK\x06\x07";
    put(0, 4);
    // The locator points back to the ZIP64 end record, at offset 64 here, right after the noise; a
    // reader finds the record through it.
    put(record, 8);
    put(1, 4);
    z += "PK\x05\x06";
    put(0, 4);
    // All ones in the counts, size and offset tell a reader to take these values from the ZIP64
    // record instead.
    put(0xFFFF, 2);
    put(0xFFFF, 2);
    put(0xFFFFFFFF, 4);
    put(0xFFFFFFFF, 4);
    put(0, 2);
    return z;
}

struct DirectoryCase {
    const char* Name;
    uint16_t AlgId;
    uint16_t VersionNeeded;
    bool Encrypted;
};

class EncryptedDirectory : public ::testing::TestWithParam<DirectoryCase> {};

// Counts zip's entries and tells whether a warning said its directory is encrypted.
bool WarnsOfAnEncryptedDirectory(const std::string& zip, uint16_t& code) {
    EngineHarness engine;
    uint32_t count = 0;
    code = engine.Count(zip, count);
    const auto warnings = engine.OfKind(12);
    for (const Message& m : warnings) {
        // The text must open with the archive's own path, not an entry's name, and be the sole
        // warning: a match among several returns false.
        if (m.Text.rfind(zip + "\n", 0) == 0 &&
            m.Text.find("directory encrypted") != std::string::npos)
            return warnings.size() == 1;
    }
    return false;
}

} // namespace

TEST_P(EncryptedDirectory, IsNamedOnlyWhenTheEndRecordSaysSo) {
    TempDir dir;
    WriteFile(dir / "d.zip", Zip64EndedArchive(GetParam().AlgId, GetParam().VersionNeeded));
    uint16_t code = 0;
    EXPECT_EQ(WarnsOfAnEncryptedDirectory(dir / "d.zip", code), GetParam().Encrypted);
    // The code is 3 in every case, encrypted directory or not, so the warning alone tells the two
    // apart.
    EXPECT_EQ(code, 3);
}

// The encryption fields are present in every case. They count when the version needed is 62 and
// the algorithm is not 0; at 45 the same 0x6610 must be ignored.
INSTANTIATE_TEST_SUITE_P(Tails, EncryptedDirectory,
                         ::testing::Values(DirectoryCase{"AesDirectory", 0x6610, 62, true},
                                           DirectoryCase{"TripleDesDirectory", 0x6603, 62, true},
                                           DirectoryCase{"NoAlgorithm", 0, 62, false},
                                           DirectoryCase{"FirstVersionRecord", 0x6610, 45, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(EncryptedDirectoryCorpus, IsStructureInvalidWithAWarningSayingWhy) {
    const std::string data = TestData();
    if (data.empty())
        GTEST_SKIP() << "QUILLBOX_TESTDATA not present";
    uint16_t code = 0;
    EXPECT_TRUE(WarnsOfAnEncryptedDirectory(data + "/encrypted/la-encryption_header.zip", code));
    EXPECT_EQ(code, 3);
}
