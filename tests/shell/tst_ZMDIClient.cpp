// SPDX-License-Identifier: MIT
// Archive windows: New and Open, OpenArchive from the command line and a second start, the
// maximize rule, Close and Close All, the Window menu, and what reaches the settings.
#include "ShellTestSupport.h"

#include "platform/CommandRouter.h"
#include "platform/DropBlock.h"
#include "platform/FileNames.h"
#include "platform/HelpWindow.h"
#include "platform/MessageBox.h"
#include "shell/ArchiveView.h"
#include "shell/FrameMenus.h"
#include "shell/ZApp.h"
#include "shell/ZMDIClient.h"
#include "shell/ZZipMDIMainWin.h"
#include "view/ZAddExtract.h"
#include "view/ZReadSort.h"
#include "view/ZZipWindow.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>

namespace {

// Drives the archive windows from outside: commands go through the router by number, names come in
// through OpenArchive, a hand-over or a drop, and the tests then look at the subwindows, titles,
// boxes and settings that result. init builds a frame with fake views for each test and cleanup
// ends it, while the application object, its settings and the temporary directory last for the
// whole run. Tests that need real reading put ArchiveView's hooks in and make archives with the
// zip tool. A modal dialog holds up the dispatching call, so its ModalDriver must exist before
// Dispatch.
ZMDIClient& Client() {
    return *App().Client;
}
// Without an argument subWindowList() gives creation order, so first() is the oldest window and
// last() the newest, whichever is active. The list is a snapshot and has to be fetched again after
// an open or a close.
QList<QMdiSubWindow*> Windows() {
    return Client().subWindowList();
}
// The result is null for a window whose widget is no FakeView, so this serves only windows opened
// while the fake hooks are set. Tests on the real view cast to ZZipWindow instead.
FakeView* ViewOf(QMdiSubWindow* w) {
    return dynamic_cast<FakeView*>(w->widget());
}

// Types name into the open-file dialog and presses its Open button.
void ChooseInDialog(QWidget* modal, const QString& name) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    QVERIFY(dialog);
    // This is an object name inside Qt's own dialog widget. A native platform dialog would offer
    // no such child, and the check below would fail.
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(name);
    QTest::keyClick(edit, Qt::Key_Return);
}

// An archive of one small entry, made in dir by the zip tool.
void MakeZip(const QString& dir, const QString& name) {
    // entry.txt is rewritten with the same 5 bytes on each call, so an archive made here holds one
    // file of 5 bytes. That is the figure the gadget texts are compared with later.
    QFile entry(QDir(dir).filePath("entry.txt"));
    QVERIFY(entry.open(QIODevice::WriteOnly));
    entry.write("entry");
    // Closed before zip starts, so that buffered bytes are on disk when the other process reads
    // the file.
    entry.close();
    QProcess zip;
    // Both names below are relative to dir. The archive therefore lands there and stores its entry
    // as plain entry.txt, with no directory part.
    zip.setWorkingDirectory(dir);
    zip.start("zip", {"-q", name, "entry.txt"});
    // waitForFinished() is also false when the program could not be started, so a missing zip and
    // a failing one both end here.
    QVERIFY2(zip.waitForFinished(10000) && zip.exitCode() == 0,
             "zip (installed by scripts) failed");
}

} // namespace

// Qt Test runs these slots in the order they are declared and takes a slot ending in _data as the
// rows of its namesake. init and cleanup go round each row, not each slot, so maximizeRule gets
// four frames for its four rows.
class ClientTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void newWithNameWithoutExtension();
    void openOfMissingFileGivesEmptyWindow();
    void openOfExistingFileReadsIt();
    void cancelOpensNothing();
    void dialogFiltersMatchWithoutRegardToCase();
    void handOverWhileADialogIsOpenOpensAfterIt();
    void handOverDuringStartUpOpensAfterTheCommandLine();
    void nameThatIsNotUtf8OpensAndShowsReplacements();
    void commandLineArchiveThatCannotBeRead();
    void commandLineArchiveIsListed();
    void archiveViewWorksWithTheFramesGadgetsAndSettings();
    void sameArchiveTwice();
    void maximizeRule_data();
    void maximizeRule();
    void maximizedTitleNamesOnlyTheActiveWindow();
    void closeRecordsChildMaximized();
    void closeAllAsksEveryWindow();
    void windowMenuListsAndActivates();
    void tileVerticalPlacesSideBySide();
    void zipPreferencesOpensHelp();
    void outOfMemoryAbandonsTheOpen();
    void dropsOpenOrAddFiles();

private:
    // Files made by one test stay for the later ones. openOfMissingFileGivesEmptyWindow therefore
    // relies on no earlier test having made missing.zip.
    QTemporaryDir dir_;
    // The boxes raised since init, in order. Tests that expect no trouble check that it is empty,
    // so a reading error told in a box makes them fail.
    std::vector<MessageBoxCall> boxes_;
};

void ClientTest::init() {
    boxes_.clear();
    // The settings outlive the frame, and StartFrame applies them. They go back to their defaults
    // before it, or a window state left by the previous test would shape this frame.
    App().Settings.GetWindowState() = WindowState{};
    App().Settings.GetViewSettings() = ViewSettings{};
    // Relative names are resolved against the current directory. It is set again for each test
    // because the filter test moves it, and a failed check there would return before the line that
    // moves it back.
    QDir::setCurrent(dir_.path());
    App().StartFrame({});
    // Each box is recorded and answered with OK, so no test stops at one. The responder is
    // attached to the frame and so has to come after StartFrame.
    AttachMessageBoxResponder(&Frame(), [this](const MessageBoxCall& c) {
        boxes_.push_back(c);
        return mb::IDOK;
    });
    // Windows opened from here on hold a FakeView, so names like twice.zip need not exist on disk.
    // A later SetViewHooks replaces these hooks for the windows opened after it.
    UseFakeViews(Client());
    QVERIFY(QTest::qWaitForWindowExposed(App().MainWindow()));
}

// Runs after a failed test too. The channel that the hand-over test listens on is thus closed even
// if that test returned early.
void ClientTest::cleanup() {
    App().EndFrame();
    App().Channel().Close();
}

// New adds the extension in upper case when the typed name has none: fresh becomes fresh.ZIP, made
// absolute in the current directory. That name is both the window's title and the view's path.
void ClientTest::newWithNameWithoutExtension() {
    bool dropsOffDuringDialog = false;
    QString title;
    ModalDriver driver([&](QWidget* modal) {
        title = modal->windowTitle();
        // This state exists only while the dialog is up, so it is read here and carried out in a
        // flag. Frame and viewport must both refuse, or a drop could open windows underneath the
        // dialog.
        dropsOffDuringDialog =
            !App().MainWindow()->acceptDrops() && !Client().viewport()->acceptDrops();
        ChooseInDialog(modal, "fresh");
    });
    // Dispatch returns once the dialog has closed, so title and flag are already filled in on the
    // next lines. Its result tells that the command was handled.
    QVERIFY(App().Router()->Dispatch(24331));
    QCOMPARE(title, QStringLiteral("New"));
    QVERIFY(dropsOffDuringDialog);
    QVERIFY(App().MainWindow()->acceptDrops());
    QCOMPARE(Windows().size(), 1);
    const QString expected = QDir(dir_.path()).filePath("fresh.ZIP");
    QCOMPARE(Windows().first()->windowTitle(), expected);
    QCOMPARE(ViewOf(Windows().first())->Path, expected);
    QCOMPARE(ViewOf(Windows().first())->Reads, 0); // nothing read
    QVERIFY(!QFile::exists(expected));             // nor written
}

// A name that does not exist is no error for Open. The window takes the name and starts empty,
// with no reading begun, much as New leaves it.
void ClientTest::openOfMissingFileGivesEmptyWindow() {
    QString title;
    ModalDriver driver([&](QWidget* modal) {
        title = modal->windowTitle();
        ChooseInDialog(modal, "missing.zip");
    });
    QVERIFY(App().Router()->Dispatch(24332));
    QCOMPARE(title, QStringLiteral("Open"));
    QCOMPARE(Windows().size(), 1);
    QCOMPARE(Windows().first()->windowTitle(), QDir(dir_.path()).filePath("missing.zip"));
    QCOMPARE(ViewOf(Windows().first())->Reads, 0);
}

void ClientTest::openOfExistingFileReadsIt() {
    QFile f(dir_.filePath("there.zip"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // An empty file is enough, since it is the file's existence that makes Open read and the fake
    // view does not mind the content.
    f.close();
    ModalDriver driver([&](QWidget* modal) { ChooseInDialog(modal, "there.zip"); });
    QVERIFY(App().Router()->Dispatch(24332));
    QCOMPARE(Windows().size(), 1);
    QCOMPARE(ViewOf(Windows().first())->Reads, 1);
}

namespace {

// The names the open-file dialog lists in its current directory.
QStringList Listed(QFileDialog* dialog) {
    // Again an object name inside Qt's dialog. If it is not found the result is an empty list, so
    // the caller's size comparison fails instead of a null pointer being used.
    auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
    QStringList names;
    if (!list)
        return names;
    // The model reaches beyond the directory shown. The view's root index stands for that
    // directory, and counting its rows gives just the names listed there.
    const QModelIndex root = list->rootIndex();
    for (int i = 0; i < list->model()->rowCount(root); ++i)
        names << list->model()->index(i, 0, root).data().toString();
    // The sort compares character codes, so capitals come first: B.ZIP, a.zip, c.txt. The expected
    // lists are written in this order, whatever order the dialog shows.
    names.sort();
    return names;
}

} // namespace

void ClientTest::dialogFiltersMatchWithoutRegardToCase() {
    QTemporaryDir files;
    // The filter is spelled *.ZIP, so a.zip is listed only if case is ignored, while c.txt needs
    // the second filter. That gives 2 names first and 3 after the switch.
    for (const char* name : {"a.zip", "B.ZIP", "c.txt"}) {
        QFile f(QDir(files.path()).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    {
        // A dialog accepted elsewhere first: the next one still starts in the current directory.
        ModalDriver first([](QWidget* modal) { ChooseInDialog(modal, "elsewhere.zip"); });
        QVERIFY(App().Router()->Dispatch(24332));
        QCOMPARE(Windows().size(), 1);
    }
    QDir::setCurrent(files.path());
    QStringList filters, zipOnly, all;
    ModalDriver driver([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        filters = dialog->nameFilters();
        // The dialog fills its list in the background, so the count is polled, and the names are
        // copied only once it has reached 2. The same holds for the 3 below.
        QTRY_COMPARE(Listed(dialog).size(), 2);
        zipOnly = Listed(dialog);
        dialog->selectNameFilter(filters.value(1));
        QTRY_COMPARE(Listed(dialog).size(), 3);
        all = Listed(dialog);
        // Ends the dialog without a choice, which lets the Dispatch below return and opens no
        // window.
        dialog->reject();
    });
    QVERIFY(App().Router()->Dispatch(24332));
    QCOMPARE(filters, QStringList({"Zip files (*.ZIP)", "AllFiles (*)"}));
    QCOMPARE(zipOnly, QStringList({"B.ZIP", "a.zip"}));
    QCOMPARE(all, QStringList({"B.ZIP", "a.zip", "c.txt"}));
    // The directory in files is deleted when the function ends, so the process must not be left
    // standing in it.
    QDir::setCurrent(dir_.path());
}

void ClientTest::cancelOpensNothing() {
    ModalDriver driver([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    QVERIFY(App().Router()->Dispatch(24332));
    // Shows that a dialog did come up. Without this check a command that did nothing at all would
    // pass as well, since it opens no window either.
    QVERIFY(driver.Seen);
    QCOMPARE(Windows().size(), 0);
    QVERIFY(App().MainWindow()->acceptDrops());
}

void ClientTest::handOverWhileADialogIsOpenOpensAfterIt() {
    // The second process started below finds this one by the channel's name, passes its archive
    // names on and exits.
    QVERIFY(App().Channel().Listen(QStringLiteral("QuillboxClass")));
    const auto startSecond = [](const QStringList& names) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The second process runs without a display. The environment is a copy, so this process
        // keeps its own.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        p->start(qEnvironmentVariable("QBX_PROGRAM"), names);
        return p;
    };
    // Neither start value can match the 0 expected later, so the test also fails if the driver
    // never ran.
    int exitWhileOpen = -1;
    qsizetype windowsWhileOpen = -1;
    ModalDriver driver([&](QWidget* modal) {
        auto p = startSecond({"handed.zip", "also.zip"});
        // The state of a QProcess changes as events are handled, and the polling handles them
        // inside the dialog's own loop. The long limit leaves time for a whole program to start.
        QTRY_VERIFY_WITH_TIMEOUT(p->state() == QProcess::NotRunning, 15000);
        exitWhileOpen = p->exitCode();
        // Taken, but nothing opens under the dialog.
        QTest::qWait(200);
        windowsWhileOpen = Windows().size();
        qobject_cast<QDialog*>(modal)->reject();
    });
    QVERIFY(App().Router()->Dispatch(24332));
    QCOMPARE(exitWhileOpen, 0);
    QCOMPARE(windowsWhileOpen, 0);
    QVERIFY(boxes_.empty());
    // Once the dialog has gone, both open in their order, named in the newcomer's directory
    // (which it inherited from this process).
    QTRY_COMPARE_WITH_TIMEOUT(Windows().size(), 2, 15000);
    QCOMPARE(Windows().at(0)->windowTitle(), QDir::current().absoluteFilePath("handed.zip"));
    QCOMPARE(Windows().at(1)->windowTitle(), QDir::current().absoluteFilePath("also.zip"));
    QCOMPARE(ViewOf(Windows().first())->Reads, 1); // a given name is always read
    QCOMPARE(App().PendingHandOvers(), size_t(0));
}

void ClientTest::handOverDuringStartUpOpensAfterTheCommandLine() {
    Client().SetViewHooks(ArchiveView::Hooks());
    MakeZip(dir_.path(), "first.zip");
    MakeZip(dir_.path(), "second.zip");
    MakeZip(dir_.path(), "handed.zip");
    // init has already started a frame. It is ended here so that the hand-over really arrives
    // while there is none.
    App().EndFrame();
    // Arrived before the frame exists: kept, not lost, not opened first.
    App().QueueHandOver(DropBlock::FromNames({dir_.filePath("handed.zip")}, {-10, -10}, false));
    QTest::qWait(150);
    QCOMPARE(App().PendingHandOvers(), size_t(1));
    App().StartFrame({dir_.filePath("first.zip"), dir_.filePath("second.zip")});
    // StartFrame has opened its own names by the time it returns, as commandLineArchiveIsListed
    // checks without waiting. The polling is for the third window, which comes from the queue.
    QTRY_COMPARE(Windows().size(), 3);
    QCOMPARE(Windows().at(0)->windowTitle(), dir_.filePath("first.zip"));
    QCOMPARE(Windows().at(1)->windowTitle(), dir_.filePath("second.zip"));
    QCOMPARE(Windows().at(2)->windowTitle(), dir_.filePath("handed.zip"));
    QVERIFY(boxes_.empty());
}

void ClientTest::nameThatIsNotUtf8OpensAndShowsReplacements() {
    Client().SetViewHooks(ArchiveView::Hooks());
    MakeZip(dir_.path(), "plain.zip");
    // In UTF-8 the byte E9 announces a sequence of three bytes, but a full stop follows, so the
    // name cannot be decoded. The title shows U+FFFD in its place.
    const QByteArray bytes = QFile::encodeName(dir_.path()) + "/caf\xe9.zip";
    // The C function takes the bytes as they are. QFile would encode a QString first, and no
    // QString encodes to this lone byte in UTF-8.
    QCOMPARE(::rename(QFile::encodeName(dir_.filePath("plain.zip")).constData(), bytes.constData()),
             0);
    QVERIFY(QFileInfo::exists(FileNames::Decode(bytes)) == false); // Qt cannot name it
    // The block is turned into bytes and parsed again, as happens to one that comes from another
    // process, so the raw name has to survive both steps.
    App().QueueHandOver(*DropBlock::FromBytes(DropBlock::ForHandOver(bytes)->Bytes()));
    QTRY_COMPARE(Windows().size(), 1);
    QCOMPARE(Windows().first()->windowTitle(), dir_.path() + QStringLiteral("/caf\uFFFD.zip"));
    auto* view = qobject_cast<ZZipWindow*>(Windows().first()->widget());
    QVERIFY(view);
    QCOMPARE(view->findChild<ZReadSort*>()->Count(), 1); // read from the file the bytes name
    QVERIFY(boxes_.empty());
}

void ClientTest::commandLineArchiveThatCannotBeRead() {
    Client().SetViewHooks(ArchiveView::Hooks()); // the real archive view and its reading
    const QString name = dir_.filePath("Not There.zip");
    // A missing file is read here and the reading fails, whereas the Open command would have left
    // an empty window under that name.
    App().Client->OpenArchive(name);
    QTRY_COMPARE(Windows().size(), 0); // the failed reading closes the window again
    QVERIFY(!boxes_.empty());          // after telling why
}

void ClientTest::commandLineArchiveIsListed() {
    Client().SetViewHooks(ArchiveView::Hooks());
    QFile a(dir_.filePath("One.txt")), b(dir_.filePath("Two.txt"));
    QVERIFY(a.open(QIODevice::WriteOnly) && b.open(QIODevice::WriteOnly));
    a.write(QByteArray(600, 'a'));
    b.write(QByteArray(500, 'b'));
    a.close();
    b.close();
    QProcess zip;
    zip.setWorkingDirectory(dir_.path());
    zip.start("zip", {"-q", "Mixed.Case.zip", "One.txt", "Two.txt"});
    QVERIFY2(zip.waitForFinished(10000) && zip.exitCode() == 0,
             "zip (installed by scripts) failed");
    QVERIFY(QFile::copy(dir_.filePath("Mixed.Case.zip"), dir_.filePath("Other.zip")));
    // Command line names are taken by StartFrame alone, so the frame from init has to make way for
    // another.
    App().EndFrame();
    // Relative to the current directory; every one opens, in order.
    App().StartFrame({QStringLiteral("Mixed.Case.zip"), QStringLiteral("Other.zip")});
    QCOMPARE(Windows().size(), 2);
    // A name from the command line stays in the title as it was given, relative and in its own
    // case. Names chosen in the dialog become absolute.
    QCOMPARE(Windows().at(0)->windowTitle(), QStringLiteral("Mixed.Case.zip"));
    QCOMPARE(Windows().at(1)->windowTitle(), QStringLiteral("Other.zip"));
    for (QMdiSubWindow* w : Windows()) {
        auto* view = qobject_cast<ZZipWindow*>(w->widget());
        QVERIFY(view);
        auto* list = view->findChild<ZReadSort*>();
        QVERIFY(list);
        QCOMPARE(list->Count(), 2);
    }
    QVERIFY(boxes_.empty());
}

void ClientTest::archiveViewWorksWithTheFramesGadgetsAndSettings() {
    Client().SetViewHooks(ArchiveView::Hooks());
    MakeZip(dir_.path(), "listed.zip");
    // Set before the open, because the view takes them over when it is made. Code 9 stands for the
    // path here: SortOn 9 sorts by it, and Path 0 hides column 9.
    App().Settings.GetViewSettings().SortOn = 9;
    App().Settings.GetViewSettings().Path = 0;
    App().Client->OpenArchive(QStringLiteral("listed.zip"));
    QCOMPARE(Windows().size(), 1);
    auto* view = qobject_cast<ZZipWindow*>(Windows().first()->widget());
    QVERIFY(view);
    QCOMPARE(view->ListControl->SortCode(), sortcode::Code::Path);
    QCOMPARE(view->GetColumnVisible(9), 0);
    // Checked without waiting, since the reading is finished when OpenArchive returns. The 5 bytes
    // are those of the one entry MakeZip stores.
    QCOMPARE(App().TotalGadget->text(), QStringLiteral("Total 1 file(s) (5 bytes)"));
    view->ListControl->SelectAll();
    QCOMPARE(App().SelectedGadget->text(), QStringLiteral("Selected 1 file(s) (5 bytes)"));
    // The close query puts the window's sort code back into the program's settings.
    view->ListControl->SortList(sortcode::Code::Date);
    Windows().first()->close();
    QTRY_COMPARE(Windows().size(), 0);
    // 3 is the code of Date. Had the close written nothing, the 9 set at the start would still be
    // here.
    QCOMPARE(App().Settings.GetViewSettings().SortOn, 3);
    QVERIFY(boxes_.empty());
}

// Opening does not look for a window that already shows the archive. The same name gives a second
// window with a view of its own.
void ClientTest::sameArchiveTwice() {
    App().Client->OpenArchive(QStringLiteral("twice.zip"));
    App().Client->OpenArchive(QStringLiteral("twice.zip"));
    QCOMPARE(Windows().size(), 2);
    QCOMPARE(Windows().at(0)->windowTitle(), Windows().at(1)->windowTitle());
    QVERIFY(Windows().at(0)->widget() != Windows().at(1)->widget());
}

// An open window decides by its own state, and the recorded value counts only when there is none.
// With a normal window open and 1 recorded, the next one opens normal; with no window and 1
// recorded, it opens maximized.
void ClientTest::maximizeRule_data() {
    QTest::addColumn<int>("active"); // -1 none, 0 normal, 1 maximized
    QTest::addColumn<int>("childMaximized");
    QTest::addColumn<bool>("expected");
    QTest::newRow("none, recorded 0") << -1 << 0 << false;
    QTest::newRow("none, recorded 1") << -1 << 1 << true;
    QTest::newRow("active normal wins over recorded 1") << 0 << 1 << false;
    QTest::newRow("active maximized wins over recorded 0") << 1 << 0 << true;
}

void ClientTest::maximizeRule() {
    QFETCH(int, active);
    QFETCH(int, childMaximized);
    QFETCH(bool, expected);
    if (active >= 0) {
        App().Client->OpenArchive(QStringLiteral("first.zip"));
        if (active == 1)
            Windows().first()->showMaximized();
        else
            Windows().first()->showNormal();
    }
    // Written after the first window has been set up, so this is the value in force when next.zip
    // opens.
    App().Settings.GetWindowState().ChildMaximized = childMaximized;
    App().Client->OpenArchive(QStringLiteral("next.zip"));
    QMdiSubWindow* next = Windows().last();
    QCOMPARE(next->windowTitle(), QStringLiteral("next.zip"));
    QCOMPARE(next->isMaximized(), expected);
    QCOMPARE(Client().currentSubWindow(), next);
}

void ClientTest::maximizedTitleNamesOnlyTheActiveWindow() {
    Client().SetViewHooks(ArchiveView::Hooks()); // the real archive view and its reading
    const QStringList names = {"a.zip", "b.zip", "c.zip"};
    for (const QString& name : names)
        MakeZip(dir_.path(), name);
    App().Settings.GetWindowState().ChildMaximized = 1;
    // Read while no archive window is open, so it is the bare title without the part in brackets.
    const QString frame = App().MainWindow()->windowTitle();
    const auto titled = [&frame](const QString& active) {
        // Giving both texts to one arg() call fills them in a single pass, so a percent sign
        // inside a title is not taken for another place to fill.
        return QStringLiteral("%1 - [%2]").arg(frame, active);
    };
    for (const QString& name : names) {
        App().Client->OpenArchive(name);
        // The first window is maximized by the recorded 1, the two after it because the active
        // window already is.
        QVERIFY(Client().currentSubWindow()->isMaximized());
        QTRY_COMPARE(App().MainWindow()->windowTitle(), titled(name));
    }
    QCOMPARE(Windows().size(), 3);
    // Which window becomes active next is left to Qt. The test therefore asks for it and expects
    // that window's title, not a fixed name.
    Client().currentSubWindow()->close();
    QTRY_COMPARE(Windows().size(), 2);
    QMdiSubWindow* active = Client().currentSubWindow();
    QVERIFY(active && active->windowTitle() != names.last());
    QTRY_COMPARE(App().MainWindow()->windowTitle(), titled(active->windowTitle()));
    QVERIFY(boxes_.empty());
}

void ClientTest::closeRecordsChildMaximized() {
    App().Client->OpenArchive(QStringLiteral("a.zip"));
    Windows().first()->showMaximized();
    // Close notes whether the window was maximized before it goes, so the setting turns from 0 to
    // 1 here.
    QVERIFY(App().Router()->Dispatch(24339));
    QTRY_COMPARE(Windows().size(), 0);
    QCOMPARE(App().Settings.GetWindowState().ChildMaximized, 1);
    // With all closed, the next follows the recorded state.
    App().Client->OpenArchive(QStringLiteral("b.zip"));
    QVERIFY(Windows().first()->isMaximized());
    Windows().first()->showNormal();
    // The close query records the state as well. The active window is normal by now, so the 1
    // becomes 0.
    QVERIFY(App().CanClose());
    QCOMPARE(App().Settings.GetWindowState().ChildMaximized, 0);
    App().Settings.Save();
    QFile ini(App().Settings.FileName());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(ini.readAll().contains(" 0 0 0\n")); // Maximized, AlwaysOnTop, ChildMaximized
}

void ClientTest::closeAllAsksEveryWindow() {
    App().Client->OpenArchive(QStringLiteral("keep.zip"));
    App().Client->OpenArchive(QStringLiteral("go.zip"));
    // keep.zip refuses, and it is the older window. Its refusal must not end the round, so go.zip
    // still closes.
    ViewOf(Windows().first())->MayClose = false;
    QVERIFY(App().Router()->Dispatch(24365));
    QTRY_COMPARE(Windows().size(), 1);
    QCOMPARE(Windows().first()->windowTitle(), QStringLiteral("keep.zip"));
    QVERIFY(!App().CanClose()); // the frame may not close while a window refuses
    ViewOf(Windows().first())->MayClose = true;
    QVERIFY(App().Router()->Dispatch(24365));
    QTRY_COMPARE(Windows().size(), 0);
}

void ClientTest::windowMenuListsAndActivates() {
    App().Client->OpenArchive(QStringLiteral("one.zip"));
    App().Client->OpenArchive(QStringLiteral("two.zip"));
    QMenu* menu = App().MainWindow()->Menus().Popup(200, "&Window");
    QVERIFY(menu);
    // The window entries are built when the menu is about to show, so the signal stands in for
    // opening it.
    Q_EMIT menu->aboutToShow();
    QStringList entries;
    QAction* first = nullptr;
    for (QAction* a : menu->actions()) {
        // Window entries carry numbers from 32001 to 32009, which sets them apart from the menu's
        // fixed commands, such as 24361 for Cascade.
        if (a->data().toInt() > 32000 && a->data().toInt() < 32010) {
            entries << a->text();
            first = first ? first : a;
        }
    }
    QCOMPARE(entries, QStringList({"&1 one.zip", "&2 two.zip"}));
    // two.zip is active, being the last one opened, so the trigger has to change the active window
    // to pass the next check.
    first->trigger();
    QCOMPARE(Client().currentSubWindow()->windowTitle(), QStringLiteral("one.zip"));
    Q_EMIT menu->aboutToShow(); // rebuilt, not doubled
    int count = 0;
    for (QAction* a : menu->actions())
        count += a->data().toInt() > 32000 && a->data().toInt() < 32010;
    QCOMPARE(count, 2);
}

void ClientTest::tileVerticalPlacesSideBySide() {
    App().Client->OpenArchive(QStringLiteral("left.zip"));
    App().Client->OpenArchive(QStringLiteral("right.zip"));
    QVERIFY(App().Router()->Dispatch(24362));
    const QRect a = Windows().at(0)->geometry(), b = Windows().at(1)->geometry();
    QCOMPARE(a.top(), b.top());
    // right() is the last column inside a rectangle. Windows that just touch pass: one from 0 with
    // width 100 has right 99, and its neighbour starts at 100.
    QVERIFY(a.right() < b.left());
    // Tile Horizontal stacks the windows, so now the left edges agree and the first lies above the
    // second.
    QVERIFY(App().Router()->Dispatch(24363));
    const QRect c = Windows().at(0)->geometry(), d = Windows().at(1)->geometry();
    QCOMPARE(c.left(), d.left());
    QVERIFY(c.bottom() < d.top());
}

void ClientTest::zipPreferencesOpensHelp() {
    App().Client->OpenArchive(QStringLiteral("a.zip"));
    QVERIFY(App().Router()->Dispatch(24052));
    QVERIFY(HelpWindow::Current());
    QVERIFY(HelpWindow::Current()->source().toString().endsWith("qboxlite/index.html"));
    // The help window is reached through a global pointer. It is deleted here so that the next
    // test starts without one.
    delete HelpWindow::Current();
}

void ClientTest::outOfMemoryAbandonsTheOpen() {
    // The hook that makes the view throws, so no view ever exists and the two other hooks can stay
    // empty. OpenArchive has to catch the exception itself, or it would end the test.
    Client().SetViewHooks(
        {[](QWidget*, const QString&, const ViewContext&) -> QWidget* { throw std::bad_alloc(); },
         {},
         {}});
    App().Client->OpenArchive(QStringLiteral("big.zip"));
    QCOMPARE(Windows().size(), 0);
    QCOMPARE(boxes_.size(), size_t(1));
    QCOMPARE(boxes_[0].text, QStringLiteral("Out of  memory"));
    QCOMPARE(boxes_[0].caption, QStringLiteral("Quillbox Lite"));
    // The style holds buttons and icon together, and the mask leaves just the icon bits to
    // compare.
    QCOMPARE(boxes_[0].style & mb::ICONMASK, mb::ICONSTOP);
    QCOMPARE(boxes_[0].owner, static_cast<QWidget*>(App().Client));
}

void ClientTest::dropsOpenOrAddFiles() {
    // Offscreen has no drag and drop: the drop events are sent directly.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dir_.filePath("1.zip")),
                  QUrl::fromLocalFile(dir_.filePath("2.zip")),
                  QUrl::fromLocalFile(dir_.filePath("3.zip"))});
    // Qt delivers a drop only where the drag entered first.
    const auto dropAt = [&](const QPoint& at) {
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(Client().viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(Client().viewport(), &drop);
        QVERIFY(drop.isAccepted());
    };
    dropAt(QPoint(2, 2));
    // The drop only takes the names. The windows are opened afterwards from the event loop, hence
    // the polling.
    QTRY_COMPARE(Windows().size(), 3);
    QStringList titles;
    for (QMdiSubWindow* w : Windows())
        titles << QFileInfo(w->windowTitle()).fileName();
    QCOMPARE(titles, QStringList({"1.zip", "2.zip", "3.zip"}));
    QCOMPARE(Client().currentSubWindow(), Windows().last()); // the last one opened is active
    // On an archive window: Add Files there, once, and nothing opens.
    QMdiSubWindow* target = Windows().first();
    // In normal state with this rectangle the window covers 10 to 209 across and 10 to 159 down,
    // so the drop at 50, 50 hits it. It is raised because the two newer windows may lie over that
    // point.
    target->showNormal();
    target->setGeometry(10, 10, 200, 150);
    target->raise();
    dropAt(QPoint(50, 50));
    QTRY_COMPARE(ViewOf(target)->Commands, std::vector<int>{24041});
    QCOMPARE(Windows().size(), 3);
    QCOMPARE(Client().currentSubWindow(), target);
}

// The environment has to be set before ZApp is built. The process id keeps DISPLAY different
// between runs going on at once, and the second program started by the hand-over test inherits the
// same value.
int main(int argc, char** argv) {
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("DISPLAY", QByteArray("qbx-client-") + QByteArray::number(::getpid()));
    ZApp app(argc, argv);
    // Each cleanup ends the frame, often the last window there is. Qt would otherwise ask the
    // application to quit between tests.
    app.setQuitOnLastWindowClosed(false);
    ClientTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ZMDIClient.moc"
