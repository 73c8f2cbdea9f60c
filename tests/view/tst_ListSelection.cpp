// SPDX-License-Identifier: MIT
// The extraction's view of a list's selection: its rows' numbers and names, kept past the list.
#include "view/ListSelection.h"

#include "tests/view/ScratchView.h"
#include "view/ZReadSort.h"

#include <QTest>
#include <memory>
#include <string>

namespace {

struct Row {
    uint32_t index;
    const char* dir;
    const char* name;
};

const Row kRows[] = {
    {0, "docs", "A.TXT"}, {1, "", "B.TXT"}, {2, "docs/sub", ""}, {3, "docs", "D.TXT"}};

void Fill(ZReadSort& list) {
    for (const Row& row : kRows) {
        ZIPRECORDSTRUCT record;
        record.Index = row.index;
        record.DirPath = QString::fromLatin1(row.dir);
        record.FileName = QString::fromLatin1(row.name);
        list.AddItem(list.Rows().AddRecord(std::move(record)));
    }
}

// The characters copied by code the address sanitizer watches (Qt's own comparisons are not).
std::u16string Chars(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.constData()),
                          std::size_t(text.size()));
}

void CheckEntries(const std::vector<ExtractionEntry>& entries, const std::vector<int>& rows) {
    QCOMPARE(entries.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = kRows[rows[i]];
        QCOMPARE(entries[i].Index, row.index);
        QCOMPARE(entries[i].DirPath, QString::fromLatin1(row.dir));
        QVERIFY(Chars(entries[i].FileName) == Chars(QString::fromLatin1(row.name)));
    }
}

} // namespace

class TestListSelection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void selectedRowsInRowOrder();
    void namesOutliveTheListsRecords();
};

void TestListSelection::selectedRowsInRowOrder() {
    ScratchView scratch;
    QWidget host;
    auto* list = new ZReadSort(&host, 1000, QStringLiteral("/tmp/selection.zip"), nullptr,
                               scratch.Context());
    Fill(*list);
    for (int row : {3, 0, 2})
        list->SetSelected(row, true);
    const ListSelection selection(*list);
    QCOMPARE(selection.ArchivePath(), QStringLiteral("/tmp/selection.zip"));
    CheckEntries(selection.SelectedEntries(), {0, 2, 3});
}

// The run reads the names after the list may have been emptied or closed; under the address
// sanitizer a name still pointing into the list's store would be a read of freed memory.
void TestListSelection::namesOutliveTheListsRecords() {
    std::vector<ExtractionEntry> entries;
    {
        ScratchView scratch;
        QWidget host;
        auto* list = new ZReadSort(&host, 1000, QStringLiteral("/tmp/selection.zip"), nullptr,
                                   scratch.Context());
        Fill(*list);
        list->SelectRange(0, 3, true);
        entries = ListSelection(*list).SelectedEntries();
        list->ResetContent();
        QCOMPARE(list->Rows().LiveRecords(), std::size_t(0));
        CheckEntries(entries, {0, 1, 2, 3});
        // A new reading takes the freed room with other names.
        for (int i = 0; i < 4; ++i) {
            ZIPRECORDSTRUCT record;
            record.FileName = QStringLiteral("OTHER");
            list->AddItem(list->Rows().AddRecord(std::move(record)));
        }
        CheckEntries(entries, {0, 1, 2, 3});
    }
    CheckEntries(entries, {0, 1, 2, 3});
}

QTEST_MAIN(TestListSelection)
#include "tst_ListSelection.moc"
