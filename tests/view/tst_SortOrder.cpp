// SPDX-License-Identifier: MIT
// The re-sort of a list: every code, "Sorting..." in the status gadget, the wait cursor and the
// grab, selection, ownership.
#include "view/SortOrder.h"

#include "platform/ListBox.h"
#include "settings/ZINISettings.h"
#include "view/ZReadSort.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <functional>

namespace {

ZIPRECORDSTRUCT Record(uint32_t index, const char* name, int64_t size, const char* date,
                       int16_t method, const char* dir) {
    ZIPRECORDSTRUCT r;
    r.Index = index;
    r.FileName = QString::fromUtf8(name);
    r.OriginalSize = size;
    r.CompressedSize = size / 2;
    r.RatioPercent = int16_t(index * 7 % 100);
    r.MethodNumber = method;
    std::snprintf(r.DateTimeText, sizeof r.DateTimeText, "%s", date);
    std::snprintf(r.AttrText, sizeof r.AttrText, "%s", index % 2 ? "r--a-- " : "---a-- ");
    r.DirPath = QString::fromUtf8(dir);
    return r;
}

// Five records under every code's edge: index 40000 and past 65535 among small ones, a size of
// 2^31, equal methods and paths.
void FillList(ListBox& list, EntryRows& rows) {
    const struct {
        const char* name;
        int64_t size;
        const char* date;
        int16_t method;
        const char* dir;
    } entries[] = {
        {"readme.txt", 300, "01-01-1995 00:00", 8, "docs"},
        {"AAA.TXT", int64_t(1) << 31, "12-31-1994 23:59", 0, ""},
        {"README", 20, "06-15-2003 12:00", 9, "DOCS/SUB"},
        {"ZIP.DOC", 4000, "01-01-1980 00:00", 6, "src"},
        {"beta.c", 1, "02-29-2000 08:15", 8, "src"},
    };
    const uint32_t indices[] = {3, 40000, 0, 70000, 12};
    for (size_t i = 0; i < std::size(entries); ++i) {
        const auto& e = entries[i];
        list.AddItem(rows.AddRecord(Record(indices[i], e.name, e.size, e.date, e.method, e.dir)));
    }
}

QStringList NamesOf(const ListBox& list, const EntryRows& rows) {
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names << rows.RecordOf(list.ItemDataAt(i))->FileName;
    return names;
}

// A sorted list box over a record store, as the list window wires them.
struct SortedList {
    EntryRows rows;
    SortOrder order{rows};
    ListBox list;
    SortedList() {
        list.SetSorted(
            [this](ListBox::ItemData a, ListBox::ItemData b) { return order.Compare(a, b); });
        list.SetDeleteItem([this](ListBox::ItemData row) { rows.DeleteRow(row); });
    }
    ~SortedList() { list.ResetContent(); }
    void Fill() { FillList(list, rows); }
    void SetCode(int number) { order.SetCode(sortcode::FromNumber(number)); }
    QStringList Names() const { return NamesOf(list, rows); }
    // The re-sort as the list window runs it: redraw off, so that the rows go in one batch.
    void Resort() {
        list.SetRedraw(false);
        SortOrder::Resort(list, rows);
        list.SetRedraw(true);
    }
};

// The list window with its status refresh counted; the status texts are left as the re-sort
// leaves them.
class StatusCountingList : public ZReadSort {
public:
    StatusCountingList(QLabel* selected, QLabel* total)
        : ZReadSort(nullptr, 1000, QStringLiteral("/x.zip"), nullptr, {nullptr, selected, total}) {}
    void ShowStatus() override {
        ++statusCalls;
        if (onStatus)
            onStatus();
    }
    int statusCalls = 0;
    std::function<void()> onStatus;
};

} // namespace

class TestSortOrder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void resortUnderEachCode_data();
    void resortUnderEachCode();
    void resortShowsSortingWhileItWorksAndClearsTheSelection();
    void sortListHoldsTheWaitCursorAndTheMouse();
    void emptyListShowsNoSortingText();
    void resortGivesTheSequenceOfOneByOneAdds();
    void recordsSurviveTheResortAndGoWithTheirRows();
    void resortLeavesNoKeysBehind();
    void sortListStoresTheCode();
    void settingsNumberComesBackAsItWent_data();
    void settingsNumberComesBackAsItWent();

private:
    QLabel gadget_;
    QLabel total_;
};

void TestSortOrder::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestSortOrder::cleanup() {
    gadget_.clear();
}

void TestSortOrder::resortUnderEachCode_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("1 index") << 1
                             << QStringList{"README", "readme.txt", "beta.c", "AAA.TXT", "ZIP.DOC"};
    QTest::newRow("2 name") << 2
                            << QStringList{"AAA.TXT", "beta.c", "README", "readme.txt", "ZIP.DOC"};
    QTest::newRow("3 date") << 3
                            << QStringList{"ZIP.DOC", "AAA.TXT", "readme.txt", "beta.c", "README"};
    QTest::newRow("4 original, 2^31 last")
        << 4 << QStringList{"beta.c", "README", "readme.txt", "ZIP.DOC", "AAA.TXT"};
    QTest::newRow("5 compressed") << 5
                                  << QStringList{"beta.c", "README", "readme.txt", "ZIP.DOC",
                                                 "AAA.TXT"};
    QTest::newRow("7 method by number")
        << 7 << QStringList{"AAA.TXT", "ZIP.DOC", "readme.txt", "beta.c", "README"};
    QTest::newRow("9 path") << 9
                            << QStringList{"AAA.TXT", "readme.txt", "README", "ZIP.DOC", "beta.c"};
    QTest::newRow("10 type") << 10
                             << QStringList{"README", "beta.c", "ZIP.DOC", "AAA.TXT", "readme.txt"};
}

void TestSortOrder::resortUnderEachCode() {
    QFETCH(int, code);
    QFETCH(QStringList, names);
    SortedList s;
    s.Fill();
    s.SetCode(code);
    s.Resort();
    const QStringList got = s.Names();
    // Equal keys may come in either order, so only distinct keys are checked by name.
    if (code == 7 || code == 9) {
        for (int i = 0; i + 1 < s.list.Count(); ++i)
            QVERIFY(SortOrder::CompareEntries(sortcode::FromNumber(code),
                                              *s.rows.RecordOf(s.list.ItemDataAt(i + 1)),
                                              *s.rows.RecordOf(s.list.ItemDataAt(i))) == 1);
        QCOMPARE(got.first(), names.first());
        QCOMPARE(got.last(), names.last());
    } else {
        QCOMPARE(got, names);
    }
}

void TestSortOrder::resortShowsSortingWhileItWorksAndClearsTheSelection() {
    StatusCountingList list(&gadget_, &total_);
    FillList(list, list.Rows());
    list.resize(200, 60);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.SelectRange(1, 3, true);
    list.SetTopIndex(3);
    QString during = QStringLiteral("not painted");
    QObject probe;
    QTimer::singleShot(0, &probe, [&] { during = gadget_.text(); });
    list.statusCalls = 0;
    list.onStatus = [&] { QCOMPARE(gadget_.text(), QString()); };
    list.SortList(sortcode::Code::FileName);
    QCOMPARE(during, QStringLiteral("Sorting..."));
    QCOMPARE(gadget_.text(), QString());
    QCOMPARE(list.statusCalls, 1);
    QCOMPARE(list.SelectedCount(), 0);
    QCOMPARE(list.TopIndex(), 0);
    QVERIFY(list.Redraw());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
    QCOMPARE(NamesOf(list, list.Rows()).first(), QStringLiteral("AAA.TXT"));
}

// While the rows are placed no click may land and the pointer says the program is busy.
void TestSortOrder::sortListHoldsTheWaitCursorAndTheMouse() {
    StatusCountingList list(&gadget_, &total_);
    FillList(list, list.Rows());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    Qt::CursorShape shape = Qt::ArrowCursor;
    QWidget* grabber = nullptr;
    QObject probe;
    QTimer::singleShot(0, &probe, [&] {
        shape = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape()
                                               : Qt::ArrowCursor;
        grabber = QWidget::mouseGrabber();
    });
    list.SortList(sortcode::Code::OriginalSize);
    QCOMPARE(shape, Qt::WaitCursor);
    QCOMPARE(grabber, &list);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
}

void TestSortOrder::emptyListShowsNoSortingText() {
    StatusCountingList list(&gadget_, &total_);
    gadget_.setText(QStringLiteral("Selected 1 file(s) (5 bytes)"));
    bool painted = false;
    QObject probe; // the pending call dies with the test when the re-sort never runs it
    QTimer::singleShot(0, &probe, [&] { painted = true; });
    list.SortList(sortcode::Code::Date);
    QVERIFY(!painted);
    QCOMPARE(gadget_.text(), QString());
    QCOMPARE(list.statusCalls, 1);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestSortOrder::resortGivesTheSequenceOfOneByOneAdds() {
    for (int16_t code = 1; code <= 10; ++code) {
        SortedList s;
        s.Fill();
        std::vector<uint32_t> before;
        for (int i = 0; i < s.list.Count(); ++i)
            before.push_back(s.rows.RecordOf(s.list.ItemDataAt(i))->Index);
        s.SetCode(code);
        s.Resort();

        // The same records added one by one, former last row first, with redraw on.
        SortedList t;
        t.SetCode(code);
        SortedList source;
        source.Fill();
        for (auto it = before.rbegin(); it != before.rend(); ++it)
            for (int i = 0; i < source.list.Count(); ++i)
                if (source.rows.RecordOf(source.list.ItemDataAt(i))->Index == *it)
                    t.list.AddItem(t.rows.AddRecord(
                        ZIPRECORDSTRUCT(*source.rows.RecordOf(source.list.ItemDataAt(i)))));
        QCOMPARE(s.list.Count(), t.list.Count());
        for (int i = 0; i < s.list.Count(); ++i)
            QCOMPARE(s.rows.RecordOf(s.list.ItemDataAt(i))->Index,
                     t.rows.RecordOf(t.list.ItemDataAt(i))->Index);
    }
}

void TestSortOrder::recordsSurviveTheResortAndGoWithTheirRows() {
    SortedList s;
    s.Fill();
    const uint32_t epoch = s.rows.Epoch();
    for (int16_t code : {2, 10, 4, 1}) {
        s.SetCode(code);
        s.Resort();
        QCOMPARE(s.rows.LiveRecords(), size_t(5));
        QCOMPARE(s.rows.Epoch(), epoch);
        for (int i = 0; i < s.list.Count(); ++i)
            QVERIFY(s.rows.RecordOf(s.list.ItemDataAt(i)));
    }
    QVERIFY(s.list.DeleteItem(0));
    QCOMPARE(s.rows.LiveRecords(), size_t(4));
    s.list.ResetContent();
    QCOMPARE(s.rows.LiveRecords(), size_t(0));
}

// A list at rest holds no keys: once every row is placed, the next comparison makes them anew.
void TestSortOrder::resortLeavesNoKeysBehind() {
    SortedList s;
    s.Fill();
    s.Resort();
    const ListBox::ItemData first = s.list.ItemDataAt(0);
    const ListBox::ItemData last = s.list.ItemDataAt(s.list.Count() - 1);
    s.rows.RecordOf(first)->Index = 99999;
    s.rows.RecordOf(last)->Index = 0;
    // Keys kept past the re-sort would still order the two by their former numbers.
    QCOMPARE(s.order.Compare(first, last), 1);
}

void TestSortOrder::sortListStoresTheCode() {
    ZReadSort list(nullptr, 1000, QStringLiteral("/x.zip"), nullptr, {nullptr, &gadget_, &total_});
    for (const char* name : {"b", "C", "a"})
        list.AddItem(list.Rows().AddRecord(Record(0, name, 1, "01-01-1995 00:00", 8, "")));
    QString during;
    QObject probe;
    QTimer::singleShot(0, &probe, [&] { during = gadget_.text(); });
    list.SortList(sortcode::Code::FileName);
    QCOMPARE(list.SortCode(), sortcode::Code::FileName);
    QCOMPARE(during, QStringLiteral("Sorting..."));
    QCOMPARE(list.RecordOf(0)->FileName, QStringLiteral("a"));
    QCOMPARE(list.RecordOf(2)->FileName, QStringLiteral("C"));
    // A code outside 1 to 10 compares nothing: the rows keep a sequence and all stay.
    list.SortList(sortcode::FromNumber(0));
    QCOMPARE(sortcode::Number(list.SortCode()), int16_t(0));
    QCOMPARE(list.Count(), 3);
}

void TestSortOrder::settingsNumberComesBackAsItWent_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("checkedItem"); // the sort menu item checked, 0 for none
    QTest::addColumn<QStringList>("names");
    QTest::newRow("2 name") << 2 << 24023 << QStringList{"a", "b", "C"};
    QTest::newRow("10 type") << 10 << 24024 << QStringList{"a", "b", "C"};
    QTest::newRow("1 index") << 1 << 24032 << QStringList{"a", "C", "b"};
    // Numbers that name no code compare nothing: the rows stay in the sequence they came in.
    QTest::newRow("0") << 0 << 0 << QStringList{"b", "C", "a"};
    QTest::newRow("11") << 11 << 0 << QStringList{"b", "C", "a"};
    QTest::newRow("-3") << -3 << 0 << QStringList{"b", "C", "a"};
    QTest::newRow("32767") << 32767 << 0 << QStringList{"b", "C", "a"};
}

// The list takes its code from the settings' number and gives the same number back at its close
// query, whether or not the number names a code.
void TestSortOrder::settingsNumberComesBackAsItWent() {
    QFETCH(int, stored);
    QFETCH(int, checkedItem);
    QFETCH(QStringList, names);
    QTemporaryDir dir;
    ZINISettings settings(dir.path());
    settings.GetViewSettings().SortOn = stored;
    ZReadSort list(nullptr, 1000, QStringLiteral("/x.zip"), nullptr,
                   {&settings, &gadget_, &total_});
    QCOMPARE(int(sortcode::Number(list.SortCode())), stored);
    uint32_t index = 3;
    for (const char* name : {"b", "C", "a"})
        list.AddItem(list.Rows().AddRecord(Record(index--, name, 1, "01-01-1995 00:00", 8, "")));
    QStringList got;
    for (int i = 0; i < list.Count(); ++i)
        got << list.RecordOf(i)->FileName;
    QCOMPARE(got, names);
    for (int item = 24023; item <= 24032; ++item) {
        CommandState state;
        QVERIFY(list.CommandEnable(item, state));
        QCOMPARE(state.checked, item == checkedItem);
    }
    settings.GetViewSettings().SortOn = 5;
    QVERIFY(list.CanClose());
    QCOMPARE(settings.GetViewSettings().SortOn, stored);
}

QTEST_MAIN(TestSortOrder)
#include "tst_SortOrder.moc"
