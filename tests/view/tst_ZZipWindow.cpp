// SPDX-License-Identifier: MIT
// The view window of an archive: its columns, File Details, header clicks, status texts after
// list notifications, focus between windows, the reading and the close query.
#include "view/ZZipWindow.h"

#include "engine/ZMeterDlg.h"
#include "platform/DialogBuilder.h"
#include "platform/MessageBox.h"
#include "settings/ZINISettings.h"
#include "view/ZAddExtract.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A name may carry a folder, as in "docs/readme.txt". ScriptedEngine passes it on as the stored
// name, while Fill puts the whole text into FileName.
struct Entry {
    const char* name;
    int64_t size;
};

// Stands in for the engine: lists entries, or fails the count with code.
struct ScriptedEngine {
    std::vector<Entry> entries;
    // The result of the count. Any value other than 0 makes the reading fail, even though
    // EntryCount is filled in as well.
    uint16_t countCode = 0;
    // The entry that the next action 2 hands out. Each count sets it back to 0, so a second
    // reading starts from the first entry again.
    std::size_t next = 0;

    // Action 1 reports the number of entries; each action 2 then fills ItemInfo with one entry and
    // moves on. Anything else gets 25, including action 2 without ItemInfo or after the last
    // entry.
    uint16_t operator()(ENGINECMDSTRUCT* cmd) {
        if (cmd->EngineAction == 1) {
            next = 0;
            cmd->EntryCount = uint32_t(entries.size());
            return countCode;
        }
        if (cmd->EngineAction == 2 && cmd->ItemInfo && next < entries.size()) {
            ENGINEITEMSTRUCT& item = *cmd->ItemInfo;
            // Cleared first, so that fields not set below hold no values from the entry before.
            item = {};
            item.Index = uint32_t(next);
            item.OriginalSize = entries[next].size;
            item.CompressedSize = entries[next].size / 2;
            item.MethodNumber = 8;
            item.StoredName = entries[next].name;
            // 1 for "docs/readme.txt", 0 for "b.bin".
            item.HasPath = std::strchr(entries[next].name, '/') ? 1 : 0;
            std::strcpy(item.DateTimeText, "01-02-2000 10:00");
            item.AttrBits = 0x20;
            ++next;
            return 0;
        }
        return 25;
    }
};

// An archive window standing in for the MDI child: records close requests.
class ArchiveWindow : public QWidget {
public:
    int closes = 0;

protected:
    // Accepting the event hides the window but does not delete it, so a test can still read closes
    // afterwards.
    void closeEvent(QCloseEvent* event) override {
        ++closes;
        event->accept();
    }
};

// Settings in a private folder, gadgets of our own, and the view in a window.
struct Fixture {
    // The engine is shared by the whole program, and the tests register a reference to a local
    // object. Taking it out here keeps the next test from calling an engine that no longer exists.
    ~Fixture() { ZMeterDlg::SetEngine({}); }
    // The view is a child of window and is also owned by the returned pointer. Callers must
    // declare the window before the view, so that the view is deleted first; otherwise both would
    // delete it. The size of 700 by 300 is what the geometry checks count on.
    std::unique_ptr<ZZipWindow> Open(ArchiveWindow& window, const QString& path) {
        auto view = std::make_unique<ZZipWindow>(&window, path, Context());
        window.resize(700, 300);
        view->setGeometry(0, 0, 700, 300);
        window.show();
        return view;
    }

    // What the archive window gives its view: these settings and gadgets.
    ViewContext Context() { return {&settings, &selected, &total}; }

    QTemporaryDir dir;
    // Needs dir to exist already, so it must stay declared after it: members are built in the
    // order of their declaration.
    ZINISettings settings{dir.path()};
    QLabel selected;
    QLabel total;
};

// Puts rows into a list without an engine or a reading. As the totals are raised by hand, the
// status texts agree with the rows.
void Fill(ZReadSort& list, const std::vector<Entry>& entries) {
    for (const Entry& e : entries) {
        ZIPRECORDSTRUCT record;
        record.Index = uint32_t(list.Count());
        record.FileName = QString::fromUtf8(e.name);
        record.OriginalSize = e.size;
        list.AddItem(list.Rows().AddRecord(std::move(record)));
        ++list.TotalFiles;
        list.TotalSize += uint64_t(e.size);
    }
}

// Answers the File Details dialog once it is up: toggles the given boxes, then presses button.
void AnswerFileDetails(std::vector<int> toggles, int button) {
    // Must be called before the command that opens the dialog, because that call does not return
    // until the dialog is closed. The timer fires inside the dialog's own event loop. By then this
    // function has returned, which is why toggles and button are captured by value.
    QTimer::singleShot(0, [toggles, button] {
        QWidget* dlg = QApplication::activeModalWidget();
        // QVERIFY returns from the lambda when it fails, so the clicks below never work on a null
        // pointer.
        QVERIFY(dlg);
        // A failed check below must not leave the dialog hanging; the guard goes with it.
        QTimer::singleShot(60000, dlg, [dlg] {
            if (auto* d = qobject_cast<QDialog*>(dlg); d && d->isVisible())
                d->done(99);
        });
        for (int id : toggles) {
            auto* box = qobject_cast<QAbstractButton*>(DialogBuilder::Control(dlg, id));
            QVERIFY(box);
            // Clicked 6 pixels from the left edge, on the box's mark. A check box reacts only on
            // its mark and text, and the middle of a wide one may lie beyond both.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        }
        auto* push = qobject_cast<QAbstractButton*>(DialogBuilder::Control(dlg, button));
        QVERIFY(push);
        QTest::mouseClick(push, Qt::LeftButton, {}, QPoint(6, push->height() / 2));
    });
}

// Walks the linked columns from Head, so the captions come in the order of the band, with hidden
// columns left out.
QStringList VisibleCaptions(const ZZipWindow& view) {
    QStringList out;
    for (XButton* b = view.Buttons.Head; b; b = b->NextButton)
        if (b->Visible)
            out << b->Caption;
    return out;
}

} // namespace

class TestZZipWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void columnsFromSettings();
    void fileDetails_data();
    void fileDetails();
    void twoWindowsKeepSeparateColumns();
    void headerClickSortsByColumn();
    void listNotificationsRefreshStatus();
    void focusMovesBetweenWindows();
    void rightPressRaisesArchiveWindow();
    void doubleClickRefreshesStatus();
    void readingFills();
    void failedReadingClosesWindow();
    void realArchiveThenDeleted();
};

void TestZZipWindow::columnsFromSettings() {
    Fixture f;
    // Changed before Open, because the view takes its columns from the settings when it is built.
    f.settings.GetViewSettings().Ratio = 0;
    f.settings.GetViewSettings().Path = 0;
    ArchiveWindow window;
    auto view = f.Open(window, QStringLiteral("/tmp/x.zip"));
    QStringList captions;
    std::vector<int> widths;
    for (XButton* b = view->Buttons.Head; b; b = b->NextButton) {
        captions << b->Caption;
        widths.push_back(b->Width);
        // The caption has just been added, so the size is the column's place counted from 1: Index
        // must be 1 and Path 9.
        QCOMPARE(int(b->Column), int(captions.size()));
    }
    // All nine columns exist even when hidden. Visible tells them apart, and the check on
    // VisibleCaptions below finds Index, Ratio and Path missing.
    QCOMPARE(captions, (QStringList{"Index", "File Name", "Date", "Original", "Current", "Ratio",
                                    "Method", "Attr.", "Path"}));
    // The design's widths, raised where a column's widest text needs more in the list font;
    // the free-length columns (index, name, path) keep them as they are.
    const std::vector<int> design{5, 95, 85, 50, 50, 40, 70, 40, 120};
    QCOMPARE(widths.size(), design.size());
    for (std::size_t i = 0; i < design.size(); ++i)
        QVERIFY2(widths[i] >= design[i], qPrintable(captions[qsizetype(i)]));
    for (std::size_t i : {std::size_t(0), std::size_t(1), std::size_t(8)})
        QCOMPARE(widths[i], design[i]);
    QCOMPARE(VisibleCaptions(*view),
             (QStringList{"File Name", "Date", "Original", "Current", "Method", "Attr."}));
    // One flag for each column that can be switched: Date, Original, Current, Ratio, Method, Attr.
    // and Path. The fourth and the seventh are 0, as set above. Index and File Name have no flag.
    QCOMPARE(view->ColumnFlags, (ColumnFlagArray{1, 1, 1, 0, 1, 1, 0}));
    QCOMPARE(view->ListControl->objectName(), QStringLiteral("ctl1000"));
    // The header band takes 21 pixels, which leaves 300 - 21 = 279 for the list.
    QCOMPARE(view->ListControl->geometry(), QRect(0, 21, 700, 279));
    QCOMPARE(view->ListControl->ArchivePath, QStringLiteral("/tmp/x.zip"));
    CommandState state;
    QVERIFY(view->CommandEnable(24021, state));
    QVERIFY(state.enabled);
    // 24011 is a selection command of the list. The view returns false because the command is not
    // its own, which differs from knowing it and reporting it disabled.
    QVERIFY(!view->CommandEnable(24011, state));
}

// All seven boxes start checked, so each toggle hides a column. File Name has no box and is
// therefore what remains when all are off. Buttons 1 and 2 are OK and Cancel.
void TestZZipWindow::fileDetails_data() {
    QTest::addColumn<std::vector<int>>("toggles");
    QTest::addColumn<int>("button");
    QTest::addColumn<QStringList>("visible");
    QTest::newRow("OK hides all seven")
        << std::vector<int>{20001, 20002, 20003, 20508, 20005, 20006, 20502} << 1
        << QStringList{"File Name"};
    QTest::newRow("OK hides Date")
        << std::vector<int>{20001} << 1
        << QStringList{"File Name", "Original", "Current", "Ratio", "Method", "Attr.", "Path"};
    QTest::newRow("Cancel changes nothing")
        << std::vector<int>{20001, 20502} << 2
        << QStringList{"File Name", "Date",   "Original", "Current",
                       "Ratio",     "Method", "Attr.",    "Path"};
}

void TestZZipWindow::fileDetails() {
    QFETCH(std::vector<int>, toggles);
    QFETCH(int, button);
    QFETCH(QStringList, visible);
    Fixture f;
    ArchiveWindow window;
    auto view = f.Open(window, QStringLiteral("/tmp/x.zip"));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Queued first: CommandRun blocks until the answer has closed the dialog, so the columns below
    // are already the new ones.
    AnswerFileDetails(toggles, button);
    view->CommandRun(24021);
    QCOMPARE(VisibleCaptions(*view), visible);
    // The band is laid out again: the last visible column ends at the window's edge.
    XButton* last = nullptr;
    for (XButton* b = view->Buttons.Head; b; b = b->NextButton)
        if (b->Visible)
            last = b;
    // The view is 700 pixels wide and QRect::right() is inclusive, so the edge is 699.
    QCOMPARE(last->Rect.right(), 699);
    // A single visible column takes the whole band, from 0 to 699.
    if (visible.size() == 1)
        QCOMPARE(last->Rect.left(), 0);
}

void TestZZipWindow::twoWindowsKeepSeparateColumns() {
    Fixture f;
    ArchiveWindow w1, w2;
    // Both views share the same settings and labels. The test shows that each still keeps its own
    // column flags after it has been opened.
    auto first = f.Open(w1, QStringLiteral("/tmp/a.zip"));
    auto second = f.Open(w2, QStringLiteral("/tmp/b.zip"));
    QVERIFY(QTest::qWaitForWindowExposed(&w2));
    AnswerFileDetails({20006}, 1); // hide Attr. in the first window only
    first->FileDetails();
    // Column 8 is Attr.
    QCOMPARE(first->GetColumnVisible(8), 0);
    QCOMPARE(second->GetColumnVisible(8), 1);
    // The window that answers the close query last decides what the settings hold.
    QVERIFY(first->CanClose());
    QCOMPARE(f.settings.GetViewSettings().Attributes, 0);
    QVERIFY(second->CanClose());
    QCOMPARE(f.settings.GetViewSettings().Attributes, 1);
    QVERIFY(first->CanClose());
    QCOMPARE(f.settings.GetViewSettings().Attributes, 0);
    // A window opened afterwards starts without the column.
    ArchiveWindow w3;
    auto third = f.Open(w3, QStringLiteral("/tmp/c.zip"));
    QCOMPARE(third->GetColumnVisible(8), 0);
}

void TestZZipWindow::headerClickSortsByColumn() {
    Fixture f;
    ArchiveWindow window;
    auto view = f.Open(window, QStringLiteral("/tmp/x.zip"));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Each sort brings another record to the top: a.txt by name, c.txt by size with its 100 bytes.
    // The order of filling puts b.txt first, so an unsorted list would fail both checks.
    Fill(*view->ListControl, {{"b.txt", 300}, {"c.txt", 100}, {"a.txt", 200}});
    // The column rectangles are in the view's coordinates, so the clicks go to the view itself and
    // not to its list.
    const QRect name = view->Buttons.Find(2)->Rect;
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, name.center());
    QCOMPARE(view->ListControl->SortCode(), sortcode::Code::FileName);
    QCOMPARE(view->ListControl->RecordOf(0)->FileName, QStringLiteral("a.txt"));
    const QRect original = view->Buttons.Find(4)->Rect;
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, original.center());
    QCOMPARE(view->ListControl->SortCode(), sortcode::Code::OriginalSize);
    QCOMPARE(view->ListControl->RecordOf(0)->FileName, QStringLiteral("c.txt"));
    QVERIFY(view->CanClose());
    // The sort code for the original size is 4, the same number as its column.
    QCOMPARE(f.settings.GetViewSettings().SortOn, 4);
}

void TestZZipWindow::listNotificationsRefreshStatus() {
    Fixture f;
    ArchiveWindow window;
    auto view = f.Open(window, QStringLiteral("/tmp/x.zip"));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Fill(*view->ListControl, {{"a", 600}, {"b", 500}, {"c", 10}});
    QWidget* port = view->ListControl->viewport();
    const int h = view->ListControl->ItemHeight();
    // A plain click on row 0 sets the point from which the Shift steps below extend the selection.
    QTest::mouseClick(port, Qt::LeftButton, {}, QPoint(20, h / 2));
    QCOMPARE(f.selected.text(), QStringLiteral("Selected 1 file(s) (600 bytes)"));
    // The list box handles Shift itself; the view's 21000 refreshes the texts.
    QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier, QPoint(20, h + h / 2));
    QCOMPARE(f.selected.text(), QStringLiteral("Selected 2 file(s) (1 K)"));
    // The caret is on row 1 after the Shift click, so Shift+Down takes in row 2: 600 + 500 + 10 =
    // 1110 bytes, still 1 K.
    QTest::keyClick(view->ListControl, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(f.selected.text(), QStringLiteral("Selected 3 file(s) (1 K)"));
    QCOMPARE(f.total.text(), QStringLiteral("Total 3 file(s) (1 K)"));
}

void TestZZipWindow::focusMovesBetweenWindows() {
    Fixture f;
    ArchiveWindow host;
    host.resize(700, 600);
    // Built without Open, because both views sit in one window, one above the other, and write to
    // the same two labels.
    auto first = std::make_unique<ZZipWindow>(&host, QStringLiteral("/tmp/a.zip"), f.Context());
    auto second = std::make_unique<ZZipWindow>(&host, QStringLiteral("/tmp/b.zip"), f.Context());
    first->setGeometry(0, 0, 700, 300);
    second->setGeometry(0, 300, 700, 300);
    Fill(*first->ListControl, {{"a", 10}, {"b", 20}});
    // 2000 bytes become "1 K" below: the division by 1024 drops the rest instead of rounding up.
    Fill(*second->ListControl, {{"c", 2000}});
    host.show();
    QApplication::setActiveWindow(&host);
    QVERIFY(QTest::qWaitForWindowActive(&host));
    first->setFocus();
    QTRY_COMPARE(f.total.text(), QStringLiteral("Total 2 file(s) (30 bytes)"));
    second->setFocus();
    // The view passes the focus on to its list within the setFocus call, so no waiting is needed
    // here.
    QVERIFY(second->ListControl->hasFocus());
    // Qt sends the loss of focus before the gain. The first list empties the shared labels and the
    // second then fills them; in the other order the texts would end up empty.
    QTRY_COMPARE(f.total.text(), QStringLiteral("Total 1 file(s) (1 K)"));
    // A dialog takes the focus: both texts go.
    QDialog dlg(&host);
    // Runs once exec() below has started its event loop. If a check in here fails, the lambda
    // returns without closing the dialog; the 60 second timer then ends it with 99, and the
    // comparison with 1 fails.
    QTimer::singleShot(0, &dlg, [&] {
        QTRY_COMPARE(f.total.text(), QString());
        QCOMPARE(f.selected.text(), QString());
        dlg.done(1);
    });
    QTimer::singleShot(60000, &dlg, [&dlg] { dlg.done(99); });
    QCOMPARE(dlg.exec(), 1);
}

void TestZZipWindow::rightPressRaisesArchiveWindow() {
    Fixture f;
    QMdiArea area;
    area.resize(800, 600);
    // Created without a parent because addSubWindow places each view in a subwindow that belongs
    // to area. As area is declared after f, the views are gone before the settings and labels they
    // point to.
    auto* firstView = new ZZipWindow(nullptr, QStringLiteral("/tmp/a.zip"), f.Context());
    auto* secondView = new ZZipWindow(nullptr, QStringLiteral("/tmp/b.zip"), f.Context());
    QMdiSubWindow* first = area.addSubWindow(firstView);
    QMdiSubWindow* second = area.addSubWindow(secondView);
    Fill(*firstView->ListControl, {{"a", 1}, {"b", 2}});
    area.show();
    // Side by side, so the first list is not covered by the other window.
    first->setGeometry(0, 0, 400, 300);
    second->setGeometry(400, 0, 400, 300);
    // The second window must be the active one, or the press in the first would have nothing to
    // change.
    area.setActiveSubWindow(second);
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QCOMPARE(area.activeSubWindow(), second);
    QWidget* port = firstView->ListControl->viewport();
    const QPoint row(20, firstView->ListControl->ItemHeight() / 2);
    QTest::mousePress(port, Qt::RightButton, {}, row);
    // Raised by the press itself, before the posted Ctrl+press runs.
    QCOMPARE(area.activeSubWindow(), first);
    QTest::mouseRelease(port, Qt::RightButton, {}, row);
    QTRY_VERIFY(firstView->ListControl->IsSelected(0));
    // The posted press toggles the row, so it must run exactly once; a second run would take row 0
    // out again.
    QCOMPARE(firstView->ListControl->SelectedCount(), 1);
}

void TestZZipWindow::doubleClickRefreshesStatus() {
    Fixture f;
    ArchiveWindow window;
    auto view = f.Open(window, QStringLiteral("/tmp/x.zip"));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Fill(*view->ListControl, {{"a", 600}, {"b", 500}});
    // The double click also opens the row's entry, which the stand-in engine fails to give:
    // its message is answered here rather than left open.
    ScriptedEngine engine;
    // The engine has no entries, so it answers every request for an entry with 25.
    ZMeterDlg::SetEngine(std::ref(engine));
    std::vector<MessageBoxCall> boxes;
    // Answers every message box of this window with 1, so none of them waits for a user and stops
    // the test.
    AttachMessageBoxResponder(&window, [&boxes](const MessageBoxCall& c) {
        boxes.push_back(c);
        return 1;
    });
    QWidget* port = view->ListControl->viewport();
    const int h = view->ListControl->ItemHeight();
    const QPoint second(20, h + h / 2);
    QTest::mouseClick(port, Qt::LeftButton, {}, second);
    QCOMPARE(f.selected.text(), QStringLiteral("Selected 1 file(s) (500 bytes)"));
    // Emptied so that the text found after the double click must have been written anew.
    f.selected.clear();
    // The second press finds its row selected and changes nothing; the double click is
    // reported to the view, whose 21000 writes the texts again.
    QTest::mouseDClick(port, Qt::LeftButton, {}, second);
    QCOMPARE(f.selected.text(), QStringLiteral("Selected 1 file(s) (500 bytes)"));
    QTest::mouseRelease(port, Qt::LeftButton, {}, second);
    QCOMPARE(view->ListControl->SelectedCount(), 1);
}

void TestZZipWindow::readingFills() {
    Fixture f;
    ScriptedEngine engine;
    engine.entries = {{"docs/readme.txt", 600}, {"b.bin", 500}};
    // Registered by reference, not as a copy, so that the entry added to engine.entries later in
    // this test is seen by the second reading.
    ZMeterDlg::SetEngine(std::ref(engine));
    ArchiveWindow window;
    auto view = f.Open(window, QStringLiteral("/tmp/x.zip"));
    view->ReadArchive();
    QCOMPARE(view->ListControl->Count(), 2);
    QCOMPARE(f.total.text(), QStringLiteral("Total 2 file(s) (1 K)"));
    QCOMPARE(f.selected.text(), QStringLiteral("Selected 0 file(s) (0 bytes)"));
    // Closing after a failed reading is posted. Running the queue here makes sure that a close, if
    // one had been posted, would be counted.
    QCoreApplication::processEvents();
    QCOMPARE(window.closes, 0);
    // Refresh (F5's command) reads again under the same sort code.
    view->ListControl->SortList(sortcode::Code::OriginalSize);
    engine.entries.push_back({"c.txt", 1});
    // The command goes to the list and returns true when it was carried out. The count of 3 shows
    // that the old rows are replaced, since adding to them would give 5.
    QVERIFY(view->ListControl->Command(24333));
    QCOMPARE(view->ListControl->Count(), 3);
    QCOMPARE(view->ListControl->SortCode(), sortcode::Code::OriginalSize);
    // c.txt was added last but has the smallest size, 1 byte. It stands in row 0 only if the new
    // rows were sorted as well.
    QCOMPARE(view->ListControl->RecordOf(0)->FileName, QStringLiteral("c.txt"));
}

void TestZZipWindow::failedReadingClosesWindow() {
    Fixture f;
    ScriptedEngine engine;
    engine.entries = {{"a", 1}};
    // The count itself fails, although an entry is there to be listed. The list must stay empty.
    engine.countCode = 9;
    ZMeterDlg::SetEngine(std::ref(engine));
    ArchiveWindow window;
    // Attached before the reading, so that a message about the failure is answered with OK at
    // once.
    AttachMessageBoxResponder(&window, [](const MessageBoxCall&) { return mb::IDOK; });
    auto view = f.Open(window, QStringLiteral("/tmp/missing.zip"));
    view->ReadArchive();
    QCOMPARE(window.closes, 0); // posted, not yet run
    // Runs the event loop until the posted close arrives.
    QTRY_COMPARE(window.closes, 1);
    QCOMPARE(view->ListControl->Count(), 0);
}

// Registers no scripted engine, so the reading goes through the program's own engine and a file on
// disk.
void TestZZipWindow::realArchiveThenDeleted() {
    Fixture f;
    QTemporaryDir work;
    // QFile::open does not create folders, so docs has to exist before guide.txt is written.
    QVERIFY(QDir(work.path()).mkpath(QStringLiteral("docs")));
    const std::vector<std::pair<QString, int>> files = {{QStringLiteral("readme.txt"), 600},
                                                        {QStringLiteral("docs/guide.txt"), 500}};
    for (const auto& [name, size] : files) {
        // Lives for one pass of the loop. Its destructor closes the file, so the contents are on
        // disk before zip starts.
        QFile file(work.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'a'));
    }
    const QString archive = work.filePath(QStringLiteral("real.zip"));
    QProcess zip;
    // The files are named relative to this folder, so the archive stores "docs/guide.txt" and not
    // a full path.
    zip.setWorkingDirectory(work.path());
    // -q suppresses the output and -0 stores the files without compressing them.
    zip.start(QStringLiteral("zip"),
              {QStringLiteral("-q"), QStringLiteral("-0"), archive, QStringLiteral("readme.txt"),
               QStringLiteral("docs/guide.txt")});
    // waitForFinished also returns false when zip could not be started, so a missing program fails
    // here and not later in the reading.
    QVERIFY2(zip.waitForFinished(30000) && zip.exitCode() == 0, "zip is installed by install-deps");
    ArchiveWindow window;
    AttachMessageBoxResponder(&window, [](const MessageBoxCall&) { return mb::IDOK; });
    auto view = f.Open(window, archive);
    view->ReadArchive();
    ZAddExtract& list = *view->ListControl;
    QCOMPARE(list.Count(), 2);
    QCOMPARE(f.total.text(), QStringLiteral("Total 2 file(s) (1 K)"));
    list.SortList(sortcode::Code::FileName);
    // The name and the folder are split when the archive is read. guide.txt therefore sorts before
    // readme.txt by its bare name, and DirPath holds "docs" without a slash at the end.
    QCOMPARE(list.RecordOf(0)->FileName, QStringLiteral("guide.txt"));
    QCOMPARE(list.RecordOf(0)->DirPath, QStringLiteral("docs"));
    QVERIFY(list.Command(24011));
    QCOMPARE(f.selected.text(), QStringLiteral("Selected 2 file(s) (1 K)"));
    QCoreApplication::processEvents();
    QCOMPARE(window.closes, 0);
    // Deleted meanwhile: Refresh fails and the archive window closes.
    QVERIFY(QFile::remove(archive));
    // Command returns true although the reading fails: the command itself was accepted. The
    // failure shows in the close that is posted to the archive window.
    QVERIFY(list.Command(24333));
    QTRY_COMPARE(window.closes, 1);
}

// Defines main, so this file is built as a test program of its own.
QTEST_MAIN(TestZZipWindow)
#include "tst_ZZipWindow.moc"
