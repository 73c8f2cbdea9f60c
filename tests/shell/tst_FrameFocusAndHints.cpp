// SPDX-License-Identifier: MIT
// The frame after a dialog or menu closes: the keyboard back in the archive list with its status
// figures, the hint field cleared, and no hint ever changing the frame's size.
#include "ShellTestSupport.h"

#include "platform/CommandRouter.h"
#include "resources/StringTable.h"
#include "shell/FrameMenus.h"
#include "shell/ZApp.h"
#include "shell/ZMDIClient.h"
#include "shell/ZZipMDIMainWin.h"
#include "view/ZReadSort.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace {

QString Selected() {
    return Frame().Gadget(1000)->text();
}
QString Total() {
    return Frame().Gadget(1010)->text();
}

// The list of the active archive window, or null.
ZReadSort* ActiveList() {
    QMdiSubWindow* child = Frame().Client()->currentSubWindow();
    return child ? child->findChild<ZReadSort*>() : nullptr;
}

// Makes an archive of two small entries in dir with the zip tool; returns its path.
QString MakeZip(const QString& dir) {
    for (const char* name : {"one.txt", "two.txt"}) {
        QFile entry(QDir(dir).filePath(name));
        if (!entry.open(QIODevice::WriteOnly))
            return QString();
        entry.write(name);
    }
    QProcess zip;
    zip.setWorkingDirectory(dir);
    zip.start("zip", {"-q", "pair.zip", "one.txt", "two.txt"});
    if (!zip.waitForFinished(10000) || zip.exitCode() != 0)
        return QString();
    return QDir(dir).filePath("pair.zip");
}

// Opens menu from the menu bar with a click, as a user does.
void OpenFromBar(QMenu* menu) {
    QMenuBar* bar = Frame().menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    QVERIFY(QTest::qWaitForWindowExposed(menu));
}

QMenu* BarMenu(const QString& title) {
    for (QAction* a : Frame().menuBar()->actions())
        if (a->text() == title)
            return a->menu();
    return nullptr;
}

// The text of every hint the frame can show: the string of each command and popup.
QStringList AllHints() {
    QStringList hints;
    for (int id : App().Router()->Commands())
        hints << FrameMenus::Hint(id);
    for (QMenu* menu : Frame().findChildren<QMenu*>())
        hints << menu->menuAction()->statusTip();
    return hints;
}

} // namespace

class FrameFocusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void dialogGivesTheKeyboardBackToTheList_data();
    void dialogGivesTheKeyboardBackToTheList();
    void escapeFromAMenuGivesTheKeyboardBackToTheList_data();
    void escapeFromAMenuGivesTheKeyboardBackToTheList();
    void closedDialogClearsItsHint_data();
    void closedDialogClearsItsHint();
    void hintNeverWidensTheFrame();

private:
    // Opens the archive, makes the frame active and puts the keyboard in its list.
    void OpenAndFocus();

    QTemporaryDir dir_;
};

void FrameFocusTest::init() {
    App().Settings.GetWindowState() = WindowState{};
    App().Settings.GetViewSettings() = ViewSettings{};
    App().StartFrame({});
    QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
    // The pointer starts over the empty MDI area, away from every button and menu.
    QTest::mouseMove(Frame().Client()->viewport(), QPoint(150, 150));
}

void FrameFocusTest::cleanup() {
    App().EndFrame();
}

void FrameFocusTest::OpenAndFocus() {
    const QString archive = MakeZip(dir_.path());
    QVERIFY2(!archive.isEmpty(), "zip (installed by scripts) failed");
    App().Client->OpenArchive(archive);
    ZReadSort* list = ActiveList();
    QVERIFY(list);
    QCOMPARE(list->Count(), 2);
    Frame().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Frame()));
    list->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), list);
    QTRY_COMPARE(Total(), QStringLiteral("Total 2 file(s) (14 bytes)"));
}

void FrameFocusTest::dialogGivesTheKeyboardBackToTheList_data() {
    QTest::addColumn<int>("command");
    QTest::newRow("About") << 2009;
    QTest::newRow("New") << 24331;
    QTest::newRow("File Details") << 24021;
}

void FrameFocusTest::dialogGivesTheKeyboardBackToTheList() {
    QFETCH(int, command);
    OpenAndFocus();
    ZReadSort* list = ActiveList();
    ModalDriver driver([](QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
    QVERIFY(App().Router()->Dispatch(command));
    QVERIFY(driver.Seen);
    QTRY_COMPARE(QApplication::focusWidget(), list);
    QCOMPARE(QApplication::activeWindow(), &Frame());
    QTRY_COMPARE(Selected(), QStringLiteral("Selected 0 file(s) (0 bytes)"));
    QCOMPARE(Total(), QStringLiteral("Total 2 file(s) (14 bytes)"));
}

void FrameFocusTest::escapeFromAMenuGivesTheKeyboardBackToTheList_data() {
    QTest::addColumn<QString>("menu");
    QTest::newRow("View from the menu bar") << "&View";
    QTest::newRow("Sort by under View") << "&Sort by";
    QTest::newRow("system menu") << "system";
}

void FrameFocusTest::escapeFromAMenuGivesTheKeyboardBackToTheList() {
    QFETCH(QString, menu);
    OpenAndFocus();
    ZReadSort* list = ActiveList();
    if (menu == "system") {
        Frame().ShowSystemMenu(Frame().mapToGlobal(QPoint(20, 20)));
        QMenu* system = Frame().Menus().SystemMenu();
        QVERIFY(QTest::qWaitForWindowExposed(system));
        QTest::keyClick(system, Qt::Key_Escape);
    } else {
        QMenu* view = BarMenu("&View");
        OpenFromBar(view);
        if (menu == "&Sort by") {
            QMenu* sort = view->actions().at(2)->menu();
            QTest::keyClick(view, Qt::Key_S); // the popup's mnemonic opens it
            QVERIFY(QTest::qWaitForWindowExposed(sort));
            QTest::keyClick(sort, Qt::Key_Escape); // back to View
            QTRY_VERIFY(!sort->isVisible());
            QVERIFY(view->isVisible());
        }
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_VERIFY(!view->isVisible());
    }
    QTRY_COMPARE(QApplication::focusWidget(), list);
    QTRY_COMPARE(Hint(), QString());
    // Keypad plus now reaches the list: both rows are selected.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus, Qt::KeypadModifier);
    QCOMPARE(list->SelectedIndices().size(), size_t(2));
    QCOMPARE(Selected(), QStringLiteral("Selected 2 file(s) (14 bytes)"));
}

void FrameFocusTest::closedDialogClearsItsHint_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("byKey");
    QTest::newRow("New by Ctrl+N") << 24331 << true;
    QTest::newRow("Open from the router") << 24332 << false;
    QTest::newRow("About from the router") << 2009 << false;
}

void FrameFocusTest::closedDialogClearsItsHint() {
    QFETCH(int, command);
    QFETCH(bool, byKey);
    // The pointer rests on the greyed Add Files button: its hint shows.
    App().Router()->Update();
    QWidget* add = Frame().ToolBar()->widgetForAction(App().Router()->Action(24041));
    QVERIFY(add);
    QTest::mouseMove(add);
    QTRY_COMPARE(Hint(), QStringLiteral("Adds file(s) to archive"));
    // The user works the dialog with the keyboard: the pointer stays on the button.
    ModalDriver driver([](QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
    if (byKey) {
        Frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Frame()));
        QTest::keyClick(&Frame(), Qt::Key_N, Qt::ControlModifier);
    } else {
        QVERIFY(App().Router()->Dispatch(command));
    }
    QVERIFY(driver.Seen);
    QTRY_COMPARE(Hint(), QString());
    QTest::qWait(50); // nor does the window system's re-entering of the button bring it back
    QCOMPARE(Hint(), QString());
    // Once the pointer moves, hovering shows hints again.
    QWidget* open = Frame().ToolBar()->widgetForAction(App().Router()->Action(24332));
    QTest::mouseMove(open);
    QTRY_COMPARE(Hint(), QStringLiteral("Opens an existing archive"));
}

void FrameFocusTest::hintNeverWidensTheFrame() {
    OpenAndFocus();
    // As narrow as the frame goes with an empty hint field, so that a long hint cannot fit.
    const int narrow = Frame().minimumSizeHint().width();
    Frame().resize(narrow, Frame().height());
    QTRY_COMPARE(Frame().width(), narrow);
    const QSize minimum = Frame().minimumSizeHint();
    // The View popup's hint, shown by opening the menu and pressing Escape.
    QMenu* view = BarMenu("&View");
    OpenFromBar(view);
    QTRY_COMPARE(Hint(), view->menuAction()->statusTip());
    QTest::keyClick(view, Qt::Key_Escape);
    QTRY_VERIFY(!view->isVisible());
    QCoreApplication::processEvents();
    QCOMPARE(Frame().width(), narrow);
    // Every other hint, each left in the field.
    const QFontMetrics metrics(Frame().Gadget(0)->font());
    int widest = 0;
    for (const QString& hint : AllHints()) {
        Frame().ShowHint(hint);
        QCoreApplication::processEvents();
        QCOMPARE(Frame().width(), narrow);
        QCOMPARE(Frame().minimumSizeHint(), minimum);
        widest = qMax(widest, metrics.horizontalAdvance(hint));
    }
    // The test means something only if the widest hint overflows the field.
    QVERIFY(widest > Frame().Gadget(0)->width());
    App().Settings.GetWindowState().W = 0;
    Frame().CaptureState(App().Settings);
    QCOMPARE(App().Settings.GetWindowState().W, narrow);
}

QBX_ZAPP_TEST_MAIN(FrameFocusTest)
#include "tst_FrameFocusAndHints.moc"
