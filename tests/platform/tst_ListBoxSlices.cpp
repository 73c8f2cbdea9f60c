// SPDX-License-Identifier: MIT
// Many held rows of a sorted list box placed in slices of the event loop: the list paints
// meanwhile with the rows placed before, ends in the one-by-one sequence, finishes at once for
// whatever needs a row's place, and is safe to empty or destroy midway.
#include "platform/ListBox.h"

#include <QPaintEvent>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>
#include <set>

namespace {

constexpr int kBefore = 500;
constexpr int kHeld = 60000;

// Key in the high bits, arrival number in the low ones: equal keys tell their order.
int CompareKeys(ListBox::ItemData a, ListBox::ItemData b) {
    return int(a >> 20) - int(b >> 20);
}

// As slow as collating two names, so that placing the rows takes many slices.
int SlowCompare(ListBox::ItemData a, ListBox::ItemData b) {
    volatile int spin = 0;
    for (int i = 0; i < 200; ++i)
        spin = spin + 1;
    return CompareKeys(a, b);
}

ListBox::ItemData Row(int key, int serial) {
    return ListBox::ItemData(key) << 20 | quintptr(serial);
}

std::vector<ListBox::ItemData> Input(int n, int keys) {
    QRandomGenerator rng(7);
    std::vector<ListBox::ItemData> input;
    for (int i = 0; i < n; ++i)
        input.push_back(Row(int(rng.bounded(keys)), i));
    return input;
}

std::vector<ListBox::ItemData> Rows(const ListBox& lb) {
    std::vector<ListBox::ItemData> out;
    for (int i = 0; i < lb.Count(); ++i)
        out.push_back(lb.ItemDataAt(i));
    return out;
}

// A shown sorted list with kBefore rows placed, the middle one selected and the caret, then
// kHeld rows held back with redraw off; it counts its comparisons and the rows it draws.
struct SlicedList {
    ListBox list;
    std::vector<ListBox::ItemData> input = Input(kBefore + kHeld, 5000);
    std::set<ListBox::ItemData> drawn;
    long compares = 0;
    ListBox::ItemData marked = 0;

    explicit SlicedList(bool selectOne = true) {
        list.SetSorted([this](ListBox::ItemData a, ListBox::ItemData b) {
            ++compares;
            return SlowCompare(a, b);
        });
        list.SetOwnerDraw([this](QPainter&, const QRect&, int, ListBox::ItemData d, bool, bool) {
            drawn.insert(d);
        });
        list.resize(240, 300);
        for (int i = 0; i < kBefore; ++i)
            list.AddItem(input[size_t(i)]);
        list.SetSelected(kBefore / 2, selectOne);
        list.SetCaretIndex(kBefore / 2);
        marked = list.ItemDataAt(kBefore / 2);
        list.show();
        list.SetRedraw(false);
        for (int i = kBefore; i < kBefore + kHeld; ++i)
            list.AddItem(input[size_t(i)]);
    }
    // What adding every row one by one gives.
    std::vector<ListBox::ItemData> Expected() const {
        ListBox oneByOne;
        oneByOne.SetSorted(CompareKeys);
        for (ListBox::ItemData d : input)
            oneByOne.AddItem(d);
        return Rows(oneByOne);
    }
    bool DrewOnlyPlacedRows() const {
        const std::set<ListBox::ItemData> before(input.begin(), input.begin() + kBefore);
        for (ListBox::ItemData d : drawn)
            if (!before.count(d))
                return false;
        return true;
    }
};

} // namespace

class TestListBoxSlices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void heldRowsArePlacedInSlicesWhileTheListPaints();
    void whatNeedsAPlaceFinishesThePlacing_data();
    void whatNeedsAPlaceFinishesThePlacing();
    void countsAndAnEmptySelectionLeaveTheSlicesRunning();
    void emptiedOrDestroyedMidwayFreesEveryRowOnce_data();
    void emptiedOrDestroyedMidwayFreesEveryRowOnce();
    void fewHeldRowsArePlacedAtOnce();
    void preparationRunsInSlicesBeforeAnyComparison();
};

void TestListBoxSlices::heldRowsArePlacedInSlicesWhileTheListPaints() {
    SlicedList f;
    QSignalSpy placed(&f.list, &ListBox::RowsPlaced);
    f.compares = 0;
    f.list.SetRedraw(true);
    // Redraw on returns at once: no held row was compared yet.
    QCOMPARE(f.compares, 0L);
    QVERIFY(f.list.Placing());
    QCOMPARE(f.list.Count(), kBefore + kHeld);
    f.drawn.clear();
    bool paintedWhilePlacing = false;
    while (f.list.Placing() && !paintedWhilePlacing) {
        f.list.viewport()->update();
        QCoreApplication::processEvents();
        paintedWhilePlacing = f.list.Placing() && !f.drawn.empty();
    }
    QVERIFY(paintedWhilePlacing);
    QVERIFY(f.DrewOnlyPlacedRows());
    QVERIFY(placed.wait(10000));
    QVERIFY(!f.list.Placing());
    QVERIFY(Rows(f.list) == f.Expected());
    // The selected caret row is the same row once every row is in its place.
    QCOMPARE(f.list.SelectedCount(), 1);
    QCOMPARE(f.list.ItemDataAt(f.list.SelectedIndices().front()), f.marked);
    QCOMPARE(f.list.ItemDataAt(f.list.CaretIndex()), f.marked);
    QCOMPARE(placed.count(), 1);
}

void TestListBoxSlices::whatNeedsAPlaceFinishesThePlacing_data() {
    QTest::addColumn<QString>("what");
    for (const char* what : {"select all", "row data", "is selected", "caret", "selected rows",
                             "add", "delete first", "invert", "press"})
        QTest::newRow(what) << QString::fromLatin1(what);
}

void TestListBoxSlices::whatNeedsAPlaceFinishesThePlacing() {
    QFETCH(QString, what);
    SlicedList f;
    f.list.SetRedraw(true);
    QCoreApplication::processEvents(); // a slice or so
    QVERIFY(f.list.Placing());
    std::vector<ListBox::ItemData> expected = f.Expected();
    const int last = kBefore + kHeld - 1;
    if (what == "select all") {
        f.list.SelectRange(0, last, true);
        QCOMPARE(f.list.SelectedCount(), kBefore + kHeld);
    } else if (what == "row data") {
        QCOMPARE(f.list.ItemDataAt(last), expected.back());
    } else if (what == "is selected") {
        QVERIFY(!f.list.IsSelected(0));
    } else if (what == "caret") {
        QCOMPARE(f.list.ItemDataAt(f.list.CaretIndex()), f.marked);
    } else if (what == "selected rows") {
        QCOMPARE(f.list.ItemDataAt(f.list.SelectedIndices().front()), f.marked);
    } else if (what == "add") {
        const ListBox::ItemData late = Row(2500, kBefore + kHeld);
        const int at = f.list.AddItem(late);
        QCOMPARE(f.list.ItemDataAt(at), late);
        expected.insert(std::upper_bound(expected.begin(), expected.end(), late,
                                         [](auto a, auto b) { return (a >> 20) < (b >> 20); }),
                        late);
    } else if (what == "delete first") {
        QVERIFY(f.list.DeleteItem(0));
        expected.erase(expected.begin());
    } else if (what == "invert") {
        f.list.InvertSelection();
        QCOMPARE(f.list.SelectedCount(), kBefore + kHeld - 1);
        QVERIFY(!f.list.IsSelected(f.list.CaretIndex()));
    } else if (what == "press") {
        QTest::mouseClick(f.list.viewport(), Qt::LeftButton, {}, QPoint(10, 5));
        QCOMPARE(f.list.SelectedIndices(), std::vector<int>{f.list.TopIndex()});
    }
    QVERIFY(!f.list.Placing());
    QVERIFY(Rows(f.list) == expected);
}

void TestListBoxSlices::countsAndAnEmptySelectionLeaveTheSlicesRunning() {
    SlicedList f(false);
    f.list.SetRedraw(true);
    QVERIFY(f.list.Placing());
    QCOMPARE(f.list.Count(), kBefore + kHeld);
    QCOMPARE(f.list.SelectedCount(), 0);
    QVERIFY(f.list.SelectedIndices().empty());
    f.list.TopIndex();
    QVERIFY(f.list.Placing());
    QSignalSpy placed(&f.list, &ListBox::RowsPlaced);
    QVERIFY(placed.wait(10000));
    QVERIFY(Rows(f.list) == f.Expected());
}

void TestListBoxSlices::emptiedOrDestroyedMidwayFreesEveryRowOnce_data() {
    QTest::addColumn<bool>("destroy");
    QTest::newRow("emptied") << false;
    QTest::newRow("destroyed") << true;
}

void TestListBoxSlices::emptiedOrDestroyedMidwayFreesEveryRowOnce() {
    QFETCH(bool, destroy);
    std::multiset<ListBox::ItemData> freed;
    auto list = std::make_unique<ListBox>();
    list->SetSorted(SlowCompare);
    list->SetDeleteItem([&freed](ListBox::ItemData d) { freed.insert(d); });
    list->show();
    const std::vector<ListBox::ItemData> input = Input(kHeld, 100);
    list->SetRedraw(false);
    for (ListBox::ItemData d : input)
        list->AddItem(d);
    list->SetRedraw(true);
    QCoreApplication::processEvents();
    QVERIFY(list->Placing());
    QSignalSpy placed(list.get(), &ListBox::RowsPlaced);
    if (destroy) {
        list.reset();
    } else {
        list->ResetContent();
        QVERIFY(!list->Placing());
        QCOMPARE(list->Count(), 0);
    }
    QCOMPARE(freed, std::multiset<ListBox::ItemData>(input.begin(), input.end()));
    // No slice runs on after the rows have gone.
    QTest::qWait(50);
    if (list) {
        QCOMPARE(placed.count(), 0);
        QCOMPARE(list->Count(), 0);
    }
}

void TestListBoxSlices::fewHeldRowsArePlacedAtOnce() {
    ListBox list;
    list.SetSorted([](ListBox::ItemData a, ListBox::ItemData b) { return int(a) - int(b); });
    list.SetRedraw(false);
    for (int i = 0; i < int(ListBox::kPlaceInSlices) - 1; ++i)
        list.AddItem(ListBox::ItemData(ListBox::kPlaceInSlices - size_t(i)));
    list.SetRedraw(true);
    QVERIFY(!list.Placing());
    QCOMPARE(list.ItemDataAt(0), ListBox::ItemData(2));
}

// What the comparison needs is made in slices first; then the rows are compared, and the
// preparation is not asked again.
void TestListBoxSlices::preparationRunsInSlicesBeforeAnyComparison() {
    SlicedList f;
    int calls = 0;
    long comparesBefore = -1;
    std::size_t least = SIZE_MAX;
    f.list.SetPrepareSort([&](std::size_t work) {
        least = std::min(least, work);
        if (++calls < 40)
            return false;
        comparesBefore = f.compares;
        return true;
    });
    QSignalSpy placed(&f.list, &ListBox::RowsPlaced);
    f.compares = 0;
    f.list.SetRedraw(true);
    QCOMPARE(calls, 0);
    QVERIFY(placed.wait(10000));
    QCOMPARE(calls, 40);
    QCOMPARE(comparesBefore, 0L);
    QVERIFY(least > 0 && least < SIZE_MAX);
    QVERIFY(Rows(f.list) == f.Expected());
}

QTEST_MAIN(TestListBoxSlices)
#include "tst_ListBoxSlices.moc"
