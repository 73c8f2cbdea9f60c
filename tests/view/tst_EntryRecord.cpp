// SPDX-License-Identifier: MIT
// Entry records made from engine items, and the directory text shared along one reading.
#include "view/EntryRecord.h"

#include <QStringList>
#include <QtTest>
#include <vector>

// Checks how engine items become records, from two sides. The static Make and RatioOf are fed
// table rows and compared value by value, while the member Shared is fed a run of items by one
// maker that remembers directory text between calls until Reset. Qt Test runs a slot once per row
// of the _data slot with the same name, so a new case is usually just a new row. Equal text can't
// show sharing, so those tests keep the records in a vector and compare the addresses of their
// DirPath characters.
class TestEntryRecord : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void makeRecord_data();
    void makeRecord();
    void ratio_data();
    void ratio();
    void zipMethodMapsToItsNameNumber_data();
    void zipMethodMapsToItsNameNumber();
    void directoryTextIsSharedWithThePreviousRecord_data();
    void directoryTextIsSharedWithThePreviousRecord();
    void directoryTextIsSharedAcrossOtherDirectories();
};

void TestEntryRecord::makeRecord_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("attr");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("dirPath");
    // Seven characters: r, h, s, a, d, v in that order, '-' where the attribute is off, then '*'
    // or a space. The order is not bit order: 0x20 gives the fourth letter, 0x10 the fifth and
    // 0x08 the sixth. The '*' comes from bit 0x80 of flags, not from attr.
    QTest::addColumn<QByteArray>("attrText");
    QTest::newRow("plain archived file") << QByteArray("README") << 0x20 << 0 << "README"
                                         << "" << QByteArray("---a-- ");
    QTest::newRow("name and directory")
        << QByteArray("DOCS/README.TXT") << 0x20 << 0 << "README.TXT"
        << "DOCS" << QByteArray("---a-- ");
    // The closing slash is dropped and the whole path becomes DirPath, so a directory has an empty
    // FileName.
    QTest::newRow("directory entry") << QByteArray("DOCS/SUB/") << 0x10 << 0 << ""
                                     << "DOCS/SUB" << QByteArray("----d- ");
    // The label's own name appears in neither field; only the part before the slash is kept.
    QTest::newRow("volume label with a path") << QByteArray("VOL/LABEL") << 0x08 << 0 << ""
                                              << "VOL" << QByteArray("-----v ");
    QTest::newRow("encrypted read-only archived")
        << QByteArray("A/B/C.DAT") << 0x21 << 0x80 << "C.DAT"
        << "A/B" << QByteArray("r--a--*");
    QTest::newRow("every attribute") << QByteArray("X") << 0x3F << 0x80 << "X"
                                     << "" << QByteArray("rhsadv*");
    QTest::newRow("long name is not cut") << QByteArray("d/" + QByteArray(300, 'n')) << 0x20 << 0
                                          << QString(300, u'n') << "d" << QByteArray("---a-- ");
    QTest::newRow("UTF-8 name") << QByteArray("\xC3\xA4/\xC3\xBC.txt") << 0 << 0
                                << QString::fromUtf8("\xC3\xBC.txt")
                                << QString::fromUtf8("\xC3\xA4") << QByteArray("------ ");
}

void TestEntryRecord::makeRecord() {
    QFETCH(QByteArray, stored);
    QFETCH(int, attr);
    QFETCH(int, flags);
    QFETCH(QString, fileName);
    QFETCH(QString, dirPath);
    QFETCH(QByteArray, attrText);
    ENGINEITEMSTRUCT item;
    // Too large for 16 bits: cut to that width it would come back as 4465.
    item.Index = 70001;
    // Only a pointer is handed over, so stored has to stay alive and unchanged until Make returns.
    item.StoredName = stored.constData();
    item.HasPath = stored.contains('/');
    item.AttrBits = uint8_t(attr);
    item.EntryFlags = uint8_t(flags);
    // The low 32 bits are all zero, so a size squeezed through 32 bits anywhere would show up as
    // 0.
    item.OriginalSize = int64_t(5) << 32;
    item.CompressedSize = 7;
    item.MethodNumber = 8;
    qstrcpy(item.DateTimeText, "12-31-1994 23:59");
    const ZIPRECORDSTRUCT r = EntryRecord::Make(item);
    QCOMPARE(r.FileName, fileName);
    QCOMPARE(r.DirPath, dirPath);
    QCOMPARE(QByteArray(r.AttrText), attrText);
    QCOMPARE(r.Index, 70001u);
    QCOMPARE(r.OriginalSize, int64_t(5) << 32);
    QCOMPARE(r.CompressedSize, int64_t(7));
    QCOMPARE(QByteArray(r.DateTimeText), QByteArray("12-31-1994 23:59"));
}

// The ratio is the percentage saved, rounded down: 1000 to 250 saves 750, giving 75, and 3 to 1
// saves two thirds, giving 66. An entry that grew gives 0 instead of a negative number, and an
// empty one gives 0 without a division by zero.
void TestEntryRecord::ratio_data() {
    QTest::addColumn<qint64>("original");
    QTest::addColumn<qint64>("compressed");
    QTest::addColumn<int>("ratio");
    QTest::newRow("empty entry") << qint64(0) << qint64(0) << 0;
    QTest::newRow("grew") << qint64(100) << qint64(130) << 0;
    QTest::newRow("a quarter left") << qint64(1000) << qint64(250) << 75;
    QTest::newRow("truncated") << qint64(3) << qint64(1) << 66;
    QTest::newRow("stored") << qint64(10) << qint64(10) << 0;
    QTest::newRow("past 2^31 without overflow") << (qint64(1) << 40) << (qint64(1) << 39) << 50;
    // Multiplying this saving by 100 in 64 bits would overflow, so the result must be reached
    // another way.
    QTest::newRow("near the top of 64 bits") << qint64(INT64_MAX) << qint64(0) << 100;
}

void TestEntryRecord::ratio() {
    QFETCH(qint64, original);
    QFETCH(qint64, compressed);
    QFETCH(int, ratio);
    QCOMPARE(int(EntryRecord::RatioOf(original, compressed)), ratio);
}

void TestEntryRecord::zipMethodMapsToItsNameNumber_data() {
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("stored");
    for (int m : {0, 1, 6, 8})
        QTest::addRow("%d", m) << m << m;
    // The methods the engine decodes beyond 0 to 8 get names of their own from 10 on.
    const int named[][2] = {{9, 10}, {12, 11}, {14, 12}, {95, 13}, {93, 14}, {98, 15}};
    for (const auto& [zip, stored] : named)
        QTest::addRow("%d", zip) << zip << stored;
    // Every other number shares name 9, negative ones included. That is why method 9 itself maps
    // to 10, and method 10 to 9.
    for (int m : {10, 13, 15, 96, 97, 99, -1, -32768})
        QTest::addRow("%d", m) << m << 9;
}

void TestEntryRecord::zipMethodMapsToItsNameNumber() {
    QFETCH(int, method);
    QFETCH(int, stored);
    ENGINEITEMSTRUCT item;
    item.MethodNumber = int16_t(method);
    QCOMPARE(int(EntryRecord::Make(item).MethodNumber), stored);
}

namespace {

// One row: the stored names in reading order, "|" where a new reading starts, and for each
// record after the first whether its directory text is the previous record's own.
void AddSharingRow(const char* name, const QStringList& stored, const QList<bool>& shares) {
    QTest::newRow(name) << stored << shares;
}

} // namespace

void TestEntryRecord::directoryTextIsSharedWithThePreviousRecord_data() {
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QList<bool>>("shares");
    AddSharingRow("one directory", {"d/a", "d/b", "d/c"}, {true, true});
    // The flags look one record back only, so the return to "d" is false here even if its text is
    // shared with the first record.
    AddSharingRow("equal only to an earlier one", {"d/a", "e/b", "d/c"}, {false, false});
    AddSharingRow("directory entry then its files", {"d/", "d/a"}, {true});
    AddSharingRow("deeper is another text", {"d/a", "d/e/b", "d/e/c"}, {false, true});
    // The "|" makes no record: three records need two flags, and the first is false although both
    // directories are "d".
    AddSharingRow("a new reading forgets", {"d/a", "|", "d/b", "d/c"}, {false, true});
}

void TestEntryRecord::directoryTextIsSharedWithThePreviousRecord() {
    QFETCH(QStringList, stored);
    QFETCH(QList<bool>, shares);
    EntryRecord maker;
    std::vector<ZIPRECORDSTRUCT> records;
    for (const QString& name : stored) {
        if (name == u"|") {
            maker.Reset();
            continue;
        }
        const QByteArray utf8 = name.toUtf8();
        ENGINEITEMSTRUCT item;
        item.StoredName = utf8.constData();
        item.HasPath = 1;
        item.AttrBits = name.endsWith(u'/') ? 0x10 : 0x20;
        // The vector may move its records as it grows, but a moved or copied QString keeps its
        // character address, so the later comparison still holds.
        records.push_back(maker.Shared(item));
        // Sharing never changes what the record says.
        QCOMPARE(records.back().DirPath, EntryRecord::Make(item).DirPath);
    }
    // Checked before the loop, which reads shares[i - 1] for each record after the first.
    QCOMPARE(qsizetype(records.size()), shares.size() + 1);
    for (size_t i = 1; i < records.size(); ++i)
        QVERIFY2((records[i].DirPath.constData() == records[i - 1].DirPath.constData()) ==
                     shares[qsizetype(i - 1)],
                 qPrintable(QStringLiteral("record %1").arg(i)));
}

// Entries that alternate between directories still hold one text per directory.
void TestEntryRecord::directoryTextIsSharedAcrossOtherDirectories() {
    EntryRecord maker;
    const QStringList stored = {"a/1", "b/2", "c/3", "a/4", "b/5", "c/6", "a/x/7"};
    std::vector<ZIPRECORDSTRUCT> records;
    for (const QString& name : stored) {
        const QByteArray utf8 = name.toUtf8();
        ENGINEITEMSTRUCT item;
        item.StoredName = utf8.constData();
        item.HasPath = 1;
        item.AttrBits = 0x20;
        records.push_back(maker.Shared(item));
    }
    // The first six names run a, b, c twice, so record 3 pairs with 0, 4 with 1 and 5 with 2, each
    // with two other directories in between.
    for (size_t i = 3; i < 6; ++i) {
        QCOMPARE(records[i].DirPath, records[i - 3].DirPath);
        QCOMPARE(records[i].DirPath.constData(), records[i - 3].DirPath.constData());
    }
    QCOMPARE(records[6].DirPath, QStringLiteral("a/x"));
    // "a/x" begins with "a" but is a different directory, so it needs text of its own.
    QVERIFY(records[6].DirPath.constData() != records[0].DirPath.constData());
}

QTEST_GUILESS_MAIN(TestEntryRecord)
#include "tst_EntryRecord.moc"
