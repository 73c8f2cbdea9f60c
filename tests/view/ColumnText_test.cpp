// SPDX-License-Identifier: MIT
// Column texts, method names, the size text rule and the number formats of the entry list.
#include "view/ColumnText.h"
#include "view/EntryRecord.h"
#include "view/EntryRows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks the cell texts of the entry list and the number texts around it, mostly as tables of
// cases run by value-parameterized tests. The sample record built here feeds the column table and
// the lifetime test. The attribute cases start one step earlier, from an engine item that
// EntryRecord::Make turns into a record, so they cover making and showing together. The method
// name, size and format tests call ColumnText directly with plain numbers. The tests share no
// state and can run in any order.
ZIPRECORDSTRUCT SampleRecord() {
    ZIPRECORDSTRUCT r;
    // Above 65535 on purpose: an index cut to 16 bits would show as 4464.
    r.Index = 70000;
    r.FileName = QStringLiteral("README.TXT");
    std::strcpy(r.DateTimeText, "07-04-1995 18:30");
    // The cast widens the 1 before the shift; shifted as a 32-bit int it would not give a positive
    // 2147483648.
    r.OriginalSize = int64_t(1) << 31;
    r.CompressedSize = 0;
    r.RatioPercent = 100;
    r.MethodNumber = 8;
    std::strcpy(r.AttrText, "---a-- ");
    r.DirPath = QStringLiteral("DOCS/SUB");
    return r;
}

// Columns count from 1, so the cases 0 and 10 lie just outside the list and expect an empty text.
struct ColumnCase {
    int column;
    const char* text;
};

class ColumnTextTest : public testing::TestWithParam<ColumnCase> {};

TEST_P(ColumnTextTest, ShowsTheFieldOfItsColumn) {
    EXPECT_EQ(ColumnText::Text(SampleRecord(), GetParam().column).toStdString(), GetParam().text);
}

// Sizes keep their true value, so 2^31 bytes is a positive number; the attribute text keeps its
// trailing blank.
INSTANTIATE_TEST_SUITE_P(NineColumns, ColumnTextTest,
                         testing::Values(ColumnCase{1, "70000"}, ColumnCase{2, "README.TXT"},
                                         ColumnCase{3, "07-04-1995 18:30"},
                                         ColumnCase{4, "2147483648"}, ColumnCase{5, "0"},
                                         ColumnCase{6, "100%"}, ColumnCase{7, "Deflated"},
                                         ColumnCase{8, "---a-- "}, ColumnCase{9, "DOCS/SUB"},
                                         ColumnCase{0, ""}, ColumnCase{10, ""}));

struct AttrCase {
    uint8_t bits;  // the entry's attribute bits
    uint8_t flags; // its entry flags (0x80 encrypted)
    const char* text;
};

class AttrColumnTest : public testing::TestWithParam<AttrCase> {};

// Each letter has its own place, so a letter alone shows in its place among dashes.
TEST_P(AttrColumnTest, ShowsEachLetterInItsPlace) {
    ENGINEITEMSTRUCT item;
    item.StoredName = "F.TXT";
    item.AttrBits = GetParam().bits;
    item.EntryFlags = GetParam().flags;
    // The bits become letters here, not in ColumnText::Text. Bits 0x06 are 0x02 and 0x04 together
    // and give both h and s, while flag 0x80 turns the blank in the seventh place into a star. The
    // text is seven characters long in each case.
    const ZIPRECORDSTRUCT record = EntryRecord::Make(item);
    EXPECT_EQ(ColumnText::Text(record, 8).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Letters, AttrColumnTest,
                         testing::Values(AttrCase{0x02, 0, "-h---- "}, AttrCase{0x04, 0, "--s--- "},
                                         AttrCase{0x06, 0, "-hs--- "},
                                         AttrCase{0x02, 0x80, "-h----*"},
                                         AttrCase{0x04, 0x80, "--s---*"},
                                         AttrCase{0x00, 0, "------ "}));

TEST(ColumnText, DirectoryEntryHasAnEmptyNameCellAndItsPath) {
    ZIPRECORDSTRUCT r;
    r.DirPath = QStringLiteral("DOCS/SUB");
    EXPECT_TRUE(ColumnText::Text(r, 2).isEmpty());
    EXPECT_EQ(ColumnText::Text(r, 9), QStringLiteral("DOCS/SUB"));
}

// Under the address sanitizer a name text still pointing into the emptied store would be a read
// of freed memory.
TEST(ColumnText, TheNameTextOutlivesTheStoreOfItsRecord) {
    QString text;
    {
        EntryRows rows;
        const EntryRows::ItemData row = rows.AddRecord(SampleRecord());
        text = ColumnText::Text(*rows.RecordOf(row), 2);
        // Differing addresses show that the cell text has its own characters. This must be asked
        // before DeleteRow, while the record can still be read.
        EXPECT_NE(text.constData(), rows.RecordOf(row)->FileName.constData());
        rows.DeleteRow(row);
    }
    // Copied by code the address sanitizer watches (Qt's own comparisons are not).
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text.constData()),
                             std::size_t(text.size())),
              u"README.TXT");
}

TEST(ColumnText, NegativeNumbersShowTheirSign) {
    ZIPRECORDSTRUCT r;
    r.OriginalSize = -5;
    r.RatioPercent = -1;
    EXPECT_EQ(ColumnText::Text(r, 4), QStringLiteral("-5"));
    EXPECT_EQ(ColumnText::Text(r, 6), QStringLiteral("-1%"));
}

TEST(ColumnText, LongNamesAndPathsAreNotCut) {
    ZIPRECORDSTRUCT r;
    r.FileName = QString(300, u'n');
    r.DirPath = QString(600, u'd');
    EXPECT_EQ(ColumnText::Text(r, 2).size(), 300);
    EXPECT_EQ(ColumnText::Text(r, 9).size(), 600);
}

TEST(MethodName, SixteenNamesByNumberAndUnknownOutside) {
    // The position in the array is the method number. Number 9 lies inside the range and still
    // reads Unknown.
    const char* names[] = {"Stored",   "Shrunk",   "Reduced1",  "Reduced2",
                           "Reduced3", "Reduced4", "Imploded",  "Tokenized",
                           "Deflated", "Unknown",  "Deflate64", "BZip2",
                           "LZMA",     "XZ",       "Zstandard", "PPMd"};
    for (int m = 0; m <= 15; ++m)
        EXPECT_EQ(ColumnText::MethodName(m).toStdString(), names[m]) << m;
    // 93 and 98 are the ZIP format's own numbers for Zstandard and PPMd; this table knows those
    // methods as 14 and 15, so the ZIP numbers get no name.
    for (int m : {-1, 16, 93, 98})
        EXPECT_EQ(ColumnText::MethodName(m), QStringLiteral("Unknown")) << m;
}

struct SizeCase {
    uint64_t count;
    const char* text;
};

class SizeTextTest : public testing::TestWithParam<SizeCase> {};

// Exactly 1024 still counts as bytes. Above that the count is divided by 1024 and the rest
// dropped, so 2047 gives 1 K and 2048 gives 2 K. The cases from 2^31 up would go wrong in 32-bit
// signed arithmetic.
TEST_P(SizeTextTest, BytesUpTo1024ThenWholeK) {
    EXPECT_EQ(ColumnText::SizeText(GetParam().count, QStringLiteral("%-1.ld bytes"),
                                   QStringLiteral("%-1.ld K"))
                  .toStdString(),
              GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Rule, SizeTextTest,
                         testing::Values(SizeCase{0, "0 bytes"}, SizeCase{1024, "1024 bytes"},
                                         SizeCase{1025, "1 K"}, SizeCase{2047, "1 K"},
                                         SizeCase{2048, "2 K"},
                                         SizeCase{uint64_t(1) << 31, "2097152 K"},
                                         SizeCase{uint64_t(5) << 32, "20971520 K"}));

TEST(SizeText, StatusFormatsTakeTheFileCountFirst) {
    const QString bytes = QStringLiteral("Selected %-1.ld file(s) (%-1.ld bytes)");
    const QString k = QStringLiteral("Selected %-1.ld file(s) (%-1.ld K)");
    EXPECT_EQ(ColumnText::SizeText(2, 1100, bytes, k), QStringLiteral("Selected 2 file(s) (1 K)"));
    EXPECT_EQ(ColumnText::SizeText(0, 0, bytes, k), QStringLiteral("Selected 0 file(s) (0 bytes)"));
    // The byte count alone picks the format: 70000 files are far above 1024, yet 1024 bytes keep
    // the bytes wording.
    EXPECT_EQ(ColumnText::SizeText(70000, 1024, bytes, k),
              QStringLiteral("Selected 70000 file(s) (1024 bytes)"));
}

TEST(FormatNumbers, ConversionsTakeValuesInOrderAndKeepOtherText) {
    EXPECT_EQ(ColumnText::FormatNumbers(QStringLiteral("%ld bytes"), {-7}),
              QStringLiteral("-7 bytes"));
    // C's printf prints nothing for a zero with an empty precision; here the digit 0 must appear.
    // The doubled percent sign gives one.
    EXPECT_EQ(ColumnText::FormatNumbers(QStringLiteral("%-.d%%"), {0}), QStringLiteral("0%"));
    // %s is no number conversion, so it stays as text and uses up no value: the 3 goes to %d. A
    // lone percent sign at the end stays too.
    EXPECT_EQ(ColumnText::FormatNumbers(QStringLiteral("a %s %d%"), {3}),
              QStringLiteral("a %s 3%"));
    // With the values used up, a further conversion leaves nothing in its place.
    EXPECT_EQ(ColumnText::FormatNumbers(QStringLiteral("%d and %d"), {1}),
              QStringLiteral("1 and "));
}

} // namespace
