// SPDX-License-Identifier: MIT
// The list window: presses, drag detection, right clicks, selection commands, status texts,
// focus, drawing, sort commands and the close query.
#include "view/ZReadSort.h"

#include "settings/ZINISettings.h"
#include "view/XButtonBar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <set>

namespace {

// Counts the drags instead of beeping.
class CountingList : public ZReadSort {
public:
    CountingList(QWidget* parent, XButtonBar* columns, const ViewContext& context)
        : ZReadSort(parent, 1000, QStringLiteral("/tmp/a.zip"), columns, context) {}
    void DragSelection() override { ++drags; }
    int drags = 0;
};

// A list of rows named F00 ... with the given sizes, under two visible columns, with gadgets of
// its own and the given settings (none by default).
struct Fixture {
    explicit Fixture(const std::vector<int64_t>& sizes, ZINISettings* settings = nullptr) {
        XButton* name = new XButton(QStringLiteral("File Name"), true, 100);
        XButton* size = new XButton(QStringLiteral("Original"), true, 60);
        XButton* hidden = new XButton(QStringLiteral("Ratio"), false, 40);
        XButton* path = new XButton(QStringLiteral("Path"), true, 80);
        for (XButton* b : {name, size, hidden, path})
            buttons.Add(b);
        name->Column = 2;
        size->Column = 4;
        hidden->Column = 6;
        path->Column = 9;
        name->Rect.setCoords(0, 0, 100, 20);
        size->Rect.setCoords(101, 0, 161, 20);
        path->Rect.setCoords(162, 0, 299, 20);
        host.resize(300, 200);
        list = new CountingList(&host, &buttons, {settings, &selected, &total});
        list->setGeometry(0, 21, 300, 179);
        for (std::size_t i = 0; i < sizes.size(); ++i)
            Add(QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0')), sizes[i]);
        host.show();
    }

    void Add(const QString& name, int64_t size) {
        ZIPRECORDSTRUCT record;
        record.Index = uint32_t(list->Count());
        record.FileName = name;
        record.OriginalSize = size;
        record.DirPath = QStringLiteral("docs/sub");
        qstrcpy(record.DateTimeText, "01-02-2000 10:00");
        qstrcpy(record.AttrText, "---a-- ");
        list->AddItem(list->Rows().AddRecord(std::move(record)));
        ++list->TotalFiles;
        list->TotalSize += uint64_t(size);
    }
    std::set<int> Selection() const {
        const std::vector<int> v = list->SelectedIndices();
        return {v.begin(), v.end()};
    }
    void Select(const std::set<int>& rows) {
        for (int r : rows)
            list->SetSelected(r, true);
    }
    QPoint RowPoint(int row, int x = 30) const {
        return QPoint(x, row * list->ItemHeight() + list->ItemHeight() / 2);
    }
    QWidget* View() const { return list->viewport(); }

    QWidget host;
    XButtonBar buttons;
    CountingList* list = nullptr;
    QLabel selected;
    QLabel total;
};

std::vector<int64_t> TenRows() {
    return std::vector<int64_t>(10, 100);
}

} // namespace

class TestZReadSort : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plainPress_data();
    void plainPress();
    void modifierPressesAreTheLists();
    void rightClickTogglesRow_data();
    void rightClickTogglesRow();
    void contextMenuStaysInList();
    void selectionCommandsOnEmptyList();
    void selectionCommandsOnFullList();
    void invertKeepsCaretAndTop();
    void statusTexts_data();
    void statusTexts();
    void focusLossEmptiesGadgets();
    void drawsCellsUnderVisibleHeaders();
    void rowHeightFromDefaultFont();
    void sortCommands();
    void sortCodeFromAndBackIntoSettings();
};

void TestZReadSort::plainPress_data() {
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<int>("row"); // pressed row; 12 lies below the last of 10 rows
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<QList<int>>("atPress");
    QTest::addColumn<QList<int>>("atEnd");
    QTest::addColumn<int>("drags");

    QTest::newRow("unselected, released")
        << QList<int>{2, 3} << 5 << QPoint(0, 0) << QList<int>{5} << QList<int>{5} << 0;
    QTest::newRow("selected among others, released")
        << QList<int>{2, 5, 7} << 5 << QPoint(3, 3) << QList<int>{2, 5, 7} << QList<int>{5} << 0;
    QTest::newRow("selected, dragged right") << QList<int>{2, 5, 7} << 5 << QPoint(10, 0)
                                             << QList<int>{2, 5, 7} << QList<int>{2, 5, 7} << 1;
    QTest::newRow("unselected, dragged down")
        << QList<int>{2} << 5 << QPoint(0, 10) << QList<int>{5} << QList<int>{5} << 1;
    QTest::newRow("10 left stays inside")
        << QList<int>{2, 5} << 5 << QPoint(-10, -10) << QList<int>{2, 5} << QList<int>{5} << 0;
    QTest::newRow("11 left leaves")
        << QList<int>{2, 5} << 5 << QPoint(-11, 0) << QList<int>{2, 5} << QList<int>{2, 5} << 1;
    QTest::newRow("below the last row, released")
        << QList<int>{2, 4} << 12 << QPoint(0, 0) << QList<int>{2, 4} << QList<int>{} << 0;
    QTest::newRow("below the last row, dragged")
        << QList<int>{2, 4} << 12 << QPoint(0, 10) << QList<int>{2, 4} << QList<int>{2, 4} << 1;
}

void TestZReadSort::plainPress() {
    QFETCH(QList<int>, before);
    QFETCH(int, row);
    QFETCH(QPoint, move);
    QFETCH(QList<int>, atPress);
    QFETCH(QList<int>, atEnd);
    QFETCH(int, drags);
    Fixture f(TenRows());
    QVERIFY(QTest::qWaitForWindowExposed(&f.host));
    f.Select({before.begin(), before.end()});
    const QPoint at = f.RowPoint(row);
    QTest::mousePress(f.View(), Qt::LeftButton, {}, at);
    QCOMPARE(f.Selection(), (std::set<int>{atPress.begin(), atPress.end()}));
    QVERIFY(f.list->hasFocus());
    if (!move.isNull())
        QTest::mouseMove(f.View(), at + move);
    QTest::mouseRelease(f.View(), Qt::LeftButton, {}, at + move);
    QCOMPARE(f.Selection(), (std::set<int>{atEnd.begin(), atEnd.end()}));
    QCOMPARE(f.list->drags, drags);
    if (atEnd.size() == 1)
        QCOMPARE(f.list->CaretIndex(), atEnd.front());
    // A drag leaves the status texts to the drag.
    if (drags == 0)
        QCOMPARE(f.selected.text(), QStringLiteral("Selected %1 file(s) (%2 bytes)")
                                        .arg(atEnd.size())
                                        .arg(atEnd.size() * 100));
}

void TestZReadSort::modifierPressesAreTheLists() {
    Fixture f(TenRows());
    QVERIFY(QTest::qWaitForWindowExposed(&f.host));
    QTest::mouseClick(f.View(), Qt::LeftButton, {}, f.RowPoint(2));
    QTest::mouseClick(f.View(), Qt::LeftButton, Qt::ShiftModifier, f.RowPoint(4));
    QCOMPARE(f.Selection(), (std::set<int>{2, 3, 4}));
    QTest::mouseClick(f.View(), Qt::LeftButton, Qt::ControlModifier, f.RowPoint(7));
    QCOMPARE(f.Selection(), (std::set<int>{2, 3, 4, 7}));
    QTest::mouseClick(f.View(), Qt::LeftButton, Qt::ControlModifier, f.RowPoint(3));
    QCOMPARE(f.Selection(), (std::set<int>{2, 4, 7}));
    // A Ctrl press never drags.
    QTest::mousePress(f.View(), Qt::LeftButton, Qt::ControlModifier, f.RowPoint(8));
    QTest::mouseMove(f.View(), f.RowPoint(8) + QPoint(30, 0));
    QTest::mouseRelease(f.View(), Qt::LeftButton, Qt::ControlModifier,
                        f.RowPoint(8) + QPoint(30, 0));
    QCOMPARE(f.list->drags, 0);
    QCOMPARE(f.Selection(), (std::set<int>{2, 4, 7, 8}));
    // An Alt press is not a selection key: the row is selected alone.
    QTest::mouseClick(f.View(), Qt::LeftButton, Qt::AltModifier, f.RowPoint(1));
    QCOMPARE(f.Selection(), (std::set<int>{1}));
}

void TestZReadSort::rightClickTogglesRow_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<int>>("after");
    QTest::newRow("unselected row joins") << 6 << QList<int>{2, 4, 6};
    QTest::newRow("selected row leaves") << 4 << QList<int>{2};
}

void TestZReadSort::rightClickTogglesRow() {
    QFETCH(int, row);
    QFETCH(QList<int>, after);
    Fixture f(TenRows());
    QVERIFY(QTest::qWaitForWindowExposed(&f.host));
    f.Select({2, 4});
    QTest::mousePress(f.View(), Qt::RightButton, {}, f.RowPoint(row));
    QTest::mouseRelease(f.View(), Qt::RightButton, {}, f.RowPoint(row));
    QCoreApplication::processEvents();
    QCOMPARE(f.Selection(), (std::set<int>{after.begin(), after.end()}));
    QCOMPARE(f.list->drags, 0);
}

void TestZReadSort::contextMenuStaysInList() {
    // A parent that would show a menu of its own.
    struct MenuHost : QWidget {
        int menus = 0;
        void contextMenuEvent(QContextMenuEvent*) override { ++menus; }
    } host;
    ZReadSort list(&host, 1000, QStringLiteral("/tmp/a.zip"));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            list.viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(list.viewport(), &event);
    QCOMPARE(host.menus, 0);
}

void TestZReadSort::selectionCommandsOnEmptyList() {
    Fixture f({});
    for (int id : {24011, 24012, 24013}) {
        CommandState state;
        QVERIFY(f.list->CommandEnable(id, state));
        QVERIFY(!state.enabled);
        QVERIFY(!f.list->Command(id));
    }
    QTest::mouseClick(f.View(), Qt::LeftButton, {}, f.RowPoint(0));
    QCOMPARE(f.list->SelectedCount(), 0);
    QCOMPARE(f.list->drags, 0);
    f.list->ShowStatus();
    QCOMPARE(f.selected.text(), QStringLiteral("Selected 0 file(s) (0 bytes)"));
    QCOMPARE(f.total.text(), QStringLiteral("Total 0 file(s) (0 bytes)"));
}

void TestZReadSort::selectionCommandsOnFullList() {
    Fixture f(TenRows());
    for (int id : {24011, 24012, 24013}) {
        CommandState state;
        QVERIFY(f.list->CommandEnable(id, state));
        QVERIFY(state.enabled);
    }
    QVERIFY(f.list->Command(24011));
    QCOMPARE(f.list->SelectedCount(), 10);
    QCOMPARE(f.selected.text(), QStringLiteral("Selected 10 file(s) (1000 bytes)"));
    QVERIFY(f.list->Command(24013));
    QCOMPARE(f.list->SelectedCount(), 0);
    QCOMPARE(f.selected.text(), QStringLiteral("Selected 0 file(s) (0 bytes)"));
    f.Select({1, 3});
    QVERIFY(f.list->Command(24012));
    QCOMPARE(f.Selection(), (std::set<int>{0, 2, 4, 5, 6, 7, 8, 9}));
    QCOMPARE(f.selected.text(), QStringLiteral("Selected 8 file(s) (800 bytes)"));
}

void TestZReadSort::invertKeepsCaretAndTop() {
    std::vector<int64_t> sizes(200, 10);
    Fixture f(sizes);
    QVERIFY(QTest::qWaitForWindowExposed(&f.host));
    f.list->SetTopIndex(50);
    f.list->SetCaretIndex(55, false);
    f.list->InvertSelectionCommand();
    QCOMPARE(f.list->TopIndex(), 50);
    QCOMPARE(f.list->CaretIndex(), 55);
    QCOMPARE(f.list->SelectedCount(), 200);
}

void TestZReadSort::statusTexts_data() {
    QTest::addColumn<std::vector<int64_t>>("sizes");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("total");
    QTest::newRow("600 + 500 is 1 K")
        << std::vector<int64_t>{600, 500} << "Selected 2 file(s) (1 K)"
        << "Total 2 file(s) (1 K)";
    QTest::newRow("1024 stays bytes")
        << std::vector<int64_t>{1000, 24} << "Selected 2 file(s) (1024 bytes)"
        << "Total 2 file(s) (1024 bytes)";
    QTest::newRow("over 4 GiB") << std::vector<int64_t>{int64_t(3) << 31, int64_t(3) << 31}
                                << "Selected 2 file(s) (12582912 K)"
                                << "Total 2 file(s) (12582912 K)";
}

void TestZReadSort::statusTexts() {
    QFETCH(std::vector<int64_t>, sizes);
    QFETCH(QString, selected);
    QFETCH(QString, total);
    Fixture f(sizes);
    f.list->SelectAll();
    QCOMPARE(f.selected.text(), selected);
    QCOMPARE(f.total.text(), total);
    QCOMPARE(f.list->SelectedFiles, int64_t(sizes.size()));
}

void TestZReadSort::focusLossEmptiesGadgets() {
    Fixture f({600, 500});
    QLineEdit other(&f.host);
    other.setGeometry(0, 0, 50, 20);
    other.show();
    QApplication::setActiveWindow(&f.host);
    QVERIFY(QTest::qWaitForWindowActive(&f.host));
    other.setFocus();
    QTRY_VERIFY(other.hasFocus());
    f.list->SetSelected(0, true);
    f.list->setFocus();
    QTRY_COMPARE(f.selected.text(), QStringLiteral("Selected 1 file(s) (600 bytes)"));
    QCOMPARE(f.total.text(), QStringLiteral("Total 2 file(s) (1 K)"));
    // A menu opening over the list leaves the texts; a real move of the focus empties them.
    for (Qt::FocusReason reason : {Qt::PopupFocusReason, Qt::MenuBarFocusReason}) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(f.list, &out);
        QCOMPARE(f.selected.text(), QStringLiteral("Selected 1 file(s) (600 bytes)"));
    }
    other.setFocus();
    QTRY_COMPARE(f.selected.text(), QString());
    QCOMPARE(f.total.text(), QString());
}

void TestZReadSort::drawsCellsUnderVisibleHeaders() {
    Fixture f({100});
    f.list->SetSelected(0, true);
    QVERIFY(QTest::qWaitForWindowExposed(&f.host));
    const QImage img = f.list->viewport()->grab().toImage();
    const QRgb highlight = f.list->palette().color(QPalette::Highlight).rgb();
    const QRgb base = f.list->palette().color(QPalette::Base).rgb();
    auto hasColour = [&](int x0, int x1, QRgb colour) {
        for (int x = x0; x <= x1; ++x)
            for (int y = 0; y < f.list->ItemHeight(); ++y)
                if (img.pixel(x, y) == colour)
                    return true;
        return false;
    };
    // "F00" from x 2, "100" from x 103, "docs/sub" from x 164; a gap before each cell.
    QVERIFY(hasColour(2, 20, highlight));
    QVERIFY(hasColour(103, 120, highlight));
    QVERIFY(hasColour(164, 200, highlight));
    // Only the text's own cells are filled: the rest of the row stays the window colour.
    QVERIFY(!hasColour(60, 97, highlight));
    QVERIFY(!hasColour(250, 290, highlight));
    QVERIFY(hasColour(60, 97, base));
}

void TestZReadSort::rowHeightFromDefaultFont() {
    Fixture f({});
    const QFontMetrics fm(QApplication::font());
    // The extent of one space is a full line of the default font, whatever the space's ink.
    QCOMPARE(f.list->ItemHeight(), fm.height() + 2);
    QVERIFY(f.list->ItemHeight() > fm.ascent() + fm.descent());
    QCOMPARE(f.list->ListFont().weight(), QFont::Normal);
}

void TestZReadSort::sortCommands() {
    Fixture f({});
    f.Add(QStringLiteral("b.txt"), 300);
    f.Add(QStringLiteral("a.doc"), 100);
    f.Add(QStringLiteral("c"), 200);
    // Sort by original size through the header's command (column 4).
    QVERIFY(f.list->Command(21005));
    QCOMPARE(f.list->SortCode(), sortcode::Code::OriginalSize);
    QCOMPARE(f.list->RecordOf(0)->FileName, QStringLiteral("a.doc"));
    QCOMPARE(f.list->RecordOf(2)->FileName, QStringLiteral("b.txt"));
    CommandState state;
    QVERIFY(f.list->CommandEnable(24027, state));
    QVERIFY(state.checked);
    state = {};
    QVERIFY(f.list->CommandEnable(24023, state));
    QVERIFY(!state.checked);
    // The menu's "Type": no extension first.
    QVERIFY(f.list->Command(24024));
    QCOMPARE(f.list->SortCode(), sortcode::Code::Extension);
    QCOMPARE(f.list->RecordOf(0)->FileName, QStringLiteral("c"));
    QCOMPARE(f.list->RecordOf(1)->FileName, QStringLiteral("a.doc"));
    QCOMPARE(f.selected.text(), QStringLiteral("Selected 0 file(s) (0 bytes)"));
    QCOMPARE(ZReadSort::MenuSortCode(24032), std::optional(sortcode::Code::Index));
    QCOMPARE(ZReadSort::MenuSortCode(24025), std::optional(sortcode::Code::Path));
    QCOMPARE(ZReadSort::MenuSortCode(24033), std::optional<sortcode::Code>());
}

void TestZReadSort::sortCodeFromAndBackIntoSettings() {
    QTemporaryDir dir;
    ZINISettings settings(dir.path());
    settings.GetViewSettings().SortOn = 7;
    {
        Fixture f({}, &settings);
        QCOMPARE(f.list->SortCode(), sortcode::Code::Method);
        f.list->SortList(sortcode::Code::Date);
        settings.GetViewSettings().SortOn = 1;
        QVERIFY(f.list->CanClose());
        QCOMPARE(settings.GetViewSettings().SortOn, 3);
    }
}

QTEST_MAIN(TestZReadSort)
#include "tst_ZReadSort.moc"
