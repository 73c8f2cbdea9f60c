// SPDX-License-Identifier: MIT
// A big reading into the list window: the meter ends and the list shows while its rows are
// still placed in slices; they end in their sorted places; a new reading or the window's end
// meanwhile is safe.
#include "ScriptedEngine.h"
#include "platform/MessageBox.h"
#include "view/SortCodes.h"
#include "view/ZReadSort.h"

#include <QLabel>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

constexpr int kEntries = 50000;

// Entries with sizes in no order and many equal: the original-size code sorts them.
void AddEntries(ScriptedEngine& engine) {
    QRandomGenerator rng(11);
    for (int i = 0; i < kEntries; ++i) {
        ScriptedEntry e;
        e.name = "dir/F" + std::to_string(i) + ".TXT";
        e.original = int64_t(rng.bounded(3000));
        e.compressed = e.original / 2;
        engine.entries.push_back(e);
    }
}

// By size, and in the engine's order where sizes are equal, as one-by-one adds place them.
std::vector<uint32_t> ExpectedIndexes(const ScriptedEngine& engine) {
    std::vector<uint32_t> order(engine.entries.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&engine](uint32_t a, uint32_t b) {
        return engine.entries[a].original < engine.entries[b].original;
    });
    return order;
}

std::vector<uint32_t> ListedIndexes(const ZReadSort& list) {
    std::vector<uint32_t> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.RecordOf(i)->Index);
    return out;
}

// The archive window, its view and the list with its two status gadgets.
struct Window {
    QWidget window;
    QWidget* view = new QWidget(&window);
    QLabel selected, total;
    ZReadSort* list;
    Window() {
        ViewContext context;
        context.SelectedGadget = &selected;
        context.TotalGadget = &total;
        list = new ZReadSort(view, 1000, QStringLiteral("/big.zip"), nullptr, context);
        list->SetSortCode(sortcode::Code::OriginalSize);
        list->resize(300, 200);
        window.show();
        AttachMessageBoxResponder(&window, [](const MessageBoxCall&) { return mb::IDOK; });
    }
};

} // namespace

class TestReadingInSlices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theListShowsFirstAndItsRowsEndSorted();
    void aNewReadingDuringTheSlicesStartsAfresh();
    void theWindowMayCloseDuringTheSlices();
};

void TestReadingInSlices::theListShowsFirstAndItsRowsEndSorted() {
    ScriptedEngine engine;
    AddEntries(engine);
    Window w;
    QCOMPARE(w.list->ReadArchive(), 1);
    // The meter is gone and the totals are shown while the rows are still being placed.
    QVERIFY(w.list->Placing());
    QCOMPARE(w.list->Count(), kEntries);
    QVERIFY(w.total.text().startsWith(QStringLiteral("Total 50000 file(s)")));
    QCOMPARE(w.selected.text(), QStringLiteral("Selected 0 file(s) (0 bytes)"));
    QVERIFY(w.list->Placing());
    QSignalSpy placed(w.list, &ListBox::RowsPlaced);
    QVERIFY(placed.wait(20000));
    QVERIFY(ListedIndexes(*w.list) == ExpectedIndexes(engine));
}

void TestReadingInSlices::aNewReadingDuringTheSlicesStartsAfresh() {
    ScriptedEngine engine;
    AddEntries(engine);
    Window w;
    QCOMPARE(w.list->ReadArchive(), 1);
    QVERIFY(w.list->Placing());
    // Refresh: the rows of the first reading go, unplaced, and the second reading's take their
    // places.
    QCOMPARE(w.list->ReadArchive(), 1);
    QCOMPARE(engine.countCalls, 2);
    QSignalSpy placed(w.list, &ListBox::RowsPlaced);
    if (w.list->Placing())
        QVERIFY(placed.wait(20000));
    QCOMPARE(w.list->Count(), kEntries);
    QVERIFY(ListedIndexes(*w.list) == ExpectedIndexes(engine));
    QCOMPARE(w.list->TotalFiles, int64_t(kEntries));
}

void TestReadingInSlices::theWindowMayCloseDuringTheSlices() {
    ScriptedEngine engine;
    AddEntries(engine);
    auto w = std::make_unique<Window>();
    QCOMPARE(w->list->ReadArchive(), 1);
    QVERIFY(w->list->Placing());
    QCoreApplication::processEvents();
    w.reset();
    // Nothing of the list runs on: the engine was told to let the archive go, once.
    QTest::qWait(50);
    QCOMPARE(engine.releases, std::vector<std::string>{"/big.zip"});
}

QTEST_MAIN(TestReadingInSlices)
#include "tst_ReadingInSlices.moc"
