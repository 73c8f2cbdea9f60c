// SPDX-License-Identifier: MIT
// The key cache: which records get integer keys, and when the keys are made again.
#include "view/SortKeyCache.h"

#include "tests/view/EnglishCollation.h"
#include "view/SortCodes.h"
#include "view/SortOrder.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <cstdio>

namespace {

// A store of count records, freed at the end.
struct Store {
    EntryRows rows;
    std::vector<EntryRows::ItemData> made;
    explicit Store(int count) {
        for (int i = 0; i < count; ++i) {
            ZIPRECORDSTRUCT r;
            r.Index = uint32_t(count - i);
            r.FileName = QStringLiteral("name%1.txt").arg(count - i);
            std::snprintf(r.DateTimeText, sizeof r.DateTimeText, "01-%02d-1995 00:00", i % 28);
            made.push_back(rows.AddRecord(std::move(r)));
        }
    }
    ~Store() {
        for (auto row : made)
            rows.DeleteRow(row);
    }
    ZIPRECORDSTRUCT& Record(uint32_t handle) { return *rows.Record(handle); }
};

struct KeyCase {
    const char* what;
    sortcode::Code code;
    int records;
    bool keyed; // whether handles 0 and 1 compare by integer keys
};

std::ostream& operator<<(std::ostream& os, const KeyCase& c) {
    return os << c.what;
}

class SortKeyCacheTest : public testing::TestWithParam<KeyCase> {};

// Texts are ranked only as a batch; a few records collate afresh and so have no key.
TEST_P(SortKeyCacheTest, IntegerKeysOnlyWhereTheyHold) {
    const KeyCase& c = GetParam();
    Store s(c.records);
    SortKeyCache keys(s.rows, SortOrder::Collator());
    keys.Cover(c.code, 1);
    ASSERT_TRUE(keys.Alive(0) && keys.Alive(1));
    const int order = keys.Compare(0, 1);
    if (c.keyed)
        EXPECT_EQ(order, SortOrder::CompareEntries(c.code, s.Record(0), s.Record(1)));
    else
        EXPECT_EQ(order, 0);
}

INSTANTIATE_TEST_SUITE_P(Codes, SortKeyCacheTest,
                         testing::Values(KeyCase{"index", sortcode::Code::Index, 2, true},
                                         KeyCase{"date of digits", sortcode::Code::Date, 2, true},
                                         KeyCase{"names of a batch", sortcode::Code::FileName,
                                                 SortKeyCache::kRankBatch, true},
                                         KeyCase{"names below a batch", sortcode::Code::FileName,
                                                 SortKeyCache::kRankBatch - 1, false},
                                         KeyCase{"types below a batch", sortcode::Code::Extension,
                                                 3, false}));

// The largest size biases to the very value that marks a missing key; it is a key all the same.
TEST(SortKeyCache, EveryNumberIsAKey) {
    Store s(2);
    s.Record(0).OriginalSize = INT64_MAX;
    s.Record(1).OriginalSize = 0;
    SortKeyCache keys(s.rows, SortOrder::Collator());
    keys.Cover(sortcode::Code::OriginalSize, 1);
    EXPECT_EQ(keys.Compare(0, 1), 1);
    EXPECT_EQ(keys.Compare(1, 0), -1);
}

// A date key with a sign in it has no code; the records are compared instead.
TEST(SortKeyCache, DateWithASignHasNoKey) {
    Store s(2);
    std::snprintf(s.Record(0).DateTimeText, sizeof s.Record(0).DateTimeText, "07--4-95 1:2");
    SortKeyCache keys(s.rows, SortOrder::Collator());
    keys.Cover(sortcode::Code::Date, 1);
    EXPECT_EQ(keys.Compare(0, 1), 0);
}

// Keys are made again after the rows release them and after the code changes, not before.
TEST(SortKeyCache, MadeAgainAfterReleaseOrANewCode) {
    Store s(2);
    SortKeyCache keys(s.rows, SortOrder::Collator());
    keys.Cover(sortcode::Code::Index, 1);
    EXPECT_EQ(keys.Compare(0, 1), 1);
    s.Record(0).Index = 0;
    keys.Cover(sortcode::Code::Index, 1);
    EXPECT_EQ(keys.Compare(0, 1), 1) << "kept while the code and the store stay";
    s.rows.ReleaseKeys();
    keys.Cover(sortcode::Code::Index, 1);
    EXPECT_EQ(keys.Compare(0, 1), -1);
    s.Record(0).Index = 9;
    keys.Cover(sortcode::Code::Method, 1);
    keys.Cover(sortcode::Code::Index, 1);
    EXPECT_EQ(keys.Compare(0, 1), 1);
}

// A freed record is not alive; a cache gone no longer hears the rows' release.
TEST(SortKeyCache, FreedRecordsAndAGoneCache) {
    Store s(3);
    s.rows.DeleteRow(s.made[1]);
    s.made.erase(s.made.begin() + 1);
    {
        SortKeyCache keys(s.rows, SortOrder::Collator());
        keys.Cover(sortcode::Code::Index, 2);
        EXPECT_TRUE(keys.Alive(0));
        EXPECT_FALSE(keys.Alive(1));
        EXPECT_TRUE(keys.Alive(2));
    }
    s.rows.ReleaseKeys();
}

} // namespace

namespace {

// Keys made in steps of little work order every pair as keys made at once do.
TEST(SortKeyCache, KeysMadeInStepsOrderAsKeysMadeAtOnce) {
    for (sortcode::Code code : {sortcode::Code::Index, sortcode::Code::FileName,
                                sortcode::Code::Date, sortcode::Code::Extension}) {
        Store s(600);
        SortKeyCache whole(s.rows, SortOrder::Collator());
        SortKeyCache stepped(s.rows, SortOrder::Collator());
        whole.Cover(code, 0);
        int steps = 0;
        while (!stepped.CoverInSteps(code, 50))
            ++steps;
        EXPECT_GT(steps, 3) << sortcode::Number(code);
        for (uint32_t a = 0; a < 600; a += 7)
            for (uint32_t b = 0; b < 600; b += 11) {
                ASSERT_TRUE(stepped.Alive(a) && stepped.Alive(b));
                ASSERT_EQ(stepped.Compare(a, b), whole.Compare(a, b))
                    << sortcode::Number(code) << " " << a << " " << b;
            }
    }
}

// A comparison in the middle of keys made in steps finishes them first: its keys are whole.
TEST(SortKeyCache, ACoverMidwayFinishesTheSteps) {
    Store s(600);
    SortKeyCache stepped(s.rows, SortOrder::Collator());
    SortKeyCache whole(s.rows, SortOrder::Collator());
    whole.Cover(sortcode::Code::FileName, 0);
    for (int i = 0; i < 30; ++i)
        ASSERT_FALSE(stepped.CoverInSteps(sortcode::Code::FileName, 50));
    stepped.Cover(sortcode::Code::FileName, 5);
    EXPECT_TRUE(stepped.CoverInSteps(sortcode::Code::FileName, 1));
    for (uint32_t a = 0; a < 600; a += 13)
        ASSERT_EQ(stepped.Compare(a, 599 - a), whole.Compare(a, 599 - a)) << a;
}

// Steps under way for a code another comparison no longer uses are dropped, and so is what a
// release drops.
TEST(SortKeyCache, StepsForAnotherCodeOrAfterAReleaseStartAgain) {
    Store s(600);
    SortKeyCache keys(s.rows, SortOrder::Collator());
    for (int i = 0; i < 20; ++i)
        keys.CoverInSteps(sortcode::Code::FileName, 50);
    keys.Cover(sortcode::Code::Index, 3);
    EXPECT_EQ(keys.Compare(0, 1), 1); // Index: 600 before 599
    keys.Drop();
    int steps = 0;
    while (!keys.CoverInSteps(sortcode::Code::FileName, 50))
        ++steps;
    EXPECT_GT(steps, 3);
    EXPECT_EQ(keys.Compare(0, 1),
              SortOrder::CompareEntries(sortcode::Code::FileName, s.Record(0), s.Record(1)));
}

} // namespace
