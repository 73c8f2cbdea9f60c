// SPDX-License-Identifier: MIT
// PPMd (method 98) on archives 7z writes here with each order, memory size and restoration,
// checked byte for byte against 7z's own extraction; then headers, ends and sizes that are wrong.
#include "engine/dunzip/decoders/DecodeResult.h"
#include "engine/dunzip/decoders/TestArchive.h"
#include "engine/dunzip/support/EngineHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <random>

using dunzip::DecodeParams;
using dunzip::test::DecodeResult;
using dunzip::test::TestArchive;
using dunzip::test::ZipMember;
using dunzip::test::ZipMembers;

namespace {

// Text of a small vocabulary with runs of noise: long enough contexts to fill a 1 MiB model many
// times over, so that it is restored again and again.
std::vector<uint8_t> Sample(size_t size) {
    std::mt19937 rng(98);
    const char* words[] = {"prediction ", "partial ", "matching ", "context ", "escape ",
                           "order ",      "model ",   "symbol ",   "\n",       "frequency "};
    std::vector<uint8_t> out;
    while (out.size() < size) {
        if (rng() % 10 < 8) {
            for (const char* w = words[rng() % 10]; *w != 0; ++w)
                out.push_back(static_cast<uint8_t>(*w));
        } else {
            for (int i = 0, n = 1 + static_cast<int>(rng() % 40); i < n; ++i)
                out.push_back(static_cast<uint8_t>(rng()));
        }
    }
    out.resize(size);
    return out;
}

std::vector<uint8_t> Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lists the archive, then extracts each entry; the worst code, or the listing's.
uint16_t ExtractEvery(const std::string& zip, const std::string& dest, const char* password) {
    dunzip::test::EngineHarness engine;
    std::vector<dunzip::test::Item> items;
    if (const uint16_t rc = engine.List(zip, items); rc != 0)
        return rc;
    dunzip::test::ExtractOptions options;
    options.Password = password;
    uint16_t worst = 0;
    for (const dunzip::test::Item& item : items)
        worst = std::max(worst, engine.Extract(zip, item.Index, dest, options));
    return items.empty() ? uint16_t{999} : worst;
}

DecodeParams Params(uint64_t size) {
    DecodeParams p;
    p.Method = 98;
    p.UncompressedSize = size;
    return p;
}

struct MadeCase {
    const char* Name;
    const char* Options; // 7z's method options
    size_t Size;
    unsigned Order, MiB, Restore; // what the member's header must then say
    bool Fills;                   // the data outgrows the model, which must then be restored
};

// What 7z made of one case's data: its member and its own extraction of it.
struct Made {
    std::vector<uint8_t> Reference;
    ZipMember Member;
};

class MadeBy7z : public testing::TestWithParam<MadeCase> {
protected:
    // Has 7z compress the case's data and extract it again, once per case for all its tests.
    void SetUp() override {
        static std::map<std::string, Made> made;
        auto it = made.find(GetParam().Name);
        if (it == made.end()) {
            TestArchive dir;
            const std::vector<uint8_t> data = Sample(GetParam().Size);
            dir.Write("data.bin", data);
            const std::string opts = GetParam().Options;
            ASSERT_TRUE(dir.Run("7z a -tzip -mm=PPMd " + opts + " out.zip data.bin")) << opts;
            ASSERT_TRUE(dir.Run("7z x -y -oref out.zip"));
            Made m{Slurp(dir.Dir() / "ref" / "data.bin"), {}};
            ASSERT_TRUE(m.Reference == data);
            const std::vector<ZipMember> members =
                ZipMembers::Load((dir.Dir() / "out.zip").string());
            ASSERT_EQ(members.size(), 1u);
            m.Member = members[0];
            it = made.emplace(GetParam().Name, std::move(m)).first;
        }
        reference_ = it->second.Reference;
        member_ = it->second.Member;
        ASSERT_EQ(member_.Method, 98);
        ASSERT_GE(member_.Raw.size(), 2u);
    }
    std::vector<uint8_t> reference_;
    ZipMember member_;
};

TEST_P(MadeBy7z, HeaderSaysWhatWasAskedFor) {
    const unsigned word = member_.Raw[0] | member_.Raw[1] << 8;
    EXPECT_EQ((word & 0xF) + 1, GetParam().Order);
    EXPECT_EQ(((word >> 4) & 0xFF) + 1, GetParam().MiB);
    EXPECT_EQ(word >> 12, GetParam().Restore);
}

TEST_P(MadeBy7z, DecodesAs7zExtractsIt) {
    for (const size_t chunk : {size_t{1} << 16, size_t{333}}) {
        const DecodeResult r = DecodeResult::Run(member_, chunk, chunk);
        EXPECT_EQ(r.Error, 0) << "chunk " << chunk;
        EXPECT_TRUE(r.Bytes == reference_) << "chunk " << chunk;
    }
    if (GetParam().Fills) {
        // With more memory than the encoder had, the model is never restored and loses step:
        // proof that the restoration above was taken, and taken as the encoder took it.
        std::vector<uint8_t> roomy = member_.Raw;
        roomy[0] = static_cast<uint8_t>(roomy[0] | 0xF0);
        roomy[1] = static_cast<uint8_t>(roomy[1] | 0x0F);
        EXPECT_FALSE(DecodeResult::Run(Params(member_.UncompressedSize), roomy).Bytes ==
                     reference_);
    }
}

TEST_P(MadeBy7z, WrongSizeCutOrPaddedDataIsRefused) {
    for (const uint64_t size : {member_.UncompressedSize - 1, member_.UncompressedSize + 1})
        EXPECT_EQ(DecodeResult::Run(Params(size), member_.Raw).Error, 3) << "size " << size;
    for (const size_t drop : {size_t{1}, size_t{3}, member_.Raw.size() / 2}) {
        std::vector<uint8_t> cut(member_.Raw.begin(), member_.Raw.end() - drop);
        EXPECT_EQ(DecodeResult::Run(Params(member_.UncompressedSize), cut).Error, 2) << drop;
    }
    std::vector<uint8_t> padded = member_.Raw;
    padded.insert(padded.end(), {0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(DecodeResult::Run(Params(member_.UncompressedSize), padded).Error, 3);
}

constexpr size_t kLarge = size_t{3} << 19; // half as much again as the 1 MiB models below

INSTANTIATE_TEST_SUITE_P(
    Orders, MadeBy7z,
    testing::Values(MadeCase{"Default", "", 1 << 20, 8, 16, 0, false},
                    MadeCase{"Order2Restart", "-mo=2 -mmem=1m", kLarge, 2, 1, 0, true},
                    MadeCase{"Order16Restart", "-mo=16 -mmem=1m", kLarge, 16, 1, 0, true},
                    MadeCase{"Order3CutOff", "-mo=3 -mmem=1m -ma=1", kLarge, 3, 1, 1, true},
                    MadeCase{"Order8CutOff", "-mo=8 -mmem=1m -ma=1", kLarge, 8, 1, 1, true},
                    MadeCase{"Order16CutOff", "-mo=16 -mmem=1m -ma=1", kLarge, 16, 1, 1, true}),
    [](const testing::TestParamInfo<MadeCase>& info) { return std::string(info.param.Name); });

struct HeaderCase {
    const char* Name;
    std::vector<uint8_t> Raw;
    uint16_t Code;
};

class BadStart : public testing::TestWithParam<HeaderCase> {};

TEST_P(BadStart, EndsInItsCode) {
    EXPECT_EQ(DecodeResult::Run(Params(10), GetParam().Raw).Error, GetParam().Code);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, BadStart,
    testing::Values(HeaderCase{"NoHeader", {}, 2}, HeaderCase{"HalfHeader", {0x05}, 2},
                    HeaderCase{"Order1", {0x00, 0x00, 0, 0, 0, 0, 0}, 3},
                    HeaderCase{"RestoreMethod2", {0x05, 0x20, 0, 0, 0, 0, 0}, 3},
                    HeaderCase{"RestoreMethod15", {0x05, 0xF0, 0, 0, 0, 0, 0}, 3},
                    HeaderCase{"ShortCoderStart", {0x05, 0x00, 0, 0, 0}, 2},
                    HeaderCase{"NothingAfterCoderStart", {0x05, 0x00, 0, 0, 0, 0}, 2}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.Name); });

TEST(PpmdMemory, TheLargestModel256MiBIsTaken) {
    // A small order-2 model never fills, so the same stream decodes alike with any memory size:
    // the header is raised to the largest its 8 bits can state.
    TestArchive dir;
    const std::vector<uint8_t> data = Sample(200000);
    dir.Write("data.bin", data);
    ASSERT_TRUE(dir.Run("7z a -tzip -mm=PPMd -mo=2 -mmem=16m out.zip data.bin"));
    ZipMember m = ZipMembers::Load((dir.Dir() / "out.zip").string()).at(0);
    ASSERT_EQ(m.Method, 98);
    m.Raw[0] = static_cast<uint8_t>(m.Raw[0] | 0xF0);
    m.Raw[1] = static_cast<uint8_t>(m.Raw[1] | 0x0F);
    ASSERT_EQ((((m.Raw[0] | m.Raw[1] << 8) >> 4) & 0xFF) + 1, 256);
    const DecodeResult r = DecodeResult::Run(m);
    EXPECT_EQ(r.Error, 0);
    EXPECT_TRUE(r.Bytes == data);
}

TEST(PpmdArchive, EngineExtractsEveryMemberAs7zDoes) {
    TestArchive dir;
    dir.Write("a.txt", Sample(300000));
    dir.Write("b.bin", Sample(70000));
    ASSERT_TRUE(dir.Run("7z a -tzip -mm=PPMd -mo=8 -mmem=1m -ma=1 out.zip a.txt b.bin"));
    ASSERT_TRUE(dir.Run("7z x -y -oref out.zip"));
    EXPECT_EQ(ExtractEvery((dir.Dir() / "out.zip").string(), (dir.Dir() / "out").string(), nullptr),
              0);
    for (const char* name : {"a.txt", "b.bin"}) {
        const std::vector<uint8_t> ours = Slurp(dir.Dir() / "out" / name);
        EXPECT_FALSE(ours.empty()) << name;
        EXPECT_TRUE(ours == Slurp(dir.Dir() / "ref" / name)) << name;
    }
}

TEST(PpmdArchive, CorpusAesWrappedPpmdExtractsAs7zDoes) {
    const std::string data = dunzip::test::TestData();
    if (data.empty())
        GTEST_SKIP() << "QUILLBOX_TESTDATA not present";
    const std::string zip = data + "/encrypted/la-winzip_aes256_large_ppmd.zip";
    TestArchive dir;
    ASSERT_TRUE(dir.Run("7z x -y -ppassword -oref " + dunzip::test::Quote(zip)));
    EXPECT_EQ(ExtractEvery(zip, (dir.Dir() / "out").string(), "password"), 0);
    const std::vector<std::string> files = dunzip::test::Tree((dir.Dir() / "ref").string());
    EXPECT_EQ(dunzip::test::Tree((dir.Dir() / "out").string()), files);
    for (const std::string& name : files)
        EXPECT_TRUE(Slurp(dir.Dir() / "out" / name) == Slurp(dir.Dir() / "ref" / name)) << name;
}

} // namespace
