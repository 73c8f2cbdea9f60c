// SPDX-License-Identifier: MIT
// The ten sort codes as tables of record pairs, the cached-key comparison and the text ranks.
#include "tests/view/EnglishCollation.h"
#include "view/SortOrder.h"
#include "view/TextRanks.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <cstdio>
#include <cstring>
#include <random>
#include <tuple>

namespace {

struct Fields {
    uint32_t index = 0;
    const char* name = "";
    const char* date = "01-01-1995 00:00";
    int64_t original = 0;
    int64_t compressed = 0;
    int16_t ratio = 0;
    int16_t method = 0;
    const char* attr = "---a-- ";
    const char* dir = "";
};

ZIPRECORDSTRUCT Make(const Fields& f) {
    ZIPRECORDSTRUCT r;
    r.Index = f.index;
    r.FileName = QString::fromUtf8(f.name);
    std::snprintf(r.DateTimeText, sizeof r.DateTimeText, "%s", f.date);
    r.OriginalSize = f.original;
    r.CompressedSize = f.compressed;
    r.RatioPercent = f.ratio;
    r.MethodNumber = f.method;
    std::snprintf(r.AttrText, sizeof r.AttrText, "%s", f.attr);
    r.DirPath = QString::fromUtf8(f.dir);
    return r;
}

struct PairCase {
    const char* what;
    int16_t code;
    Fields first;
    Fields second;
    int expected;
};

std::ostream& operator<<(std::ostream& os, const PairCase& c) {
    return os << c.what;
}

constexpr int64_t k2G = int64_t(1) << 31;

const PairCase kPairs[] = {
    {"index by number", 1, {.index = 5}, {.index = 7}, -1},
    {"index past 32767 after small ones", 1, {.index = 40000}, {.index = 3}, 1},
    {"index past 65535 after small ones", 1, {.index = 3}, {.index = 70000}, -1},
    {"equal index answers +1", 1, {.index = 3}, {.index = 3}, 1},
    {"names ignore case", 2, {.name = "apple"}, {.name = "Banana"}, -1},
    {"names ignore case the other way", 2, {.name = "b"}, {.name = "A"}, 1},
    {"names equal but for case answer +1", 2, {.name = "ABC"}, {.name = "abc"}, 1},
    {"names by letter, not by code point", 2, {.name = "\xC3\xA9t\xC3\xA9"}, {.name = "zoo"}, -1},
    {"date 12-31-1994 before 01-01-1995",
     3,
     {.date = "12-31-1994 23:59"},
     {.date = "01-01-1995 00:00"},
     -1},
    {"two-digit years by year first",
     3,
     {.date = "12-31-94 23:59"},
     {.date = "01-01-95 00:00"},
     -1},
    {"date by minute last", 3, {.date = "07-04-1995 18:30"}, {.date = "07-04-1995 18:29"}, 1},
    {"equal dates answer +1", 3, {.date = "07-04-1995 18:30"}, {.date = "07-04-1995 18:30"}, 1},
    {"original by number", 4, {.original = 5}, {.original = 6}, -1},
    {"original of 2^31 after small sizes", 4, {.original = k2G}, {.original = 100}, 1},
    {"original past 4 GiB after 2^32 - 1",
     4,
     {.original = (int64_t(1) << 32) - 1},
     {.original = int64_t(1) << 33},
     -1},
    {"compressed of 2^31 after small sizes", 5, {.compressed = 100}, {.compressed = k2G}, -1},
    {"ratio by number", 6, {.ratio = 90}, {.ratio = 10}, 1},
    {"method Stored before Deflated by number", 7, {.method = 0}, {.method = 8}, -1},
    {"method Unknown last", 7, {.method = 9}, {.method = 8}, 1},
    {"method PPMd after Unknown by number", 7, {.method = 15}, {.method = 9}, 1},
    {"method Deflate64 before Zstandard by number", 7, {.method = 10}, {.method = 14}, -1},
    {"attributes as text", 8, {.attr = "---a-- "}, {.attr = "r--a-- "}, -1},
    {"attributes ignore case", 8, {.attr = "R--A-- "}, {.attr = "r--a--*"}, -1},
    {"path as text", 9, {.dir = "docs"}, {.dir = "DOCS/SUB"}, -1},
    {"empty path first", 9, {.dir = ""}, {.dir = "A"}, -1},
    {"type: README before ZIP.DOC", 10, {.name = "README"}, {.name = "ZIP.DOC"}, -1},
    {"type: AAA.TXT before readme.txt", 10, {.name = "AAA.TXT"}, {.name = "readme.txt"}, -1},
    {"type: readme.txt after AAA.TXT", 10, {.name = "readme.txt"}, {.name = "AAA.TXT"}, 1},
    {"type: extension from the first dot", 10, {.name = "A.B.C"}, {.name = "Z.B"}, 1},
    {"type: extension decides before name", 10, {.name = "Z.A"}, {.name = "A.B"}, -1},
    {"code 0 compares nothing", 0, {.index = 1}, {.index = 2}, 0},
    {"code 11 compares nothing", 11, {.index = 2}, {.index = 1}, 0},
    {"negative code compares nothing", -1, {.name = "b"}, {.name = "a"}, 0},
};

class SortPairTest : public testing::TestWithParam<PairCase> {};

TEST_P(SortPairTest, CompareEntries) {
    const PairCase& c = GetParam();
    EXPECT_EQ(
        SortOrder::CompareEntries(sortcode::FromNumber(c.code), Make(c.first), Make(c.second)),
        c.expected);
}

TEST_P(SortPairTest, ListComparisonWithCachedKeysAgrees) {
    const PairCase& c = GetParam();
    EntryRows rows;
    SortOrder order(rows, sortcode::FromNumber(c.code));
    auto a = rows.AddRecord(Make(c.first));
    auto b = rows.AddRecord(Make(c.second));
    EXPECT_EQ(order.Compare(a, b), c.expected);
    rows.DeleteRow(a);
    rows.DeleteRow(b);
}

INSTANTIATE_TEST_SUITE_P(TenCodes, SortPairTest, testing::ValuesIn(kPairs));

TEST(Extension, FromTheFirstDotOn) {
    EXPECT_EQ(SortOrder::Extension(QStringLiteral("ZIP.DOC")), QStringLiteral(".DOC"));
    EXPECT_EQ(SortOrder::Extension(QStringLiteral("a.b.c")), QStringLiteral(".b.c"));
    EXPECT_TRUE(SortOrder::Extension(QStringLiteral("README")).isEmpty());
}

// Random records under every code: the cached keys order exactly as fresh collation does, also
// after the code changes under the same comparison object.
TEST(SortOrder, CachedKeysAgreeWithFreshCollationUnderEveryCode) {
    const char* names[] = {"readme", "README.TXT", "a.b.c", "Zeta.doc", "\xC3\xA9t\xC3\xA9.txt",
                           "etc",    "Etc.TXT",    "_x.y",  "10.txt",   "9.TXT",
                           ""};
    const char* dirs[] = {"", "docs", "DOCS/SUB", "src/\xC3\xA4", "Src"};
    const char* attrs[] = {"---a-- ", "r--a--*", "----d- ", "-h-a-- "};
    std::mt19937 random(7);
    EntryRows rows;
    std::vector<EntryRows::ItemData> made;
    // Enough records that the ranking sorts inside its buckets, many names more than once.
    for (int i = 0; i < 20000; ++i) {
        ZIPRECORDSTRUCT r;
        r.Index = random();
        r.FileName = QString::fromUtf8(names[random() % std::size(names)]);
        if (random() % 3)
            r.FileName.insert(r.FileName.size() / 2, QString::number(random() % 3000));
        r.DirPath = QString::fromUtf8(dirs[random() % std::size(dirs)]);
        std::snprintf(r.AttrText, sizeof r.AttrText, "%s", attrs[random() % std::size(attrs)]);
        std::snprintf(r.DateTimeText, sizeof r.DateTimeText, "%02u-%02u-%u %02u:%02u",
                      unsigned(random() % 13), unsigned(random() % 32),
                      unsigned(1980 + random() % 50), unsigned(random() % 24),
                      unsigned(random() % 60));
        r.OriginalSize = int64_t(random()) << (random() % 20);
        r.CompressedSize = int64_t(random() % 5000);
        r.RatioPercent = int16_t(random() % 101);
        r.MethodNumber = int16_t(random() % 16);
        made.push_back(rows.AddRecord(std::move(r)));
    }
    SortOrder order(rows);
    for (int16_t number = 0; number <= 11; ++number) {
        const sortcode::Code code = sortcode::FromNumber(number);
        order.SetCode(code);
        for (int n = 0; n < 2000; ++n) {
            auto a = made[random() % made.size()];
            auto b = made[random() % made.size()];
            ASSERT_EQ(order.Compare(a, b),
                      SortOrder::CompareEntries(code, *rows.RecordOf(a), *rows.RecordOf(b)))
                << "code " << number << ": " << rows.RecordOf(a)->FileName.toStdString() << " / "
                << rows.RecordOf(b)->FileName.toStdString();
        }
    }
    for (auto row : made)
        rows.DeleteRow(row);
}

// A batch is ranked when first compared; a record added afterwards compares by its own keys,
// in the same order, against ranked ones and its peers.
TEST(SortOrder, RecordsAddedAfterABatchKeepTheOrder) {
    const char* names[] = {"b.txt", "A.doc", "c", "B.TXT", "a.b.c", "\xC3\xA9.txt", "Z"};
    EntryRows rows;
    std::vector<EntryRows::ItemData> made;
    for (int i = 0; i < 100; ++i) {
        ZIPRECORDSTRUCT r;
        r.FileName = QString::fromUtf8(names[i % std::size(names)]) + QString::number(i % 13);
        r.DirPath = QString::number(i % 5);
        made.push_back(rows.AddRecord(std::move(r)));
    }
    for (int16_t number : {2, 9, 10}) {
        const sortcode::Code code = sortcode::FromNumber(number);
        SortOrder order(rows, code);
        std::vector<EntryRows::ItemData> all = made;
        ASSERT_NE(order.Compare(all[0], all[1]), 0);
        for (const char* late : {"a.doc0", "B.TXT3", "zz"}) {
            ZIPRECORDSTRUCT r;
            r.FileName = QString::fromUtf8(late);
            all.push_back(rows.AddRecord(std::move(r)));
        }
        for (auto a : all)
            for (auto b : all)
                ASSERT_EQ(order.Compare(a, b),
                          SortOrder::CompareEntries(code, *rows.RecordOf(a), *rows.RecordOf(b)))
                    << number << " " << rows.RecordOf(a)->FileName.toStdString() << " / "
                    << rows.RecordOf(b)->FileName.toStdString();
        for (size_t i = made.size(); i < all.size(); ++i)
            rows.DeleteRow(all[i]);
    }
    for (auto row : made)
        rows.DeleteRow(row);
}

TEST(SortOrder, RowsNamingNoRecordCompareEqual) {
    EntryRows rows;
    SortOrder order(rows, sortcode::Code::FileName);
    auto a = rows.AddRecord(ZIPRECORDSTRUCT{});
    char detached[] = "";
    EXPECT_EQ(order.Compare(a, reinterpret_cast<EntryRows::ItemData>(detached)), 0);
    rows.DeleteRow(a);
}

// Case variants, accents, punctuation, digits, empty texts and repeats, so that neighbours
// often differ only by case or share long beginnings.
void FillRows(EntryRows& rows, std::vector<EntryRows::ItemData>& made, int count) {
    const char* names[] = {"readme",
                           "README.TXT",
                           "a.b.c",
                           "Zeta.doc",
                           "\xC3\xA9t\xC3\xA9.txt",
                           "ete.TXT",
                           "_x.y",
                           "10.txt",
                           "9.TXT",
                           "A-B.c",
                           "ab.C",
                           "\xC3\x85ngstr\xC3\xB6m",
                           "",
                           "x.tar.gz"};
    const char* dirs[] = {"", "docs", "DOCS/SUB", "src/\xC3\xA4", "Src", "src-a"};
    const char* attrs[] = {"---a-- ", "r--a--*", "----d- ", "-H-a-- "};
    std::mt19937 random(11);
    for (int i = 0; i < count; ++i) {
        ZIPRECORDSTRUCT r;
        r.FileName = QString::fromUtf8(names[random() % std::size(names)]);
        if (random() % 2)
            r.FileName.insert(r.FileName.size() / 2, QString::number(random() % 500));
        if (random() % 4 == 0)
            r.FileName = r.FileName.toUpper();
        r.DirPath = QString::fromUtf8(dirs[random() % std::size(dirs)]);
        std::snprintf(r.AttrText, sizeof r.AttrText, "%s", attrs[random() % std::size(attrs)]);
        made.push_back(rows.AddRecord(std::move(r)));
    }
}

class TextRanksTest : public testing::TestWithParam<std::tuple<int16_t, TextRanks::Way>> {};

// Rank order and equality match the collation for every pair among a sample, by either way; in a
// language with collation rules the quickest way is byte keys.
TEST_P(TextRanksTest, OrderAsTheCollationOfEveryPair) {
    const auto [number, way] = GetParam();
    const sortcode::Code code = sortcode::FromNumber(number);
    EntryRows rows;
    std::vector<EntryRows::ItemData> made;
    FillRows(rows, made, 5000);
    std::vector<uint8_t> alive(rows.HandleLimit(), 1);
    std::vector<uint64_t> rank(alive.size(), 0);
    EXPECT_EQ(TextRanks::Rank(rows, code, SortOrder::Collator(), alive, rank, way),
              way == TextRanks::Way::Quickest);
    std::vector<uint32_t> handles;
    for (uint32_t h = 0; h < rows.HandleLimit(); h += 17)
        handles.push_back(h);
    for (uint32_t a : handles) {
        for (uint32_t b : handles) {
            const int c = SortOrder::TextOrder(code, *rows.Record(a), *rows.Record(b));
            ASSERT_EQ(rank[a] < rank[b], c < 0)
                << number << ": " << rows.Record(a)->FileName.toStdString() << " / "
                << rows.Record(b)->FileName.toStdString();
            ASSERT_EQ(rank[a] == rank[b], c == 0)
                << number << ": " << rows.Record(a)->FileName.toStdString() << " / "
                << rows.Record(b)->FileName.toStdString();
        }
    }
    for (auto row : made)
        rows.DeleteRow(row);
}

INSTANTIATE_TEST_SUITE_P(TextCodes, TextRanksTest,
                         testing::Combine(testing::Values(2, 8, 9, 10),
                                          testing::Values(TextRanks::Way::Quickest,
                                                          TextRanks::Way::Buckets)));

// Ranks made in steps of little work are the ranks made at once, by either way.
TEST_P(TextRanksTest, RanksMadeInStepsAreTheSame) {
    const auto [number, way] = GetParam();
    const sortcode::Code code = sortcode::FromNumber(number);
    EntryRows rows;
    std::vector<EntryRows::ItemData> made;
    FillRows(rows, made, 3000);
    std::vector<uint8_t> alive(rows.HandleLimit(), 1);
    alive[7] = 0;
    std::vector<uint64_t> whole(alive.size(), UINT64_MAX), stepped(alive.size(), UINT64_MAX);
    const bool bytes = TextRanks::Rank(rows, code, SortOrder::Collator(), alive, whole, way);
    TextRanks job(rows, code, SortOrder::Collator(), alive, stepped, way);
    int steps = 0;
    while (!job.Step(100))
        ++steps;
    EXPECT_GT(steps, 100);
    EXPECT_EQ(job.ByBytes(), bytes);
    EXPECT_EQ(stepped, whole);
    for (auto row : made)
        rows.DeleteRow(row);
}

// Records marked as gone get no rank and do not disturb the others.
TEST(TextRanks, SkipsRecordsNotAlive) {
    EntryRows rows;
    std::vector<EntryRows::ItemData> made;
    FillRows(rows, made, 200);
    std::vector<uint8_t> alive(rows.HandleLimit(), 1);
    for (std::size_t h = 0; h < alive.size(); h += 3)
        alive[h] = 0;
    std::vector<uint64_t> rank(alive.size(), UINT64_MAX);
    TextRanks::Rank(rows, sortcode::Code::FileName, SortOrder::Collator(), alive, rank);
    for (std::size_t h = 0; h < alive.size(); ++h)
        EXPECT_EQ(rank[h] == UINT64_MAX, alive[h] == 0) << h;
    for (auto row : made)
        rows.DeleteRow(row);
}

} // namespace
