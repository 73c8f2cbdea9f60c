// SPDX-License-Identifier: MIT
// Behaviour of the owner-drawn list box under real mouse and key events, offscreen.
#include "platform/ListBox.h"

#include <QMenu>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

constexpr int kRowHeight = 16;

// Rows 0..n-1 holding their own number, in a shown list of a known page size.
std::unique_ptr<ListBox> MakeList(int rows, int height = 200) {
    auto lb = std::make_unique<ListBox>();
    lb->SetItemHeight(kRowHeight);
    lb->resize(240, height);
    for (int i = 0; i < rows; ++i)
        lb->AddItem(ListBox::ItemData(i));
    lb->show();
    lb->activateWindow();
    lb->setFocus();
    return lb;
}

QPoint RowPoint(const ListBox& lb, int row) {
    return lb.ItemRect(row).center();
}

QString Selection(const ListBox& lb) {
    QStringList parts;
    for (int i : lb.SelectedIndices())
        parts << QString::number(i);
    return parts.join(',');
}

// One step of a script: "c3" click row 3, "s3" Shift+click, "t3" Ctrl+click, "b3" Ctrl+Shift+
// click; keys "Down", "S-Down" (Shift), "C-Down" (Ctrl), "CS-Down", with Up, PgUp, PgDn, Home,
// End, Space.
void RunStep(ListBox& lb, const QString& step) {
    static const QHash<QString, Qt::Key> keys = {
        {"Up", Qt::Key_Up},         {"Down", Qt::Key_Down}, {"PgUp", Qt::Key_PageUp},
        {"PgDn", Qt::Key_PageDown}, {"Home", Qt::Key_Home}, {"End", Qt::Key_End},
        {"Space", Qt::Key_Space}};
    QString name = step;
    Qt::KeyboardModifiers mods;
    if (name.contains('-')) {
        QString prefix = name.section('-', 0, 0);
        name = name.section('-', 1);
        if (prefix.contains('S'))
            mods |= Qt::ShiftModifier;
        if (prefix.contains('C'))
            mods |= Qt::ControlModifier;
    }
    if (keys.contains(name)) {
        QTest::keyClick(&lb, keys.value(name), mods);
        return;
    }
    const QChar kind = name.at(0);
    const int row = name.mid(1).toInt();
    if (kind == 's')
        mods = Qt::ShiftModifier;
    else if (kind == 't')
        mods = Qt::ControlModifier;
    else if (kind == 'b')
        mods = Qt::ShiftModifier | Qt::ControlModifier;
    QTest::mouseClick(lb.viewport(), Qt::LeftButton, mods, RowPoint(lb, row));
}

struct DrawCall {
    int index;
    quintptr data;
    bool selected;
    bool focused;
    QRect rect;
};

// Deletes what each row's data names and counts it, so the sanitizers see leaks and doubles.
struct OwnedRows {
    int deleted = 0;
    ListBox::DeleteFn Hook() {
        return [this](ListBox::ItemData d) {
            delete reinterpret_cast<int*>(d);
            ++deleted;
        };
    }
    static ListBox::ItemData Make(int v) { return ListBox::ItemData(new int(v)); }
    static int Value(ListBox::ItemData d) { return *reinterpret_cast<int*>(d); }
};

// Key in the high bits, arrival number in the low ones: equal keys tell their order.
int CompareKeys(ListBox::ItemData a, ListBox::ItemData b) {
    return int(a >> 16) - int(b >> 16);
}

std::vector<ListBox::ItemData> Rows(const ListBox& lb) {
    std::vector<ListBox::ItemData> out;
    for (int i = 0; i < lb.Count(); ++i)
        out.push_back(lb.ItemDataAt(i));
    return out;
}

} // namespace

class TestListBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void selectionScript_data();
    void selectionScript();
    void pageKeysMoveByPageAndScroll();
    void pressDragExtendsFromAnchor();
    void ctrlDragAppliesToggledState();
    void pressBelowLastRowActsOnLastRow();
    void signalsOnlyForUserChanges();
    void everySelectionChangeIsTold_data();
    void everySelectionChangeIsTold();
    void doubleClickReportsRow();
    void focusSignalsAndFocusedRow();
    void subclassCanTakePressesFirst();
    void sortedAddPlacesAfterEqualKeys();
    void deferredAddGivesOneByOneSequence_data();
    void deferredAddGivesOneByOneSequence();
    void insertAndDeleteKeepCaretOnItsRow();
    void deleteHookOncePerDeletedRow();
    void rangeOperationsAndCounter();
    void ownerDrawOnlyVisibleRows();
    void scrollBarAlwaysShownDisabledWhenRowsFit();
    void indexAtAndTopIndex();
};

void TestListBox::selectionScript_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("anchor");

    QTest::newRow("click selects one") << "c3"
                                       << "3" << 3 << 3;
    QTest::newRow("second click moves") << "c3 c5"
                                        << "5" << 5 << 5;
    QTest::newRow("shift click range") << "c2 s5"
                                       << "2,3,4,5" << 5 << 2;
    QTest::newRow("shift click upwards") << "c5 s3"
                                         << "3,4,5" << 3 << 5;
    QTest::newRow("shift range replaces") << "c2 s5 s3"
                                          << "2,3" << 3 << 2;
    QTest::newRow("ctrl click adds") << "c2 t5 t7"
                                     << "2,5,7" << 7 << 7;
    QTest::newRow("ctrl click removes") << "c2 t5 t2"
                                        << "5" << 2 << 2;
    QTest::newRow("ctrl moves anchor") << "c2 t6 s8"
                                       << "6,7,8" << 8 << 6;
    QTest::newRow("ctrl shift adds range") << "c1 t5 b7"
                                           << "1,5,6,7" << 7 << 5;
    QTest::newRow("down selects one") << "c3 Down"
                                      << "4" << 4 << 4;
    QTest::newRow("up selects one") << "c3 Up Up"
                                    << "1" << 1 << 1;
    QTest::newRow("up stops at top") << "c0 Up"
                                     << "0" << 0 << 0;
    QTest::newRow("shift down extends") << "c3 S-Down S-Down"
                                        << "3,4,5" << 5 << 3;
    QTest::newRow("shift up past anchor") << "c3 S-Down S-Up S-Up"
                                          << "2,3" << 2 << 3;
    QTest::newRow("ctrl down moves caret only") << "c3 C-Down C-Down"
                                                << "3" << 5 << 5;
    QTest::newRow("ctrl space toggles caret") << "c3 C-Down C-Down C-Space"
                                              << "3,5" << 5 << 5;
    QTest::newRow("ctrl space twice") << "c3 C-Space C-Space"
                                      << "3" << 3 << 3;
    QTest::newRow("ctrl shift down adds") << "c1 t4 CS-Down CS-Down"
                                          << "1,4,5,6" << 6 << 4;
    QTest::newRow("home") << "c7 Home"
                          << "0" << 0 << 0;
    QTest::newRow("end") << "c7 End"
                         << "39" << 39 << 39;
    QTest::newRow("shift end") << "End Up Up S-End"
                               << "37,38,39" << 39 << 37;
    QTest::newRow("shift home") << "c2 S-Home"
                                << "0,1,2" << 0 << 2;
    QTest::newRow("first down without caret") << "Down"
                                              << "0" << 0 << 0;
    QTest::newRow("end stops at end") << "End Down"
                                      << "39" << 39 << 39;
}

void TestListBox::selectionScript() {
    QFETCH(QString, script);
    QFETCH(QString, selected);
    QFETCH(int, caret);
    QFETCH(int, anchor);
    auto lb = MakeList(40);
    QVERIFY(QTest::qWaitForWindowExposed(lb.get()));
    for (const QString& step : script.split(' '))
        RunStep(*lb, step);
    QCOMPARE(Selection(*lb), selected);
    QCOMPARE(lb->SelectedCount(), int(lb->SelectedIndices().size()));
    QCOMPARE(lb->CaretIndex(), caret);
    QCOMPARE(lb->AnchorIndex(), anchor);
}

void TestListBox::pageKeysMoveByPageAndScroll() {
    auto lb = MakeList(100);
    QVERIFY(QTest::qWaitForWindowExposed(lb.get()));
    const int page = lb->viewport()->height() / kRowHeight;
    QVERIFY(page >= 3);
    RunStep(*lb, "c0");
    RunStep(*lb, "PgDn");
    QCOMPARE(lb->CaretIndex(), page - 1);
    QCOMPARE(lb->TopIndex(), 0); // still wholly visible: no scroll yet
    RunStep(*lb, "PgDn");
    QCOMPARE(lb->CaretIndex(), 2 * (page - 1));
    QCOMPARE(lb->TopIndex(), 2 * (page - 1) - page + 1); // caret now the last full row
    QCOMPARE(Selection(*lb), QString::number(2 * (page - 1)));
    RunStep(*lb, "S-PgUp");
    QCOMPARE(lb->CaretIndex(), page - 1);
    QCOMPARE(lb->SelectedCount(), page);
    QCOMPARE(lb->AnchorIndex(), 2 * (page - 1));
    RunStep(*lb, "End");
    QCOMPARE(lb->TopIndex(), 100 - page);
    RunStep(*lb, "PgDn");
    QCOMPARE(lb->CaretIndex(), 99);
    RunStep(*lb, "Home");
    QCOMPARE(lb->TopIndex(), 0);
    QCOMPARE(Selection(*lb), QString("0"));
}

void TestListBox::pressDragExtendsFromAnchor() {
    auto lb = MakeList(40);
    QVERIFY(QTest::qWaitForWindowExposed(lb.get()));
    QSignalSpy changed(lb.get(), &ListBox::SelectionChanged);
    QTest::mousePress(lb->viewport(), Qt::LeftButton, {}, RowPoint(*lb, 2));
    QTest::mouseMove(lb->viewport(), RowPoint(*lb, 6));
    QCOMPARE(Selection(*lb), QString("2,3,4,5,6"));
    QTest::mouseMove(lb->viewport(), RowPoint(*lb, 4));
    QCOMPARE(Selection(*lb), QString("2,3,4"));
    QTest::mouseRelease(lb->viewport(), Qt::LeftButton, {}, RowPoint(*lb, 4));
    QCOMPARE(lb->CaretIndex(), 4);
    QCOMPARE(lb->AnchorIndex(), 2);
    QCOMPARE(changed.count(), 3);
    // Moving without the button held changes nothing.
    QTest::mouseMove(lb->viewport(), RowPoint(*lb, 8));
    QCOMPARE(Selection(*lb), QString("2,3,4"));
}

void TestListBox::ctrlDragAppliesToggledState() {
    auto lb = MakeList(40);
    QVERIFY(QTest::qWaitForWindowExposed(lb.get()));
    lb->SelectRange(0, 9, true);
    QTest::mousePress(lb->viewport(), Qt::LeftButton, Qt::ControlModifier, RowPoint(*lb, 3));
    QTest::mouseMove(lb->viewport(), RowPoint(*lb, 5));
    QTest::mouseRelease(lb->viewport(), Qt::LeftButton, Qt::ControlModifier, RowPoint(*lb, 5));
    QCOMPARE(Selection(*lb), QString("0,1,2,6,7,8,9"));
}

void TestListBox::pressBelowLastRowActsOnLastRow() {
    auto lb = MakeList(3);
    QVERIFY(QTest::qWaitForWindowExposed(lb.get()));
    QTest::mouseClick(lb->viewport(), Qt::LeftButton, {}, QPoint(10, 5 * kRowHeight));
    QCOMPARE(Selection(*lb), QString("2"));
    QCOMPARE(lb->IndexAt(QPoint(10, 5 * kRowHeight)), -1);
    auto empty = MakeList(0);
    QVERIFY(QTest::qWaitForWindowExposed(empty.get()));
    QSignalSpy changed(empty.get(), &ListBox::SelectionChanged);
    QTest::mouseClick(empty->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    QTest::keyClick(empty.get(), Qt::Key_Down);
    QCOMPARE(empty->CaretIndex(), -1);
    QCOMPARE(changed.count(), 0);
}

void TestListBox::signalsOnlyForUserChanges() {
    auto lb = MakeList(20);
    QVERIFY(QTest::qWaitForWindowExposed(lb.get()));
    QSignalSpy changed(lb.get(), &ListBox::SelectionChanged);
    lb->SetSelected(3, true);
    lb->SelectRange(5, 9, true);
    lb->InvertSelection();
    lb->SetCaretIndex(4);
    QCOMPARE(changed.count(), 0);
    RunStep(*lb, "c2");
    QCOMPARE(changed.count(), 1);
    RunStep(*lb, "c2"); // the same row alone again: nothing changed
    QCOMPARE(changed.count(), 1);
    RunStep(*lb, "C-Down");
    QCOMPARE(changed.count(), 1);
    RunStep(*lb, "C-Space");
    QCOMPARE(changed.count(), 2);
    RunStep(*lb, "S-Down");
    QCOMPARE(changed.count(), 3);
}

void TestListBox::everySelectionChangeIsTold_data() {
    QTest::addColumn<QString>("selected"); // the rows selected before the change
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("told");
    // Calls of the program.
    QTest::newRow("select a row") << ""
                                  << "set 3" << 1;
    QTest::newRow("select a selected row") << "3"
                                           << "set 3" << 0;
    QTest::newRow("deselect a row") << "3"
                                    << "unset 3" << 1;
    QTest::newRow("deselect an unselected row") << ""
                                                << "unset 3" << 0;
    QTest::newRow("select a range") << ""
                                    << "range" << 1;
    QTest::newRow("select a selected range") << "5,6,7"
                                             << "range" << 0;
    QTest::newRow("deselect every row") << "2,9"
                                        << "clear" << 1;
    QTest::newRow("deselect rows with none selected") << ""
                                                      << "clear" << 0;
    QTest::newRow("invert") << ""
                            << "invert" << 1;
    QTest::newRow("delete a selected row") << "4"
                                           << "delete 4" << 1;
    QTest::newRow("delete an unselected row") << "4"
                                              << "delete 5" << 0;
    QTest::newRow("reset with a selection") << "4"
                                            << "reset" << 1;
    QTest::newRow("reset without one") << ""
                                       << "reset" << 0;
    QTest::newRow("take all with a selection") << "4"
                                               << "take" << 1;
    // The user's mouse and keys.
    QTest::newRow("click") << ""
                           << "c2" << 1;
    QTest::newRow("click the row selected alone") << "2"
                                                  << "c2" << 0;
    QTest::newRow("Ctrl+click") << "2"
                                << "t2" << 1;
    QTest::newRow("arrow key") << ""
                               << "Down" << 1;
    QTest::newRow("Ctrl+arrow moves only the caret") << ""
                                                     << "C-Down" << 0;
}

void TestListBox::everySelectionChangeIsTold() {
    QFETCH(QString, selected);
    QFETCH(QString, change);
    QFETCH(int, told);
    auto lb = MakeList(20);
    QVERIFY(QTest::qWaitForWindowExposed(lb.get()));
    for (const QString& row : selected.split(',', Qt::SkipEmptyParts))
        lb->SetSelected(row.toInt(), true);
    QSignalSpy spy(lb.get(), &ListBox::SelectedRowsChanged);
    const int row = change.section(' ', 1).toInt();
    if (change.startsWith("set "))
        lb->SetSelected(row, true);
    else if (change.startsWith("unset "))
        lb->SetSelected(row, false);
    else if (change == "range")
        lb->SelectRange(5, 7, true);
    else if (change == "clear")
        lb->SelectRange(0, 19, false);
    else if (change == "invert")
        lb->InvertSelection();
    else if (change.startsWith("delete "))
        QVERIFY(lb->DeleteItem(row));
    else if (change == "reset")
        lb->ResetContent();
    else if (change == "take")
        lb->TakeAll();
    else
        RunStep(*lb, change);
    QCOMPARE(spy.count(), told);
}

void TestListBox::doubleClickReportsRow() {
    auto lb = MakeList(20);
    QVERIFY(QTest::qWaitForWindowExposed(lb.get()));
    QSignalSpy dbl(lb.get(), &ListBox::DoubleClicked);
    QTest::mouseDClick(lb->viewport(), Qt::LeftButton, {}, RowPoint(*lb, 6));
    QCOMPARE(dbl.count(), 1);
    QCOMPARE(dbl.at(0).at(0).toInt(), 6);
    QCOMPARE(Selection(*lb), QString("6"));
    QTest::mouseDClick(lb->viewport(), Qt::LeftButton, {}, QPoint(10, 19 * kRowHeight));
    QCOMPARE(dbl.count(), 1); // below the rows: no row to report
}

void TestListBox::focusSignalsAndFocusedRow() {
    auto lb = MakeList(20);
    QWidget other;
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(lb.get()));
    std::vector<DrawCall> calls;
    lb->SetOwnerDraw([&](QPainter&, const QRect& r, int i, quintptr d, bool sel, bool foc) {
        calls.push_back({i, d, sel, foc, r});
    });
    QSignalSpy in(lb.get(), &ListBox::FocusIn);
    QSignalSpy out(lb.get(), &ListBox::FocusOut);
    lb->activateWindow();
    QTest::mouseClick(lb->viewport(), Qt::LeftButton, {}, RowPoint(*lb, 4));
    QTRY_VERIFY(lb->hasFocus());
    calls.clear();
    lb->viewport()->repaint();
    int focusedRows = 0;
    for (const DrawCall& c : calls) {
        QCOMPARE(c.focused, c.index == 4);
        QCOMPARE(c.selected, c.index == 4);
        focusedRows += c.focused;
    }
    QCOMPARE(focusedRows, 1);
    // A popup menu over the list leaves the focus where it is.
    QMenu menu;
    menu.addAction("item");
    menu.popup(lb->mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    menu.close();
    QCoreApplication::processEvents();
    QCOMPARE(out.count(), 0);
    other.activateWindow();
    other.setFocus();
    QTRY_COMPARE(out.count(), 1);
    calls.clear();
    lb->viewport()->repaint();
    for (const DrawCall& c : calls)
        QVERIFY(!c.focused);
    QVERIFY(in.count() >= 1);
}

// A subclass that keeps plain presses for itself, as the archive list does.
class PressTaker : public ListBox {
public:
    int taken = 0;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->modifiers() == Qt::NoModifier) {
            ++taken;
            SetSelected(IndexAt(e->position().toPoint()), true);
            return;
        }
        ListBox::mousePressEvent(e);
    }
};

void TestListBox::subclassCanTakePressesFirst() {
    PressTaker lb;
    lb.SetItemHeight(kRowHeight);
    lb.resize(240, 200);
    for (int i = 0; i < 10; ++i)
        lb.AddItem(ListBox::ItemData(i));
    lb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lb));
    RunStep(lb, "c1");
    RunStep(lb, "c3");
    QCOMPARE(lb.taken, 2);
    QCOMPARE(Selection(lb), QString("1,3"));
    RunStep(lb, "t5"); // Ctrl: left to the list
    QCOMPARE(lb.taken, 2);
    QCOMPARE(Selection(lb), QString("1,3,5"));
    RunStep(lb, "s7"); // Shift: from the anchor (5) alone
    QCOMPARE(Selection(lb), QString("5,6,7"));
}

void TestListBox::sortedAddPlacesAfterEqualKeys() {
    ListBox lb;
    lb.SetSorted(CompareKeys);
    auto item = [](int key, int seq) { return ListBox::ItemData(key) << 16 | quintptr(seq); };
    QCOMPARE(lb.AddItem(item(5, 0)), 0);
    QCOMPARE(lb.AddItem(item(3, 1)), 0);
    QCOMPARE(lb.AddItem(item(5, 2)), 2); // after the equal 5
    QCOMPARE(lb.AddItem(item(9, 3)), 3);
    QCOMPARE(lb.AddItem(item(3, 4)), 1); // after the equal 3
    QCOMPARE(lb.AddItem(item(5, 5)), 4);
    const std::vector<ListBox::ItemData> want = {item(3, 1), item(3, 4), item(5, 0),
                                                 item(5, 2), item(5, 5), item(9, 3)};
    QVERIFY(Rows(lb) == want);
    // Unsorted lists append.
    ListBox plain;
    plain.AddItem(7);
    QCOMPARE(plain.AddItem(2), 1);
    QCOMPARE(plain.InsertItem(0, 9), 0);
    QCOMPARE(plain.InsertItem(-1, 4), 3);
    QVERIFY(Rows(plain) == std::vector<ListBox::ItemData>({9, 7, 2, 4}));
}

void TestListBox::deferredAddGivesOneByOneSequence_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("during");
    QTest::addColumn<int>("keys");
    QTest::newRow("empty list, many equal keys") << 0 << 5000 << 20;
    QTest::newRow("rows already there") << 700 << 3000 << 50;
    QTest::newRow("all keys equal") << 100 << 400 << 1;
    QTest::newRow("distinct keys") << 0 << 2000 << 1000000;
}

void TestListBox::deferredAddGivesOneByOneSequence() {
    QFETCH(int, before);
    QFETCH(int, during);
    QFETCH(int, keys);
    QRandomGenerator rng(42);
    std::vector<ListBox::ItemData> input;
    for (int i = 0; i < before + during; ++i)
        input.push_back(ListBox::ItemData(rng.bounded(keys)) << 16 | quintptr(i & 0xffff));
    ListBox oneByOne, deferred;
    oneByOne.SetSorted(CompareKeys);
    deferred.SetSorted(CompareKeys);
    for (ListBox::ItemData d : input)
        oneByOne.AddItem(d);
    for (int i = 0; i < before; ++i)
        deferred.AddItem(input[size_t(i)]);
    if (before > 0) {
        deferred.SetSelected(before / 2, true);
        deferred.SetCaretIndex(before / 2);
    }
    const ListBox::ItemData marked = before > 0 ? deferred.ItemDataAt(before / 2) : 0;
    deferred.SetRedraw(false);
    for (int i = before; i < before + during; ++i)
        QCOMPARE(deferred.AddItem(input[size_t(i)]), -1);
    QCOMPARE(deferred.Count(), before + during);
    deferred.SetRedraw(true);
    QVERIFY(Rows(deferred) == Rows(oneByOne));
    if (before > 0) {
        // The selected caret row is still the same row after the merge.
        QCOMPARE(deferred.SelectedCount(), 1);
        QCOMPARE(deferred.ItemDataAt(deferred.SelectedIndices().front()), marked);
        QCOMPARE(deferred.ItemDataAt(deferred.CaretIndex()), marked);
    }
}

void TestListBox::insertAndDeleteKeepCaretOnItsRow() {
    auto lb = MakeList(10);
    QVERIFY(QTest::qWaitForWindowExposed(lb.get()));
    RunStep(*lb, "c4");
    RunStep(*lb, "s6");
    lb->InsertItem(0, 100);
    QCOMPARE(lb->CaretIndex(), 7);
    QCOMPARE(lb->AnchorIndex(), 5);
    QCOMPARE(Selection(*lb), QString("5,6,7"));
    QVERIFY(lb->DeleteItem(1));
    QCOMPARE(lb->CaretIndex(), 6);
    QCOMPARE(Selection(*lb), QString("4,5,6"));
    QVERIFY(lb->DeleteItem(6));
    QCOMPARE(lb->SelectedCount(), 2);
    QCOMPARE(lb->ItemDataAt(lb->CaretIndex()), ListBox::ItemData(7));
    QVERIFY(!lb->DeleteItem(-1));
    QVERIFY(!lb->DeleteItem(lb->Count()));
    QCOMPARE(lb->ItemDataAt(lb->Count()), ListBox::ItemData(0));
}

void TestListBox::deleteHookOncePerDeletedRow() {
    OwnedRows owned;
    std::vector<ListBox::ItemData> taken;
    bool dying = false;
    int comparesWhileDying = 0;
    {
        ListBox lb;
        lb.SetDeleteItem(owned.Hook());
        lb.SetSorted([&](auto a, auto b) {
            comparesWhileDying += dying;
            return OwnedRows::Value(a) - OwnedRows::Value(b);
        });
        for (int v : {5, 1, 4})
            lb.AddItem(OwnedRows::Make(v));
        QVERIFY(lb.DeleteItem(1));
        QCOMPARE(owned.deleted, 1);
        QCOMPARE(OwnedRows::Value(lb.ItemDataAt(1)), 5);
        lb.ResetContent();
        QCOMPARE(owned.deleted, 3);
        QCOMPARE(lb.Count(), 0);
        for (int v : {3, 2})
            lb.AddItem(OwnedRows::Make(v));
        taken = lb.TakeAll();
        QCOMPARE(owned.deleted, 3);
        QCOMPARE(taken.size(), size_t(2));
        QCOMPARE(OwnedRows::Value(taken[0]), 2);
        lb.SetRedraw(false);
        for (int v : {9, 8, 7})
            lb.AddItem(OwnedRows::Make(v)); // still held back when the list dies
        lb.SetRedraw(true);
        lb.SetRedraw(false);
        lb.AddItem(OwnedRows::Make(6));
        lb.AddItem(OwnedRows::Make(5));
        dying = true; // an owner's compare function may be gone by now
    }
    QCOMPARE(owned.deleted, 8);
    QCOMPARE(comparesWhileDying, 0);
    for (ListBox::ItemData d : taken)
        delete reinterpret_cast<int*>(d);
}

void TestListBox::rangeOperationsAndCounter() {
    auto lb = MakeList(50);
    lb->SelectRange(45, 60, true); // clipped to the rows
    QCOMPARE(Selection(*lb), QString("45,46,47,48,49"));
    lb->SelectRange(3, 1, true); // either order
    QCOMPARE(lb->SelectedCount(), 8);
    lb->SelectRange(-5, 1, false);
    QCOMPARE(Selection(*lb), QString("2,3,45,46,47,48,49"));
    lb->InvertSelection();
    QCOMPARE(lb->SelectedCount(), 43);
    QVERIFY(!lb->IsSelected(2) && lb->IsSelected(0) && lb->IsSelected(44));
    lb->SetSelected(0, false);
    lb->SetSelected(0, false);
    lb->SetSelected(99, true);
    QCOMPARE(lb->SelectedCount(), 42);
    QCOMPARE(int(lb->SelectedIndices().size()), 42);
    lb->SelectRange(0, lb->Count(), false);
    QCOMPARE(lb->SelectedCount(), 0);
    QVERIFY(lb->SelectedIndices().empty());
}

void TestListBox::ownerDrawOnlyVisibleRows() {
    auto lb = MakeList(0);
    for (int i = 0; i < 100000; ++i)
        lb->AddItem(ListBox::ItemData(i));
    QVERIFY(QTest::qWaitForWindowExposed(lb.get()));
    std::vector<DrawCall> calls;
    lb->SetOwnerDraw([&](QPainter&, const QRect& r, int i, quintptr d, bool sel, bool foc) {
        calls.push_back({i, d, sel, foc, r});
    });
    for (int i = 0; i < 100000; i += 3)
        lb->SetSelected(i, true);
    lb->SetTopIndex(50000);
    calls.clear();
    lb->viewport()->repaint();
    const int shown = (lb->viewport()->height() + kRowHeight - 1) / kRowHeight;
    QVERIFY(!calls.empty());
    QVERIFY(int(calls.size()) <= shown);
    for (const DrawCall& c : calls) {
        QVERIFY(c.index >= 50000 && c.index < 50000 + shown);
        QCOMPARE(c.data, quintptr(c.index));
        QCOMPARE(c.selected, c.index % 3 == 0);
        QCOMPARE(c.rect, lb->ItemRect(c.index));
        QVERIFY(c.rect.intersects(lb->viewport()->rect()));
    }
    calls.clear();
    lb->SetRedraw(false);
    lb->InvertSelection();
    QCoreApplication::processEvents();
    QVERIFY(calls.empty()); // redraw off: no painting
    lb->SetRedraw(true);
    QTRY_VERIFY(!calls.empty());
}

void TestListBox::scrollBarAlwaysShownDisabledWhenRowsFit() {
    auto lb = MakeList(3);
    QVERIFY(QTest::qWaitForWindowExposed(lb.get()));
    QVERIFY(lb->verticalScrollBar()->isVisible());
    QVERIFY(!lb->verticalScrollBar()->isEnabled());
    for (int i = 0; i < 30; ++i)
        lb->AddItem(ListBox::ItemData(i));
    QVERIFY(lb->verticalScrollBar()->isEnabled());
    QCOMPARE(lb->verticalScrollBar()->maximum(), 33 - lb->viewport()->height() / kRowHeight);
    lb->ResetContent();
    QVERIFY(lb->verticalScrollBar()->isVisible());
    QVERIFY(!lb->verticalScrollBar()->isEnabled());
}

void TestListBox::indexAtAndTopIndex() {
    auto lb = MakeList(100);
    QVERIFY(QTest::qWaitForWindowExposed(lb.get()));
    lb->SetTopIndex(10);
    QCOMPARE(lb->TopIndex(), 10);
    QCOMPARE(lb->IndexAt(QPoint(5, 0)), 10);
    QCOMPARE(lb->IndexAt(QPoint(5, 3 * kRowHeight + 1)), 13);
    QCOMPARE(lb->IndexAt(QPoint(5, -1)), -1);
    QCOMPARE(lb->ItemRect(12).top(), 2 * kRowHeight);
    lb->EnsureVisible(2);
    QCOMPARE(lb->TopIndex(), 2);
    const int page = lb->viewport()->height() / kRowHeight;
    lb->EnsureVisible(60);
    QCOMPARE(lb->TopIndex(), 60 - page + 1);
    lb->SetTopIndex(100000);
    QCOMPARE(lb->TopIndex(), 100 - page);
    lb->SetCaretIndex(5, false);
    QCOMPARE(lb->TopIndex(), 100 - page);
    lb->SetCaretIndex(5);
    QCOMPARE(lb->TopIndex(), 5);
    // Clicking a row of the scrolled list acts on that row.
    RunStep(*lb, "c8");
    QCOMPARE(Selection(*lb), QString("8"));
}

QTEST_MAIN(TestListBox)
#include "tst_ListBox.moc"
