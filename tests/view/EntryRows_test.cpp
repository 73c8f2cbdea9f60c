// SPDX-License-Identifier: MIT
// The record store of a list: key texts, RecordOf, delete and detach ownership.
#include "view/EntryRows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Exercises the store that owns the list's records and gives out one row value for each. A row
// value is the address of a small text holding the record's handle in hex, and RecordOf and
// HandleOf read that text to get back to the record. DeleteRow frees the text together with its
// record, unless Detach has blanked the text first; then the record stays, and its handle goes to
// NewKeyText or FreeRecord. The later tests check where the store puts records and names. Each
// test deletes its rows before its store goes.
ZIPRECORDSTRUCT Named(const char* name) {
    ZIPRECORDSTRUCT r;
    r.FileName = QString::fromLatin1(name);
    return r;
}

// The characters copied by code the address sanitizer watches (Qt's own comparisons are not).
std::u16string Chars(const QString& text) {
    // The length is passed along, so the copy does not depend on a terminator after the last
    // character.
    return std::u16string(reinterpret_cast<const char16_t*>(text.constData()),
                          std::size_t(text.size()));
}

// The pointer is good only until DeleteRow frees the row's text.
const char* TextOf(EntryRows::ItemData row) {
    return reinterpret_cast<const char*>(row);
}

TEST(EntryRows, KeyTextHoldsTheHandleInUppercaseHexWithoutLeadingZeros) {
    EntryRows rows;
    std::vector<EntryRows::ItemData> made;
    // Handles count up from 0, so 300 records reach three hex digits: the last is 299, which is
    // 256 + 32 + 11, or 12B.
    for (int i = 0; i < 300; ++i)
        made.push_back(rows.AddRecord(Named("x")));
    EXPECT_STREQ(TextOf(made[0]), "0");
    EXPECT_STREQ(TextOf(made[10]), "A");
    EXPECT_STREQ(TextOf(made[255]), "FF");
    EXPECT_STREQ(TextOf(made[299]), "12B");
    for (auto row : made)
        rows.DeleteRow(row);
}

TEST(EntryRows, RecordOfReadsTheKeyTextBack) {
    EntryRows rows;
    auto a = rows.AddRecord(Named("A.TXT"));
    auto b = rows.AddRecord(Named("B.TXT"));
    ASSERT_NE(rows.RecordOf(a), nullptr);
    EXPECT_EQ(rows.RecordOf(a)->FileName, QStringLiteral("A.TXT"));
    EXPECT_EQ(rows.RecordOf(b)->FileName, QStringLiteral("B.TXT"));
    EXPECT_EQ(rows.RecordOf(0), nullptr);
    rows.DeleteRow(a);
    rows.DeleteRow(b);
}

TEST(EntryRows, ForeignTextsNameNoRecord) {
    EntryRows rows;
    auto a = rows.AddRecord(Named("A"));
    char lower[] = "0a";
    // Nine digits, one more than a 32-bit handle can have in hex.
    char tooLong[] = "123456789";
    // Well formed, unlike the other two, but it names handle 65535 while the store holds one
    // record, so it is the lookup that must answer null.
    char unknown[] = "FFFF";
    uint32_t handle = 0;
    EXPECT_FALSE(EntryRows::HandleOf(reinterpret_cast<EntryRows::ItemData>(lower), &handle));
    EXPECT_FALSE(EntryRows::HandleOf(reinterpret_cast<EntryRows::ItemData>(tooLong), &handle));
    EXPECT_EQ(rows.RecordOf(reinterpret_cast<EntryRows::ItemData>(unknown)), nullptr);
    rows.DeleteRow(a);
}

TEST(EntryRows, DeletingARowFreesItsRecord) {
    EntryRows rows;
    std::vector<EntryRows::ItemData> made;
    for (int i = 0; i < 5; ++i)
        made.push_back(rows.AddRecord(Named("x")));
    EXPECT_EQ(rows.LiveRecords(), 5u);
    // A row from the middle goes first, so rows need not be deleted in the order they were added.
    rows.DeleteRow(made[2]);
    EXPECT_EQ(rows.LiveRecords(), 4u);
    for (int i : {0, 1, 3, 4})
        rows.DeleteRow(made[size_t(i)]);
    EXPECT_EQ(rows.LiveRecords(), 0u);
}

TEST(EntryRows, DetachedRowFreesOnlyItsTextAndTheRecordTakesANewRow) {
    EntryRows rows;
    auto row = rows.AddRecord(Named("KEEP.ME"));
    uint32_t handle = 0;
    // The handle has to be read before Detach, which empties the text it is read from; afterwards
    // it is the only way left to the record.
    ASSERT_TRUE(EntryRows::HandleOf(row, &handle));
    EntryRows::Detach(row);
    EXPECT_EQ(TextOf(row)[0], '\0');
    EXPECT_EQ(rows.RecordOf(row), nullptr);
    // The blank text names no record, so this frees the text alone and the live count stays at 1.
    rows.DeleteRow(row);
    ASSERT_EQ(rows.LiveRecords(), 1u);
    ASSERT_NE(rows.Record(handle), nullptr);
    EXPECT_EQ(rows.Record(handle)->FileName, QStringLiteral("KEEP.ME"));

    // A second row text for the same handle puts the record back under a row, and deleting that
    // row frees it as usual.
    auto again = rows.NewKeyText(handle);
    EXPECT_EQ(rows.RecordOf(again)->FileName, QStringLiteral("KEEP.ME"));
    rows.DeleteRow(again);
    EXPECT_EQ(rows.LiveRecords(), 0u);
}

TEST(EntryRows, DetacherMayFreeTheRecordItself) {
    EntryRows rows;
    auto row = rows.AddRecord(Named("GONE"));
    uint32_t handle = 0;
    ASSERT_TRUE(EntryRows::HandleOf(row, &handle));
    EntryRows::Detach(row);
    rows.DeleteRow(row);
    rows.FreeRecord(handle);
    EXPECT_EQ(rows.LiveRecords(), 0u);
    // A handle whose record is gone gets no text: the answer is the row value 0, which RecordOf
    // answers with null.
    EXPECT_EQ(rows.NewKeyText(handle), 0u);
}

TEST(EntryRows, AnEmptiedStoreStartsAgainUnderANewEpoch) {
    EntryRows rows;
    auto a = rows.AddRecord(Named("A"));
    const uint32_t epoch = rows.Epoch();
    rows.DeleteRow(a);
    // Handles start again at 0 once the store is empty, so an old handle 0 would now find record
    // B. The changed epoch tells a holder of old handles that they no longer count.
    EXPECT_NE(rows.Epoch(), epoch);
    auto b = rows.AddRecord(Named("B"));
    EXPECT_STREQ(TextOf(b), "0");
    EXPECT_EQ(rows.RecordOf(b)->FileName, QStringLiteral("B"));
    rows.DeleteRow(b);
}

TEST(EntryRows, AnAbsurdReservationIsNotTakenAtItsWord) {
    EntryRows rows;
    // About 4.29 billion records are announced and one is added; the store must go on working
    // whatever it sets aside.
    rows.Reserve(UINT32_MAX);
    auto a = rows.AddRecord(Named("A"));
    EXPECT_EQ(rows.RecordOf(a)->FileName, QStringLiteral("A"));
    rows.DeleteRow(a);
}

TEST(EntryRows, HandlesBeyondSixteenBitsRoundTrip) {
    EntryRows rows;
    std::vector<EntryRows::ItemData> made;
    for (int i = 0; i < 70000; ++i)
        made.push_back(rows.AddRecord(Named("x")));
    // The index is written through one RecordOf call and read through another, so both must reach
    // the stored record and not a copy. A handle cut to 16 bits would turn 1116F into 116F and
    // find record 4463.
    rows.RecordOf(made[69999])->Index = 69999;
    EXPECT_STREQ(TextOf(made[69999]), "1116F");
    EXPECT_EQ(rows.RecordOf(made[69999])->Index, 69999u);
    for (auto row : made)
        rows.DeleteRow(row);
    EXPECT_EQ(rows.LiveRecords(), 0u);
}

TEST(EntryRows, RecordsLieSideBySideInOneBlockOfTheStore) {
    EntryRows rows;
    std::vector<EntryRows::ItemData> made;
    for (int i = 0; i < 3; ++i)
        made.push_back(rows.AddRecord(Named("x")));
    ASSERT_NE(rows.Record(0), nullptr);
    EXPECT_EQ(rows.Record(1), rows.Record(0) + 1);
    EXPECT_EQ(rows.Record(2), rows.Record(0) + 2);
    for (auto row : made)
        rows.DeleteRow(row);
}

TEST(EntryRows, NamesLieBackToBackInTheStoresNames) {
    EntryRows rows;
    auto a = rows.AddRecord(Named("FIRST.TXT"));
    auto b = rows.AddRecord(Named("SECOND"));
    const QString& first = rows.RecordOf(a)->FileName;
    const QString& second = rows.RecordOf(b)->FileName;
    EXPECT_EQ(first, QStringLiteral("FIRST.TXT"));
    EXPECT_EQ(second, QStringLiteral("SECOND"));
    // The second name begins where the first one ends, with no terminator between them. Code that
    // takes a stored name as a zero-terminated string would run on into the next name.
    EXPECT_EQ(first.constData() + first.size(), second.constData());
    rows.DeleteRow(a);
    rows.DeleteRow(b);
}

// Names longer than a block of names, and more names than one block holds, each keep their text.
TEST(EntryRows, LongAndManyNamesKeepTheirText) {
    EntryRows rows;
    std::vector<EntryRows::ItemData> made;
    std::vector<QString> names;
    for (int i = 0; i < 20000; ++i) {
        // Four names, at 7, 5007, 10007 and 15007, are over 70000 characters long and lie among
        // short ones. The number at the end keeps them distinct, so a mix-up would show.
        names.push_back(i % 5000 == 7 ? QString(70000, QLatin1Char('L')) + QString::number(i)
                                      : QStringLiteral("name%1.txt").arg(i));
        ZIPRECORDSTRUCT r;
        r.FileName = names.back();
        made.push_back(rows.AddRecord(std::move(r)));
    }
    // Compared only after the last name is in, so an early name disturbed by later additions would
    // be noticed.
    for (std::size_t i = 0; i < made.size(); ++i)
        ASSERT_EQ(rows.RecordOf(made[i])->FileName, names[i]) << i;
    for (auto row : made)
        rows.DeleteRow(row);
}

// A null or empty name stays as it came; the directory text is the record's own, shared.
TEST(EntryRows, EmptyNamesAndDirectoriesStayAsTheyCame) {
    EntryRows rows;
    ZIPRECORDSTRUCT r;
    r.DirPath = QStringLiteral("docs/sub");
    // This copy shares its characters with the record's path and keeps them alive after the move,
    // so equal addresses below mean that the store did not copy the path.
    const QString dir = r.DirPath;
    auto a = rows.AddRecord(std::move(r));
    ZIPRECORDSTRUCT e;
    // Empty but not null: Qt tells the two apart, and the store must keep the difference.
    e.FileName = QLatin1String("");
    auto b = rows.AddRecord(std::move(e));
    EXPECT_TRUE(rows.RecordOf(a)->FileName.isNull());
    EXPECT_EQ(rows.RecordOf(a)->DirPath.constData(), dir.constData());
    EXPECT_TRUE(rows.RecordOf(b)->FileName.isEmpty());
    EXPECT_FALSE(rows.RecordOf(b)->FileName.isNull());
    rows.DeleteRow(a);
    rows.DeleteRow(b);
}

// A name taken out with OwnedText outlives the store; under the address sanitizer a copy that
// still pointed into the store's names would be a read of freed memory here.
TEST(EntryRows, AnOwnedCopyOfANameOutlivesTheStore) {
    QString kept, keptNull;
    {
        EntryRows rows;
        auto a = rows.AddRecord(Named("OUTLIVES.TXT"));
        // This record's name is null, to show that OwnedText hands a null back as null.
        auto b = rows.AddRecord(ZIPRECORDSTRUCT{});
        kept = EntryRows::OwnedText(rows.RecordOf(a)->FileName);
        keptNull = EntryRows::OwnedText(rows.RecordOf(b)->FileName);
        EXPECT_NE(kept.constData(), rows.RecordOf(a)->FileName.constData());
        rows.DeleteRow(a);
        rows.DeleteRow(b);
    }
    EXPECT_EQ(Chars(kept), u"OUTLIVES.TXT");
    EXPECT_TRUE(keptNull.isNull());
}

} // namespace
