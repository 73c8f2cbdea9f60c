// SPDX-License-Identifier: MIT
// What assistive technology reads of the list box: rows, cells, headers, selection, caret, events.
#include "platform/ListBox.h"
#include "platform/ListBoxAccessible.h"
#include "platform/ListBoxCellAccessible.h"
#include "resources/ShellTexts.h"

#include <QAccessible>
#include <QAccessibleTableCellInterface>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <vector>

namespace {

// Every event the lists send while a test runs, as type, child and change kind.
struct Recorded {
    QAccessible::Event type;
    int child;
    int change; // the model change of a TableModelChanged event, else -1
    QObject* object;
};
std::vector<Recorded>& Events() {
    static std::vector<Recorded> events;
    return events;
}
void RecordEvent(QAccessibleEvent* event) {
    int change = -1;
    if (event->type() == QAccessible::TableModelChanged)
        change = static_cast<QAccessibleTableModelChangeEvent*>(event)->modelChangeType();
    Events().push_back({event->type(), event->child(), change, event->object()});
}
bool Saw(QAccessible::Event type, int child = -2, int change = -1) {
    for (const Recorded& e : Events())
        if (e.type == type && (child == -2 || e.child == child) && e.change == change)
            return true;
    return false;
}

// Two columns: "Name" showing "n<data>", "Twice" showing data * 2; sorted by the second.
ListBox::CellSource TwoColumns(ListBox& lb) {
    ListBox::CellSource s;
    s.columnCount = [] { return 2; };
    s.header = [](int column) {
        return column == 0 ? QStringLiteral("Name") : QStringLiteral("Twice");
    };
    s.text = [&lb](int row, int column) {
        const auto data = lb.ItemDataAt(row);
        return column == 0 ? QStringLiteral("n%1").arg(data) : QString::number(data * 2);
    };
    s.sortedColumn = [] { return 1; };
    s.span = [](int column) { return std::pair<int, int>(column * 100, column * 100 + 99); };
    return s;
}

std::unique_ptr<ListBox> MakeList(int rows) {
    auto lb = std::make_unique<ListBox>();
    // The offscreen platform has no accessibility bridge: the events are seen here.
    ListBoxAccessible::Observe(lb.get(), &RecordEvent);
    lb->SetItemHeight(16);
    lb->resize(240, 200);
    for (int i = 0; i < rows; ++i)
        lb->AddItem(ListBox::ItemData(10 + i));
    lb->show();
    QApplication::setActiveWindow(lb.get());
    lb->setFocus();
    return lb;
}

QAccessibleTableInterface* TableOf(ListBox& lb) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&lb);
    return iface ? iface->tableInterface() : nullptr;
}

QString CellName(ListBox& lb, int row, int column) {
    QAccessibleInterface* cell = TableOf(lb)->cellAt(row, column);
    return cell ? cell->text(QAccessible::Name) : QStringLiteral("<none>");
}

} // namespace

class TestListBoxAccessible : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ListBoxAccessible::InstallFactory(); }
    void init() { Events().clear(); }

    void aTableOfTheRowsAndTheOwnersColumns() {
        auto lb = MakeList(5);
        lb->SetCellSource(TwoColumns(*lb));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(lb.get());
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Table);
        QAccessibleTableInterface* table = iface->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 5);
        QCOMPARE(table->columnCount(), 2);
        QCOMPARE(CellName(*lb, 0, 0), QStringLiteral("n10"));
        QCOMPARE(CellName(*lb, 4, 1), QStringLiteral("28"));
        QCOMPARE(table->cellAt(5, 0), nullptr);
        QCOMPARE(table->cellAt(0, 2), nullptr);
        // The header cells come first among the children, then the cells row by row.
        QCOMPARE(iface->childCount(), 12);
        QCOMPARE(iface->child(0)->role(), QAccessible::ColumnHeader);
        QCOMPARE(iface->child(1)->text(QAccessible::Name), QStringLiteral("Twice"));
        QCOMPARE(iface->child(5)->text(QAccessible::Name), QStringLiteral("22"));
        QCOMPARE(iface->indexOfChild(table->cellAt(2, 1)), 7);
        QAccessibleTableCellInterface* cell = table->cellAt(3, 1)->tableCellInterface();
        QVERIFY(cell);
        QCOMPARE(cell->rowIndex(), 3);
        QCOMPARE(cell->columnIndex(), 1);
        QCOMPARE(cell->columnHeaderCells().size(), 1);
        QCOMPARE(cell->columnHeaderCells().first()->text(QAccessible::Name),
                 QStringLiteral("Twice"));
        QCOMPARE(table->columnDescription(0), QStringLiteral("Name"));
    }

    void withoutASourceOneColumnOfNumbers() {
        auto lb = MakeList(3);
        QAccessibleTableInterface* table = TableOf(*lb);
        QCOMPARE(table->columnCount(), 1);
        QCOMPARE(CellName(*lb, 2, 0), QStringLiteral("12"));
    }

    void theSortedColumnSaysSo() {
        auto lb = MakeList(2);
        lb->SetCellSource(TwoColumns(*lb));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(lb.get());
        QCOMPARE(iface->child(1)->text(QAccessible::Description), ShellTexts::SortedHeaderState());
        QCOMPARE(iface->child(0)->text(QAccessible::Description), QString());
        QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("Sorted by Twice"));
    }

    void selectionAndCaretFollowTheList() {
        auto lb = MakeList(6);
        lb->SetCellSource(TwoColumns(*lb));
        QVERIFY(lb->hasFocus());
        QAccessibleTableInterface* table = TableOf(*lb);
        QTest::keyClick(lb.get(), Qt::Key_Down);
        QTest::keyClick(lb.get(), Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(table->selectedRows(), QList<int>({0, 1}));
        QCOMPARE(table->selectedRowCount(), 2);
        QCOMPARE(table->selectedCellCount(), 4);
        QVERIFY(table->isRowSelected(1));
        QVERIFY(!table->isRowSelected(2));
        QVERIFY(table->cellAt(1, 1)->state().selected);
        QVERIFY(!table->cellAt(2, 0)->state().selected);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(lb.get());
        QAccessibleInterface* focus = iface->focusChild();
        QVERIFY(focus);
        QCOMPARE(focus->tableCellInterface()->rowIndex(), 1);
        QVERIFY(focus->state().focused);
        QVERIFY(!table->cellAt(0, 0)->state().focused);
        QVERIFY(Saw(QAccessible::SelectionWithin));
        // The caret's cell is announced by its child index: row 1 below the header row.
        QVERIFY(Saw(QAccessible::Focus, ListBoxAccessible::ChildIndex(1, 0, 2)));
    }

    void noFocusChildWithoutTheFocus() {
        QWidget window;
        ListBoxAccessible::Observe(&window, &RecordEvent);
        auto* lb = new ListBox(&window);
        lb->SetItemHeight(16);
        lb->setGeometry(0, 0, 240, 160);
        for (int i = 0; i < 5; ++i)
            lb->AddItem(ListBox::ItemData(10 + i));
        auto* other = new QLineEdit(&window);
        other->setGeometry(0, 170, 240, 20);
        window.show();
        QApplication::setActiveWindow(&window);
        lb->setFocus();
        QTRY_VERIFY(lb->hasFocus());
        lb->SetCaretIndex(2);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(lb);
        QVERIFY(iface->focusChild());
        QCOMPARE(iface->focusChild()->tableCellInterface()->rowIndex(), 2);
        // The keyboard elsewhere: the caret row is no focused cell any more.
        other->setFocus();
        QTRY_VERIFY(!lb->hasFocus());
        QCOMPARE(iface->focusChild(), nullptr);
        QVERIFY(!TableOf(*lb)->cellAt(2, 0)->state().focused);
        lb->setFocus();
        QTRY_VERIFY(lb->hasFocus());
        QVERIFY(iface->focusChild());
        QCOMPARE(iface->focusChild()->tableCellInterface()->rowIndex(), 2);
    }

    void programmaticChangesAreToldToo() {
        auto lb = MakeList(4);
        Events().clear();
        lb->SelectRange(0, 3, true);
        QVERIFY(Saw(QAccessible::SelectionWithin));
        Events().clear();
        lb->SetCaretIndex(2);
        QVERIFY(Saw(QAccessible::Focus, ListBoxAccessible::ChildIndex(2, 0, 1)));
        Events().clear();
        lb->clearFocus();
        lb->SetCaretIndex(3);
        QVERIFY(!Saw(QAccessible::Focus));
    }

    // Taking the keyboard, the list names its caret row after Qt has named the list.
    void focusInTellsTheCaretRowAfterwards() {
        auto lb = MakeList(4);
        lb->SetCaretIndex(2);
        QWidget other;
        other.setFocusPolicy(Qt::StrongFocus);
        other.show();
        QApplication::setActiveWindow(&other);
        other.setFocus();
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(lb.get());
        lb->setFocus();
        QVERIFY(lb->hasFocus());
        Events().clear();
        QTRY_VERIFY(Saw(QAccessible::Focus, ListBoxAccessible::ChildIndex(2, 0, 1)));
    }

    void selectingThroughTheTableIsAUsersChange() {
        auto lb = MakeList(4);
        int told = 0;
        connect(lb.get(), &ListBox::SelectionChanged, this, [&told] { ++told; });
        QVERIFY(TableOf(*lb)->selectRow(2));
        QVERIFY(lb->IsSelected(2));
        QCOMPARE(told, 1);
        QVERIFY(TableOf(*lb)->unselectRow(2));
        QVERIFY(!lb->IsSelected(2));
        QCOMPARE(told, 2);
        QVERIFY(!TableOf(*lb)->selectRow(4));
    }

    void rowChangesAreTold() {
        auto lb = MakeList(3);
        lb->SetCellSource(TwoColumns(*lb));
        QAccessibleInterface* before = TableOf(*lb)->cellAt(1, 0);
        QCOMPARE(before->text(QAccessible::Name), QStringLiteral("n11"));
        const QAccessible::Id beforeId = QAccessible::uniqueId(before);
        Events().clear();
        lb->InsertItem(1, 99);
        QVERIFY(Saw(QAccessible::TableModelChanged, -1,
                    QAccessibleTableModelChangeEvent::RowsInserted));
        // The cell made before the change is gone: the position is a new object now.
        QCOMPARE(QAccessible::accessibleInterface(beforeId), nullptr);
        QVERIFY(QAccessible::uniqueId(TableOf(*lb)->cellAt(1, 0)) != beforeId);
        // Cells are dropped with the change and read the new row when asked again.
        QCOMPARE(CellName(*lb, 1, 0), QStringLiteral("n99"));
        QCOMPARE(TableOf(*lb)->rowCount(), 4);
        lb->DeleteItem(0);
        QVERIFY(
            Saw(QAccessible::TableModelChanged, -1, QAccessibleTableModelChangeEvent::RowsRemoved));
        QCOMPARE(CellName(*lb, 0, 0), QStringLiteral("n99"));
        Events().clear();
        lb->ResetContent();
        QVERIFY(
            Saw(QAccessible::TableModelChanged, -1, QAccessibleTableModelChangeEvent::ModelReset));
        QCOMPARE(TableOf(*lb)->rowCount(), 0);
    }

    void heldRowsAreToldWhenPlaced() {
        auto lb = MakeList(0);
        lb->SetSorted([](ListBox::ItemData a, ListBox::ItemData b) { return int(a) - int(b); });
        lb->SetRedraw(false);
        for (int d : {5, 3, 4})
            lb->AddItem(ListBox::ItemData(d));
        Events().clear();
        lb->SetRedraw(true);
        QVERIFY(
            Saw(QAccessible::TableModelChanged, -1, QAccessibleTableModelChangeEvent::ModelReset));
        QCOMPARE(CellName(*lb, 0, 0), QStringLiteral("3"));
        QCOMPARE(CellName(*lb, 2, 0), QStringLiteral("5"));
        // Redraw off and on with no rows held back changes no rows.
        lb->SetRedraw(false);
        lb->InvertSelection();
        Events().clear();
        lb->SetRedraw(true);
        QVERIFY(
            !Saw(QAccessible::TableModelChanged, -1, QAccessibleTableModelChangeEvent::ModelReset));
    }

    // An observer sees the lists of its window and of the dialogs that window owns, no other
    // window's, and nothing once its window is gone.
    void anObserverSeesOnlyItsWindowsLists() {
        std::vector<QObject*> seen;
        auto window = std::make_unique<QWidget>();
        ListBoxAccessible::Observe(
            window.get(), [&seen](QAccessibleEvent* event) { seen.push_back(event->object()); });
        auto* mine = new ListBox(window.get());
        QDialog dialog(mine);
        auto* owned = new ListBox(&dialog);
        ListBox other;
        for (ListBox* lb : {mine, owned, &other})
            lb->AddItem(ListBox::ItemData(1));
        seen.clear();
        mine->SelectRange(0, 0, true);
        owned->SelectRange(0, 0, true);
        other.SelectRange(0, 0, true);
        QCOMPARE(seen, (std::vector<QObject*>{mine, owned}));
        dialog.setParent(nullptr);
        window.reset();
        seen.clear();
        owned->SelectRange(0, 0, false);
        other.SelectRange(0, 0, false);
        QVERIFY(seen.empty());
    }

    void aCellLiesUnderItsColumn() {
        auto lb = MakeList(3);
        lb->SetCellSource(TwoColumns(*lb));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(lb.get());
        const QRect r = TableOf(*lb)->cellAt(1, 1)->rect();
        QCOMPARE(r.left(), lb->viewport()->mapToGlobal(QPoint(100, 0)).x());
        QCOMPARE(r.top(), lb->viewport()->mapToGlobal(lb->ItemRect(1).topLeft()).y());
        QAccessibleInterface* hit = iface->childAt(r.center().x(), r.center().y());
        QVERIFY(hit);
        QCOMPARE(hit->text(QAccessible::Name), QStringLiteral("22"));
    }
};

QTEST_MAIN(TestListBoxAccessible)
#include "tst_ListBoxAccessible.moc"
