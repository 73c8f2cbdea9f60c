// SPDX-License-Identifier: MIT
// What a screen reader reads of an archive's view: the entry table, its headers, selection,
// caret and sorted state, and the header band's column headers.
#include "view/ZZipWindow.h"

#include "platform/ListBoxAccessible.h"
#include "resources/ShellTexts.h"
#include "settings/ZINISettings.h"
#include "tests/engine/ScriptedEngine.h"
#include "view/ColumnText.h"
#include "view/HeaderBandAccessible.h"
#include "view/ZAddExtract.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleTableCellInterface>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

namespace {

// Runs a real view over scripted entries and compares what its accessible interfaces report with
// the view's own state. Each test builds a Fixture, queries the interface of the list or of the
// view around it, then changes the view through commands, keys, clicks or an accessible action.
// The interfaces are queried once and read again after a change, so they have to follow the view
// live. This log is the one state the tests share: Record appends to it, Saw searches it, and it
// is cleared where earlier notifications could satisfy a later check.
std::vector<std::pair<QAccessible::Event, int>> events;
void Record(QAccessibleEvent* event) {
    events.emplace_back(event->type(), event->child());
}
// A child of -2 matches every child. It cannot be -1, because that is the child a QAccessibleEvent
// carries when it concerns the object itself.
bool Saw(QAccessible::Event type, int child = -2) {
    for (const auto& [t, c] : events)
        if (t == type && (child == -2 || c == child))
            return true;
    return false;
}

// A view read from a scripted archive of three entries, in a shown window.
struct Fixture {
    // The observer goes in before the view exists, so notifications sent while the archive is read
    // are logged too; tests that care about later ones clear the log first.
    Fixture() {
        // Offscreen there is no bridge: the lists' own observer sees what they send.
        ListBoxAccessible::Observe(&window, &Record);
        // Archive order differs from the sorted orders: by name the rows are a.txt, b.bin,
        // readme.txt, while by size or by date they are a.txt, readme.txt, b.bin. Row 2 therefore
        // tells a name sort from the other two.
        engine.entries = {{"docs/readme.txt", 600, 300, 8, 0x20, 0, "01-02-2000 10:00"},
                          {"b.bin", 5000, 5000, 0, 0x21, 0, "12-31-2026 23:59"},
                          {"a.txt", 20, 12, 8, 0x20, 0, "07-04-1995 18:30"}};
        // Column 2 is File Name. It is set before the view is built and reads the archive, so the
        // rows are in name order when a test starts.
        settings.GetViewSettings().SortOn = 2;
        window.resize(700, 300);
        view = std::make_unique<ZZipWindow>(&window, QStringLiteral("/tmp/x.zip"),
                                            ViewContext{&settings, &selected, &total});
        view->setGeometry(0, 0, 700, 300);
        window.show();
        view->ReadArchive();
        // A widget has keyboard focus only while its window is the active one, so this comes
        // before the list takes focus; the caret checks depend on it.
        QApplication::setActiveWindow(&window);
        view->ListControl->setFocus();
    }
    ZAddExtract& List() const { return *view->ListControl; }
    QAccessibleInterface* Table() const {
        return QAccessible::queryAccessibleInterface(view->ListControl);
    }
    // Walks the band itself instead of asking the code under test, which makes it an independent
    // expectation for column count, order and names.
    QStringList VisibleCaptions() const {
        QStringList out;
        for (XButton* b = view->Buttons.Head; b; b = b->NextButton)
            if (b->Visible)
                out << b->Caption;
        return out;
    }

    // Members are destroyed in reverse order: the view goes first, while the window that parents
    // it and the settings and labels its context points to still exist. The directory likewise
    // precedes the settings that take its path.
    ScriptedEngine engine;
    QTemporaryDir dir;
    ZINISettings settings{dir.path()};
    QLabel selected;
    QLabel total;
    QWidget window;
    std::unique_ptr<ZZipWindow> view;
};

// A missing interface becomes a text no cell has, so the comparison fails with a readable message
// instead of dereferencing null.
QString Name(QAccessibleInterface* iface) {
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<none>");
}

} // namespace

class TestZZipWindowAccessible : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Factories must be installed before the first query, since Qt asks them when it creates an
    // object's interface and then caches the result.
    void initTestCase() {
        ListBoxAccessible::InstallFactory();
        HeaderBandAccessible::InstallFactory();
    }
    void init() { events.clear(); }

    void cellsAreTheDrawnTexts() {
        Fixture f;
        QCOMPARE(f.List().Count(), 3);
        QAccessibleTableInterface* table = f.Table()->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->columnCount(), f.VisibleCaptions().size());
        for (int row = 0; row < 3; ++row) {
            // Counts visible headers only, so it falls behind the band's position as soon as a
            // hidden header is passed; b->Column stays the fixed column number that ColumnText
            // expects.
            int column = 0;
            for (XButton* b = f.view->Buttons.Head; b; b = b->NextButton) {
                if (!b->Visible)
                    continue;
                QCOMPARE(Name(table->cellAt(row, column)),
                         ColumnText::Text(*f.List().RecordOf(row), b->Column));
                ++column;
            }
        }
        // The list is sorted by name by default: a.txt first, with its date drawn in full.
        QCOMPARE(Name(table->cellAt(0, 0)), QStringLiteral("a.txt"));
        QCOMPARE(Name(table->cellAt(0, 1)), QStringLiteral("07-04-1995 18:30"));
        // Path is the last visible column, and row 2 is docs/readme.txt, whose name is split at
        // the last slash, leaving "docs" without it.
        QCOMPARE(Name(table->cellAt(2, table->columnCount() - 1)), QStringLiteral("docs"));
    }

    void headersAreTheBandsCaptions() {
        Fixture f;
        QAccessibleTableInterface* table = f.Table()->tableInterface();
        QStringList headers;
        for (int c = 0; c < table->columnCount(); ++c) {
            QList<QAccessibleInterface*> cells =
                table->cellAt(0, c)->tableCellInterface()->columnHeaderCells();
            QCOMPARE(cells.size(), 1);
            QCOMPARE(cells.first()->role(), QAccessible::ColumnHeader);
            headers << Name(cells.first());
        }
        QCOMPARE(headers, f.VisibleCaptions());
        QVERIFY(headers.contains(QStringLiteral("File Name")));
        QVERIFY(!headers.contains(QStringLiteral("Index")));
        // Hiding a column takes it out of the table.
        f.view->SetColumnVisible(4, false);
        // The same table interface is asked again, so this also proves that the column count is
        // not cached. Original was at index 2, after File Name and Date; that index must now
        // describe the header that followed it.
        QCOMPARE(table->columnCount(), headers.size() - 1);
        QVERIFY(!table->columnDescription(2).contains(QStringLiteral("Original")));
    }

    void bandShowsColumnHeadersThenTheList() {
        Fixture f;
        QAccessibleInterface* band = QAccessible::queryAccessibleInterface(f.view.get());
        QVERIFY(band);
        const QStringList captions = f.VisibleCaptions();
        // The extra child is the list itself, placed after the headers.
        QCOMPARE(band->childCount(), captions.size() + 1);
        for (int i = 0; i < captions.size(); ++i) {
            QCOMPARE(band->child(i)->role(), QAccessible::ColumnHeader);
            QCOMPARE(Name(band->child(i)), captions[i]);
            QCOMPARE(band->indexOfChild(band->child(i)), i);
        }
        QAccessibleInterface* list = band->child(captions.size());
        QCOMPARE(list->object(), f.view->ListControl);
        QCOMPARE(band->indexOfChild(list), captions.size());
        QCOMPARE(list->parent(), band);
        // Child 1 is the second visible header, Date, which is column 3. Its Rect is in the view's
        // coordinates while accessible rectangles are in screen coordinates, hence the mapping.
        const QRect r = band->child(1)->rect();
        QCOMPARE(r.topLeft(), f.view->mapToGlobal(f.view->Buttons.Find(3)->Rect.topLeft()));
    }

    void selectionAndCaretAfterTheListsCommands() {
        Fixture f;
        QAccessibleTableInterface* table = f.Table()->tableInterface();
        QVERIFY(f.List().hasFocus());
        // Drops what reading and focusing sent, so that the selection notification found below can
        // only come from the command.
        events.clear();
        QVERIFY(f.List().Command(24011)); // Select All
        QCOMPARE(table->selectedRows(), QList<int>({0, 1, 2}));
        QVERIFY(table->cellAt(1, 0)->state().selected);
        QVERIFY(Saw(QAccessible::SelectionWithin));
        QVERIFY(f.List().Command(24013)); // Deselect All
        QCOMPARE(table->selectedRowCount(), 0);
        QVERIFY(!table->cellAt(1, 0)->state().selected);
        // A key moves the caret and selects its row: the focused cell is that row's first.
        events.clear();
        QTest::keyClick(&f.List(), Qt::Key_Down);
        QTest::keyClick(&f.List(), Qt::Key_Down);
        QCOMPARE(table->selectedRows(), QList<int>({1}));
        QAccessibleInterface* focus = f.Table()->focusChild();
        QVERIFY(focus);
        QCOMPARE(focus->tableCellInterface()->rowIndex(), 1);
        QCOMPARE(Name(focus), QStringLiteral("b.bin"));
        QVERIFY(focus->state().focused);
        // A notification names a cell by one flat child index, and ChildIndex needs the column
        // count to work it out for row 1, column 0.
        const int columns = table->columnCount();
        QVERIFY(Saw(QAccessible::Focus, ListBoxAccessible::ChildIndex(1, 0, columns)));
        QVERIFY(Saw(QAccessible::SelectionWithin));
        // Invert Selection leaves rows 0 and 2.
        QVERIFY(f.List().Command(24012));
        // Inverting {1} over three rows gives {0, 2}: a.txt with 20 bytes and readme.txt with 600,
        // the 620 in the status text. That is not above 1024, so it is shown in bytes.
        QCOMPARE(table->selectedRows(), QList<int>({0, 2}));
        // The status texts the gadgets show follow the same selection.
        QCOMPARE(f.selected.text(), QStringLiteral("Selected 2 file(s) (620 bytes)"));
    }

    void sortedStateFollowsAHeaderClick() {
        Fixture f;
        QAccessibleInterface* table = f.Table();
        QAccessibleInterface* band = QAccessible::queryAccessibleInterface(f.view.get());
        QCOMPARE(f.List().SortCode(), sortcode::Code::FileName);
        QCOMPARE(band->child(0)->text(QAccessible::Description), ShellTexts::SortedHeaderState());
        QCOMPARE(table->text(QAccessible::Description), QStringLiteral("Sorted by File Name"));
        events.clear();
        // Headers are hit by position within the view, so the click goes to the view at the centre
        // of the rectangle of column 4, Original.
        const QRect original = f.view->Buttons.Find(4)->Rect;
        QTest::mouseClick(f.view.get(), Qt::LeftButton, {}, original.center());
        QCOMPARE(f.List().SortCode(), sortcode::Code::OriginalSize);
        QVERIFY(Saw(QAccessible::TableModelChanged));
        QCOMPARE(table->text(QAccessible::Description), QStringLiteral("Sorted by Original"));
        QCOMPARE(band->child(0)->text(QAccessible::Description), QString());
        QAccessibleTableInterface* cells = table->tableInterface();
        // Table columns are numbered by visible header, not by column number, so the index is
        // looked up by caption.
        const int originalColumn = f.VisibleCaptions().indexOf(QStringLiteral("Original"));
        QCOMPARE(cells->cellAt(0, originalColumn - 0)
                     ->tableCellInterface()
                     ->columnHeaderCells()
                     .first()
                     ->text(QAccessible::Description),
                 ShellTexts::SortedHeaderState());
        // Smallest first now.
        QCOMPARE(Name(cells->cellAt(0, 0)), QStringLiteral("a.txt"));
        // The sizes are 20, 600 and 5000. Only this row shows the new order, since a.txt was first
        // by name as well.
        QCOMPARE(Name(cells->cellAt(2, 0)), QStringLiteral("b.bin"));
    }

    void pressingAHeaderSortsByIt() {
        Fixture f;
        QAccessibleInterface* band = QAccessible::queryAccessibleInterface(f.view.get());
        const int date = f.VisibleCaptions().indexOf(QStringLiteral("Date"));
        QAccessibleActionInterface* action = band->child(date)->actionInterface();
        QVERIFY(action);
        QCOMPARE(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        // Goes through the accessible action instead of a mouse event, and must end in the same
        // sort as a click on the header.
        action->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(f.List().SortCode(), sortcode::Code::Date);
        // Dates sort by year first: the keys are 199507041830, 200001021000 and 202612312359.
        // Compared as plain text, 01-02-2000 would come before 07-04-1995 and readme.txt would be
        // first.
        QCOMPARE(Name(f.Table()->tableInterface()->cellAt(0, 0)), QStringLiteral("a.txt"));
        QCOMPARE(Name(f.Table()->tableInterface()->cellAt(2, 0)), QStringLiteral("b.bin"));
    }
};

// Creates the QApplication that widgets need and runs the private slots. The moc include after it
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestZZipWindowAccessible)
#include "tst_ZZipWindowAccessible.moc"
