// SPDX-License-Identifier: MIT
// Tests of the sort in steps: the sequence a stable sort gives, in steps of any size, at about
// one comparison a value for values that come sorted, and safe when the order changes midway.
#include "platform/SlicedSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <ostream>
#include <random>
#include <vector>

namespace {

using Values = std::vector<SlicedSort::Value>;

// Values whose key is the high part: equal keys, told apart by their low part, show stability.
SlicedSort::Value Make(unsigned key, unsigned serial) {
    return SlicedSort::Value(key) << 20 | serial;
}
bool KeyLess(SlicedSort::Value a, SlicedSort::Value b) {
    return (a >> 20) < (b >> 20);
}

Values Random(std::size_t n, unsigned keys, unsigned seed) {
    std::mt19937 gen(seed);
    Values v;
    for (std::size_t i = 0; i < n; ++i)
        v.push_back(Make(unsigned(gen() % keys), unsigned(i)));
    return v;
}

// Sorts in steps of work and counts the steps.
Values SortInSteps(Values v, std::size_t work, int* steps = nullptr) {
    SlicedSort sort(std::move(v), KeyLess);
    int n = 0;
    while (!sort.Step(work))
        ++n;
    if (steps)
        *steps = n;
    EXPECT_TRUE(sort.Done());
    return sort.Take();
}

struct Case {
    const char* name;
    std::size_t size;
    unsigned keys;
    std::size_t work;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class SlicedSortCases : public ::testing::TestWithParam<Case> {};

TEST_P(SlicedSortCases, GivesTheStableSortsSequence) {
    const Case& c = GetParam();
    for (unsigned seed : {1u, 2u, 3u}) {
        Values v = Random(c.size, c.keys, seed);
        Values expected = v;
        std::stable_sort(expected.begin(), expected.end(), KeyLess);
        EXPECT_EQ(SortInSteps(v, c.work), expected) << c.name << " seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SlicedSortCases,
    ::testing::Values(Case{"empty", 0, 1, 1}, Case{"one", 1, 1, 1}, Case{"two", 2, 2, 1},
                      Case{"a block less one", 31, 5, 1}, Case{"a block", 32, 5, 3},
                      Case{"a block and one", 33, 5, 2}, Case{"many ties, tiny steps", 1000, 3, 1},
                      Case{"odd size, steps of 7", 4099, 50, 7},
                      Case{"big, few steps", 100000, 100000, 1 << 20},
                      Case{"big, many ties", 100000, 10, 4096}),
    [](const ::testing::TestParamInfo<Case>& info) {
        std::string name = info.param.name;
        std::replace_if(
            name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
        return name;
    });

TEST(SlicedSort, SortedValuesCostAboutOneComparisonEach) {
    Values v(100000);
    std::iota(v.begin(), v.end(), SlicedSort::Value(0));
    std::size_t compares = 0;
    SlicedSort sort(v, [&compares](SlicedSort::Value a, SlicedSort::Value b) {
        ++compares;
        return a < b;
    });
    sort.Step(SIZE_MAX);
    EXPECT_EQ(sort.Take(), v);
    EXPECT_LE(compares, v.size() + v.size() / 16);
}

TEST(SlicedSort, ReversedValuesAreSorted) {
    Values v(50000);
    std::iota(v.rbegin(), v.rend(), SlicedSort::Value(0));
    Values expected = v;
    std::sort(expected.begin(), expected.end());
    SlicedSort sort(v, [](SlicedSort::Value a, SlicedSort::Value b) { return a < b; });
    int steps = 0;
    while (!sort.Step(1000))
        ++steps;
    EXPECT_EQ(sort.Take(), expected);
    // Bounded steps: the work is spread over many of them.
    EXPECT_GT(steps, 100);
}

// The order flips between steps (a list sorted anew while its rows were being placed): the sort
// ends and keeps every value exactly once.
TEST(SlicedSort, AnOrderThatChangesMidwayStaysSafe) {
    Values v = Random(20000, 500, 9);
    bool up = true;
    SlicedSort sort(v, [&up](SlicedSort::Value a, SlicedSort::Value b) {
        return up ? KeyLess(a, b) : KeyLess(b, a);
    });
    int steps = 0;
    while (!sort.Step(300) && steps < 1000000)
        up = ++steps % 2 == 0;
    ASSERT_TRUE(sort.Done());
    Values out = sort.Take();
    std::sort(out.begin(), out.end());
    std::sort(v.begin(), v.end());
    EXPECT_EQ(out, v);
}

TEST(SlicedSort, TakeLeavesItEmpty) {
    SlicedSort sort(Random(100, 10, 4), KeyLess);
    EXPECT_EQ(sort.Size(), 100u);
    EXPECT_FALSE(sort.Done());
    EXPECT_EQ(sort.Take().size(), 100u);
    EXPECT_EQ(sort.Size(), 0u);
    EXPECT_TRUE(sort.Step(1));
}

} // namespace
