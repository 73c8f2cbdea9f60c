// SPDX-License-Identifier: MIT
// The Shannon-Fano code table of the implode method: which bit lengths make a code, and what
// each bit pattern decodes to, from one-bit codes to the longest of 16 bits.
#include "engine/dunzip/decoders/MemorySource.h"

#include "decoders/ShannonFanoTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using dunzip::BitReader;
using dunzip::ShannonFanoTree;
using dunzip::test::MemorySource;

namespace {

// Bits written as the stream carries them ("01" = a 0 bit first), packed first bit lowest.
std::vector<uint8_t> Pack(const std::string& bits) {
    std::vector<uint8_t> out((bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '1')
            out[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    return out;
}

struct Decoded {
    std::vector<uint32_t> Values;
    ShannonFanoTree::Result Last = ShannonFanoTree::Result::Ok; // how decoding stopped
};

// Decodes values from the stream until a decode fails or want values came out.
Decoded DecodeAll(const ShannonFanoTree& tree, const std::string& bits, size_t want) {
    MemorySource source(Pack(bits), 3);
    BitReader reader(source);
    Decoded d;
    uint32_t value = 0;
    while (d.Values.size() < want) {
        d.Last = tree.Decode(reader, value);
        if (d.Last != ShannonFanoTree::Result::Ok)
            break;
        d.Values.push_back(value);
    }
    return d;
}

// 17 values of lengths 1, 2, ..., 15, 16, 16: a complete code that reaches the longest length.
// Codes count up from the longest: value 16 is 16 zeros, value 15 is 15 zeros and a one, and
// value k < 15 is k zeros and a one.
std::vector<uint8_t> DeepLengths() {
    std::vector<uint8_t> lengths;
    for (int len = 1; len <= 16; ++len)
        lengths.push_back(static_cast<uint8_t>(len));
    lengths.push_back(16);
    return lengths;
}

std::string DeepCode(int value) {
    if (value == 16)
        return std::string(16, '0');
    return std::string(static_cast<size_t>(value), '0') + "1";
}

TEST(ShannonFanoTree, CodesGoLongestFirstAndLastValueFirst) {
    // {1, 2, 2}: value 2 = "00", value 1 = "01", value 0 = "1".
    ShannonFanoTree tree;
    const uint8_t lengths[] = {1, 2, 2};
    ASSERT_TRUE(tree.Build(lengths, 3));
    const Decoded d = DecodeAll(tree,
                                "1"
                                "01"
                                "00"
                                "1"
                                "00",
                                5);
    EXPECT_EQ(d.Values, (std::vector<uint32_t>{0, 1, 2, 0, 2}));
}

TEST(ShannonFanoTree, SixteenBitCodesDecodeThroughTheSecondLevel) {
    ShannonFanoTree tree;
    const std::vector<uint8_t> lengths = DeepLengths();
    ASSERT_TRUE(tree.Build(lengths.data(), static_cast<int>(lengths.size())));
    // Every value once, longest first, then the short ones again after the longest.
    std::string bits;
    std::vector<uint32_t> expected;
    for (int value = 16; value >= 0; --value) {
        bits += DeepCode(value);
        expected.push_back(static_cast<uint32_t>(value));
    }
    for (const int value : {0, 16, 9, 15, 10, 11}) {
        bits += DeepCode(value);
        expected.push_back(static_cast<uint32_t>(value));
    }
    EXPECT_EQ(DecodeAll(tree, bits, expected.size()).Values, expected);
}

TEST(ShannonFanoTree, EqualLengthsOfAFullTreeOf256) {
    // All 256 values of 8 bits: value v has the code 255 - v, highest bit first.
    ShannonFanoTree tree;
    const std::vector<uint8_t> lengths(256, 8);
    ASSERT_TRUE(tree.Build(lengths.data(), 256));
    std::string bits;
    std::vector<uint32_t> expected;
    for (const uint32_t value : {0u, 1u, 127u, 128u, 254u, 255u}) {
        for (int bit = 7; bit >= 0; --bit)
            bits += ((255 - value) >> bit & 1) != 0 ? '1' : '0';
        expected.push_back(value);
    }
    EXPECT_EQ(DecodeAll(tree, bits, expected.size()).Values, expected);
}

struct LengthCase {
    const char* Name;
    std::vector<uint8_t> Lengths;
    bool Accepted;
};

class ShannonFanoLengths : public testing::TestWithParam<LengthCase> {};

TEST_P(ShannonFanoLengths, BuildAcceptsOnlyACode) {
    ShannonFanoTree tree;
    const LengthCase& c = GetParam();
    EXPECT_EQ(tree.Build(c.Lengths.data(), static_cast<int>(c.Lengths.size())), c.Accepted);
}

std::vector<uint8_t> With(std::vector<uint8_t> lengths, uint8_t extra) {
    lengths.push_back(extra);
    return lengths;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShannonFanoLengths,
    testing::Values(
        LengthCase{"Complete", {1, 2, 2}, true}, LengthCase{"IncompleteAtTheTop", {2, 2}, true},
        LengthCase{"OneValue", {1}, true}, LengthCase{"DeepComplete", DeepLengths(), true},
        LengthCase{"AllSixteenBits", std::vector<uint8_t>(256, 16), true},
        // One more code than the code space holds.
        LengthCase{"OversubscribedOneBit", {1, 1, 1}, false},
        LengthCase{"OversubscribedAtSixteenBits", With(DeepLengths(), 16), false},
        // The one-bit code would start inside the two-bit code "00": they share bits.
        LengthCase{"ShortCodeInsideALongerOne", {1, 2}, false},
        LengthCase{"SharedBitsAtSixteen", {15, 16}, false}, LengthCase{"LengthZero", {0}, false},
        LengthCase{"LengthSeventeen", {17, 1}, false}, LengthCase{"NoValues", {}, false}),
    [](const testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.Name); });

TEST(ShannonFanoTree, UnusedPatternIsMalformedOrEndedAtTheDataEnd) {
    // {2, 3, 3}: value 0 = "01", value 1 = "001", value 2 = "000"; "1xx" is no code.
    ShannonFanoTree tree;
    const uint8_t lengths[] = {2, 3, 3};
    ASSERT_TRUE(tree.Build(lengths, 3));
    // With the whole pattern buffered, an unused one is malformed data.
    Decoded d = DecodeAll(tree,
                          "01"
                          "001"
                          "000"
                          "1"
                          "00000000",
                          10);
    EXPECT_EQ(d.Values, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(d.Last, ShannonFanoTree::Result::Malformed);
    // Where the data ends inside the pattern, it is the end that is reported.
    d = DecodeAll(tree,
                  "01"
                  "01"
                  "01"
                  "10",
                  10);
    EXPECT_EQ(d.Values, (std::vector<uint32_t>{0, 0, 0}));
    EXPECT_EQ(d.Last, ShannonFanoTree::Result::Ended);
}

TEST(ShannonFanoTree, SixteenBitCodeCutByTheDataEndIsEnded) {
    ShannonFanoTree tree;
    const std::vector<uint8_t> lengths = DeepLengths();
    ASSERT_TRUE(tree.Build(lengths.data(), static_cast<int>(lengths.size())));
    // One byte of zeros: the first eight bits of value 16's code, and nothing more.
    const Decoded d = DecodeAll(tree, "00000000", 1);
    EXPECT_TRUE(d.Values.empty());
    EXPECT_EQ(d.Last, ShannonFanoTree::Result::Ended);
}

TEST(ShannonFanoTree, RebuildingLeavesNothingOfTheOldCode) {
    ShannonFanoTree tree;
    const std::vector<uint8_t> deep = DeepLengths();
    ASSERT_TRUE(tree.Build(deep.data(), static_cast<int>(deep.size())));
    // {2, 2}: value 1 = "00", value 0 = "01"; "1x", a code of the old tree, is none now.
    const uint8_t lengths[] = {2, 2};
    ASSERT_TRUE(tree.Build(lengths, 2));
    const Decoded d = DecodeAll(tree,
                                "00"
                                "01"
                                "11"
                                "0000000000",
                                3);
    EXPECT_EQ(d.Values, (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(d.Last, ShannonFanoTree::Result::Malformed);
}

} // namespace
