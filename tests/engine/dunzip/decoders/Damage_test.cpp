// SPDX-License-Identifier: MIT
// Truncated and bit-flipped streams of every own method end in a code, never a crash or a hang.
#include "engine/dunzip/decoders/DecodeResult.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;
using dunzip::test::DecodeResult;
using dunzip::test::ZipMember;
using dunzip::test::ZipMembers;

namespace {

struct DamageCase {
    const char* Archive;
    const char* Member;
    // Of the 60 mutants the fixed seed makes, how many the decoder refuses: fewer means damage
    // it used to catch now passes (or the mutants changed), more that it refuses what it took.
    int Refused;
};

class Damage : public testing::TestWithParam<DamageCase> {
protected:
    void SetUp() override {
        const char* dir = std::getenv("QUILLBOX_TESTDATA");
        const fs::path path = fs::path(dir != nullptr ? dir : "") / GetParam().Archive;
        if (dir == nullptr || !fs::exists(path))
            GTEST_SKIP() << "corpus not present: " << path;
        for (ZipMember& m : ZipMembers::Load(path.string()))
            if (m.Name == GetParam().Member)
                member_ = std::move(m);
        ASSERT_FALSE(member_.Raw.empty()) << GetParam().Member;
        // The undamaged member decodes: the damage below is what makes the difference.
        ASSERT_EQ(DecodeResult::Run(member_).Crc(), member_.Crc);
    }
    ZipMember member_;
};

TEST_P(Damage, TruncatedStreamEndsWithCode2) {
    const size_t size = member_.Raw.size();
    for (const size_t keep : {size_t{0}, size_t{1}, size_t{7}, size / 3, size / 2, size - 3}) {
        ZipMember cut = member_;
        cut.Raw.resize(keep);
        const DecodeResult r = DecodeResult::Run(cut);
        EXPECT_EQ(r.Error, 2) << "kept " << keep << " of " << size;
    }
}

TEST_P(Damage, FlippedBitsEndInACodeOrInTheEntrysSize) {
    std::mt19937 rng(12345);
    int refused = 0;
    for (int round = 0; round < 60; ++round) {
        ZipMember bad = member_;
        const int flips = 1 + round % 4;
        // Early rounds hit the header and tables, where damage is most likely to matter.
        const size_t span = round < 30 ? std::min<size_t>(bad.Raw.size(), 64) : bad.Raw.size();
        for (int i = 0; i < flips; ++i)
            bad.Raw[rng() % span] ^= static_cast<uint8_t>(1u << (rng() % 8));
        const DecodeResult r = DecodeResult::Run(bad, 1 + rng() % 5000, 1 + rng() % 9000);
        ASSERT_NE(r.Error, 999) << "round " << round << ": output past the entry's size";
        if (r.Error != 0) {
            EXPECT_TRUE(r.Error == 2 || r.Error == 3) << "round " << round << ": " << r.Error;
            ++refused;
        } else {
            EXPECT_EQ(r.Bytes.size(), bad.UncompressedSize) << "round " << round;
        }
    }
    EXPECT_EQ(refused, GetParam().Refused);
}

INSTANTIATE_TEST_SUITE_P(
    OwnMethods, Damage,
    testing::Values(DamageCase{"legacy/zr-shrink.zip", "FIRST.TXT", 27},
                    DamageCase{"legacy/d2-hwshrink.zip", "TESTDAT3.TXT", 36},
                    DamageCase{"legacy/zr-reduce4.zip", "first.txt", 57},
                    DamageCase{"legacy/sc-reduce1.zip", "TEST.JPG", 32},
                    DamageCase{"legacy/sc-reduce3.zip", "TEST.JPG", 32},
                    DamageCase{"legacy/cc-implode-4k-2trees.zip", "HEADER.TXT", 30},
                    DamageCase{"legacy/cc-implode-8k-3trees.zip", "LICENSE.TXT", 42},
                    DamageCase{"modern/cc-deflate64-lorem.zip", "lorem-ipsum.txt", 52},
                    DamageCase{"modern/lz-testfile-lzma.zip", "abac-repeat.txt", 58},
                    DamageCase{"modern/lz-lzma-no-eos.zip", "testfile-with-eos.data", 59},
                    DamageCase{"modern/zr-xz.zip", "hello.txt", 56},
                    DamageCase{"modern/la-zstd.zipx", "vimrc", 43},
                    DamageCase{"modern/sc-ppmd.zip", "jpg/test.jpg", 60},
                    DamageCase{"modern/la-ppmd8.zipx", "vimrc", 60}));

} // namespace
