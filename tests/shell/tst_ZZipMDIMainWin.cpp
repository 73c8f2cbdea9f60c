// SPDX-License-Identifier: MIT
// The main frame: menu bars and their items, hints, enabling, bars, Always on Top, F1, the
// keypad filter, accelerators and the close-time capture.
#include "ShellTestSupport.h"

#include "platform/CommandRouter.h"
#include "platform/HelpWindow.h"
#include "shell/FrameMenus.h"
#include "shell/ZApp.h"
#include "shell/ZMDIClient.h"
#include "shell/ZZipMDIMainWin.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

namespace {

// "text|command" per item, "-" for a separator, ">text" for a popup.
QStringList Describe(QMenu* menu) {
    QStringList out;
    // An action with a submenu is caught before the last branch, which would print it like a
    // command. A plain item keeps its ampersand and its shortcut text, so New gives "&New...", a
    // tab, then "Ctrl+N|24331".
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            out << QStringLiteral("-");
        else if (a->menu())
            out << QStringLiteral(">") + a->text();
        else
            out << QStringLiteral("%1|%2").arg(a->text()).arg(a->data().toInt());
    }
    return out;
}

// The title must match exactly, ampersand included. The bar changes as archive windows come and
// go, so the menu is looked up after the window is open, and null means that the present bar does
// not have it.
QMenu* BarMenu(const QString& title) {
    for (QAction* a : Frame().menuBar()->actions())
        if (a->text() == title)
            return a->menu();
    return nullptr;
}

QStringList BarTitles() {
    QStringList titles;
    for (QAction* a : Frame().menuBar()->actions())
        titles << a->text();
    return titles;
}

// The fake views read nothing, so the file need not exist.
void OpenWindow(const QString& name) {
    App().Client->OpenArchive(name);
}

// Opens menu from the menu bar with a click and moves the pointer onto action.
void HoverItem(QMenu* menu, QAction* action) {
    // A menu that is already open is left alone, since a second click on its title would close it.
    // Tests can thus hover several items of one menu in turn.
    if (!menu->isVisible()) {
        QMenuBar* bar = Frame().menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(menu->menuAction()).center());
        QVERIFY(QTest::qWaitForWindowExposed(menu));
    }
    QTest::qWait(50);
    // The first move lands one pixel beside the centre. The second is then a real change of place
    // even if the pointer was on the centre before, so the item gets its hover event.
    QTest::mouseMove(menu, menu->actionGeometry(action).center() + QPoint(1, 0));
    QTest::mouseMove(menu, menu->actionGeometry(action).center());
    // Lets the hint settle, because some callers compare it at once without polling.
    QTest::qWait(50);
}

} // namespace

// Commands are written as plain numbers here. The tables in menuItemsMatchTheTables_data double as
// the key to most of them: 24331 is New, 24041 Add Files, 32041 the toolbar switch. 30000 is
// Always on Top and belongs to the system menu.
class FrameTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void menuBarFollowsArchiveWindows();
    void menuItemsMatchTheTables_data();
    void menuItemsMatchTheTables();
    void itemAndPopupHints_data();
    void itemAndPopupHints();
    void separatorAndWindowEntriesShowNoHint();
    void menuBarPopupHint();
    void toolbarButtonHintOnHover();
    void toolbarHintClearedWhenThePointerJumpsAway_data();
    void toolbarHintClearedWhenThePointerJumpsAway();
    void commandsDisabledWithoutArchiveWindow();
    void barTogglesFollowVisibility();
    void alwaysOnTopTwice();
    void f1OpensHelpAndIsConsumed();
    void keypadPlusAndMinusRunSelectionCommands();
    void ctrlAWinsOverTheViewsKeys();
    void viewCommandsStayEnabledWhileTheMenuBarHasTheKeyboard();
    void closeQueryCaptures_data();
    void closeQueryCaptures();
    void unknownPositionKeepsTheStoredOne();
    void startsMaximizedAndTopmostFromSettings();
    void saveSettingsThenExit();
    void gadgetsStayVisibleWithHints();
    void systemMenuFromContextMenus_data();
    void systemMenuFromContextMenus();
    void contextMenuOverAnArchiveWindowIsLeftToIt();
    void filesDroppedOnTheFrameOrTheAreaOpenLater_data();
    void filesDroppedOnTheFrameOrTheAreaOpenLater();

private:
    // Only supplies absolute names, as no archive is written in these tests.
    QTemporaryDir dir_;
};

void FrameTest::init() {
    // The settings are reset ahead of StartFrame, which applies them. The fake views follow it,
    // because their hooks are put on the client of the frame just started.
    App().Settings.GetWindowState() = WindowState{};
    App().Settings.GetViewSettings() = ViewSettings{};
    App().StartFrame({});
    UseFakeViews(*App().Client);
    QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
}

void FrameTest::cleanup() {
    // The help window is a child of the frame, so it is looked up and deleted while the frame
    // still lives.
    if (HelpWindow::Current())
        delete HelpWindow::Current();
    App().EndFrame();
}

// One archive window is enough to bring in the full bar of six menus, and it stays until the last
// window has gone. The end is polled, as closed subwindows are deleted later by the event loop.
void FrameTest::menuBarFollowsArchiveWindows() {
    QCOMPARE(BarTitles(), QStringList({"&File", "&Help"}));
    OpenWindow(dir_.filePath("a.zip"));
    QCOMPARE(BarTitles(),
             QStringList({"&File", "&View", "&Archive", "&Options", "&Window", "&Help"}));
    OpenWindow(dir_.filePath("b.zip"));
    App().Client->closeAllSubWindows();
    QTRY_COMPARE(BarTitles(), QStringList({"&File", "&Help"}));
}

void FrameTest::menuItemsMatchTheTables_data() {
    // archive says whether a window is opened first and so picks the bar. The title &File occurs
    // in both: 4 items without an archive, 9 with one, separators counted.
    QTest::addColumn<bool>("archive");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("items");
    // The Help menu is the same in both bars, so both rows share one list.
    const QStringList help = {"&Contents|2001", "&Using Help|2002", "-", "&About...|2009"};
    QTest::newRow("menu 100 File") << false << "&File"
                                   << QStringList{"&New...\tCtrl+N|24331", "&Open...\tCtrl+O|24332",
                                                  "-", "E&xit\tAlt+F4|24310"};
    QTest::newRow("menu 100 Help") << false << "&Help" << help;
    QTest::newRow("menu 200 File") << true << "&File"
                                   << QStringList{"&New...\tCtrl+N|24331",
                                                  "&Open...\tCtrl+O|24332",
                                                  "&Close|24339",
                                                  "-",
                                                  "&Select All\t+|24011",
                                                  "&Deselect All\t-|24013",
                                                  "&Invert Selection|24012",
                                                  "-",
                                                  "E&xit\tAlt+F4|24310"};
    QTest::newRow("View")
        << true << "&View"
        << QStringList{"&File Details...|24021", "-", ">&Sort by",      "-",
                       "&Refresh\tF5|24333",     "-", "&Toolbar|32041", "S&tatus bar|32040"};
    QTest::newRow("Archive") << true << "&Archive"
                             << QStringList{"&Add Files...\tCtrl+A|24041",
                                            "&Extract Files...\tCtrl+E|24042",
                                            "-",
                                            "&Delete Files\tDel|24328",
                                            "-",
                                            "Archive &Info.\tAlt+Enter|24044",
                                            "&Test Archive|25000"};
    QTest::newRow("Options") << true << "&Options"
                             << QStringList{"&Directories...|24051", "&Zip Preferences...|24052",
                                            "&UnZip Preferences...|24053", "&Save Settings|24054"};
    // A window is open in this row, yet it is not among the items. The window list is added when
    // the menu is about to show, and this test does not show it.
    QTest::newRow("Window") << true << "&Window"
                            << QStringList{"&Cascade|24361", "&Tile Vertical|24362",
                                           "Tile &Horizontal|24363", "Arrange &Icons|24364",
                                           "C&lose All|24365"};
    QTest::newRow("menu 200 Help") << true << "&Help" << help;
}

void FrameTest::menuItemsMatchTheTables() {
    QFETCH(bool, archive);
    QFETCH(QString, title);
    QFETCH(QStringList, items);
    if (archive)
        OpenWindow(dir_.filePath("a.zip"));
    QMenu* menu = BarMenu(title);
    QVERIFY(menu);
    QCOMPARE(Describe(menu), items);
    if (title == "&View") {
        // Position 2 is the Sort by popup, after File Details and a separator.
        QMenu* sort = menu->actions().at(2)->menu();
        QCOMPARE(Describe(sort),
                 QStringList({"&Name|24023", "&Type|24024", "&Path|24025", "&Date|24026",
                              "&Original Size|24027", "&Compressed Size|24028", "&Ratio|24029",
                              "&Method|24030", "&Attributes|24031", "&Zip Index|24032"}));
    }
}

// index counts separators too. Select All is 4 because New, Open, Close and a separator stand
// before it.
void FrameTest::itemAndPopupHints_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("hint");
    QTest::newRow("New") << "&File" << 0 << "Creates a new archive";
    QTest::newRow("Select All") << "&File" << 4 << "Selects all file(s) in the archive";
    QTest::newRow("File Details") << "&View" << 0 << "Select  fields to be displayed";
    QTest::newRow("Sort by popup") << "&View" << 2 << "Sort options";
    QTest::newRow("Toolbar") << "&View" << 6 << "Turn toolbar on/off";
    QTest::newRow("Archive Info") << "&Archive" << 5 << "Displays archive information";
    QTest::newRow("Test Archive") << "&Archive" << 6 << "Tests every entry of the archive";
    QTest::newRow("Using Help") << "&Help" << 1 << "Help on using online Help";
}

void FrameTest::itemAndPopupHints() {
    QFETCH(QString, menu);
    QFETCH(int, index);
    QFETCH(QString, hint);
    // View and Archive exist only while an archive window is open, and position 4 of File is
    // Select All only in that bar.
    OpenWindow(dir_.filePath("a.zip"));
    QMenu* m = BarMenu(menu);
    QVERIFY(m);
    HoverItem(m, m->actions().at(index));
    QTRY_COMPARE(Hint(), hint);
    m->hide();
    QTRY_COMPARE(Hint(), QString()); // cleared when the menu closes
}

void FrameTest::separatorAndWindowEntriesShowNoHint() {
    OpenWindow(dir_.filePath("a.zip"));
    QMenu* file = BarMenu("&File");
    // A hint is put up first, so the separator has to clear it. Starting from an empty hint, the
    // check after it would prove nothing.
    HoverItem(file, file->actions().at(0));
    QCOMPARE(Hint(), QStringLiteral("Creates a new archive"));
    HoverItem(file, file->actions().at(3)); // separator
    QCOMPARE(Hint(), QString());
    file->hide();

    QMenu* window = BarMenu("&Window");
    HoverItem(window, window->actions().at(0));
    QCOMPARE(Hint(), QStringLiteral("Cascades open windows"));
    // Taken only after the first hover has opened the menu, because opening it adds the window
    // entries at the end. Before that the last action would be Close All.
    QAction* entry = window->actions().last(); // the list of windows
    QVERIFY(entry->text().endsWith("a.zip"));
    HoverItem(window, entry);
    QCOMPARE(Hint(), QString());
    window->hide();
}

void FrameTest::menuBarPopupHint() {
    QMenuBar* bar = Frame().menuBar();
    QAction* file = bar->actions().at(0);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file).center());
    QTRY_COMPARE(Hint(), QStringLiteral("Create, open, close, select files or quit Quillbox"));
    // The first hint is cleared before the next click, so the text for Help cannot be a leftover
    // from File.
    file->menu()->hide();
    QTRY_COMPARE(Hint(), QString());
    // With no archive window the bar holds File and Help alone, which makes Help number 1.
    QAction* help = bar->actions().at(1);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(help).center());
    QTRY_COMPARE(Hint(), QStringLiteral("Access online help"));
    help->menu()->hide();
    QTRY_COMPARE(Hint(), QString());
}

void FrameTest::toolbarButtonHintOnHover() {
    QWidget* open = Frame().ToolBar()->widgetForAction(Action(24332));
    QVERIFY(open);
    // Without a point QTest moves to the middle of the widget. The move further down goes into the
    // MDI area, inside the frame but off the toolbar.
    QTest::mouseMove(open);
    QTRY_COMPARE(Hint(), QStringLiteral("Opens an existing archive"));
    QTest::mouseMove(Frame().Client()->viewport(), QPoint(200, 200));
    QTRY_COMPARE(Hint(), QString());
}

// hint is what must show after the jump. A greyed button still tells its hint, while places that
// have none must clear the one from Open.
void FrameTest::toolbarHintClearedWhenThePointerJumpsAway_data() {
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("hint");
    QTest::newRow("onto another button") << "New"
                                         << "Creates a new archive";
    QTest::newRow("onto a greyed button") << "Add"
                                          << "Adds file(s) to archive";
    QTest::newRow("onto the gap after Open") << "gap"
                                             << "";
    QTest::newRow("onto the status bar") << "status bar"
                                         << "";
    QTest::newRow("out of the window") << "out"
                                       << "";
}

void FrameTest::toolbarHintClearedWhenThePointerJumpsAway() {
    QFETCH(QString, to);
    QFETCH(QString, hint);
    QToolBar* bar = Frame().ToolBar();
    // Brings the enabled states up to date. Add has to be greyed with no archive window, and a
    // check below requires it.
    App().Router()->Update();
    QWidget* open = bar->widgetForAction(Action(24332));
    QTest::mouseMove(open);
    QTRY_COMPARE(Hint(), QStringLiteral("Opens an existing archive"));
    // One move from the button's middle straight to the target, as a pointer jump gives.
    if (to == "out") {
        // What the window system sends when the pointer lands outside the frame.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(Frame().windowHandle(), &leave);
    } else if (to == "gap") {
        const QRect r = open->geometry();
        // right() is the last column inside the button, so 4 pixels further lies past its edge, in
        // the gap before the next one.
        QTest::mouseMove(bar, QPoint(r.right() + 4, r.center().y()));
    } else if (to == "status bar") {
        QTest::mouseMove(Frame().StatusBar(), QPoint(5, 5));
    } else {
        // Only the rows New and Add get here, so whatever is not New is Add Files.
        QWidget* target = bar->widgetForAction(Action(to == "New" ? 24331 : 24041));
        QCOMPARE(target->isEnabled(), to == "New");
        QTest::mouseMove(target);
    }
    QTRY_COMPARE(Hint(), hint);
}

void FrameTest::commandsDisabledWithoutArchiveWindow() {
    QToolBar* bar = Frame().ToolBar();
    // Update works the enabled states out again. It is called after each change, before a state is
    // read from a button.
    App().Router()->Update();
    // These commands are for an archive view and have no taker now. Those in the next loop need no
    // archive window.
    for (int id : {24041, 24042, 24328})
        QVERIFY2(!bar->widgetForAction(Action(id))->isEnabled(), qPrintable(QString::number(id)));
    for (int id : {24331, 24332, 24310, 2001})
        QVERIFY2(bar->widgetForAction(Action(id))->isEnabled(), qPrintable(QString::number(id)));
    OpenWindow(dir_.filePath("a.zip"));
    App().Router()->Update();
    QVERIFY(bar->widgetForAction(Action(24041))->isEnabled()); // the view handles Add Files
}

void FrameTest::barTogglesFollowVisibility() {
    OpenWindow(dir_.filePath("a.zip"));
    QMenu* view = BarMenu("&View");
    for (int id : {32041, 32040}) {
        // Both arms of the conditional need one common type, hence the casts to QWidget.
        QWidget* bar = id == 32041 ? static_cast<QWidget*>(Frame().ToolBar())
                                   : static_cast<QWidget*>(Frame().StatusBar());
        // Opens the menu and puts the pointer on the item, so that the click below hits a visible
        // entry. Each bar is switched off by a real click and on again through the router.
        HoverItem(view, Action(id));
        QVERIFY(Action(id)->isChecked());
        QTest::mouseClick(view, Qt::LeftButton, {}, view->actionGeometry(Action(id)).center());
        QTRY_VERIFY(bar->isHidden());
        // The check mark follows the bar's visibility only when the router updates, not with the
        // click itself.
        App().Router()->Update();
        QVERIFY(!Action(id)->isChecked());
        QVERIFY(App().Router()->Dispatch(id));
        QVERIFY(!bar->isHidden());
        App().Router()->Update();
        QVERIFY(Action(id)->isChecked());
    }
}

void FrameTest::alwaysOnTopTwice() {
    QAction* top = Action(30000);
    QVERIFY(App().Router()->Dispatch(30000));
    App().Router()->Update();
    QVERIFY(Frame().windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt hides a window when its flags change, so this proves that the frame was shown again after
    // the switch.
    QVERIFY(Frame().isVisible());
    QVERIFY(top->isChecked());
    QCOMPARE(App().Settings.GetWindowState().AlwaysOnTop, 1);
    QVERIFY(App().Router()->Dispatch(30000));
    App().Router()->Update();
    QVERIFY(!(Frame().windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(Frame().isVisible());
    QVERIFY(!top->isChecked());
    QCOMPARE(App().Settings.GetWindowState().AlwaysOnTop, 0);
    QCOMPARE(Frame().Menus().SystemMenu()->actions().last(), top);
    QCOMPARE(top->text(), QStringLiteral("Always on &Top"));
}

void FrameTest::f1OpensHelpAndIsConsumed() {
    OpenWindow(dir_.filePath("a.zip"));
    auto* view = dynamic_cast<FakeView*>(App().Client->currentSubWindow()->widget());
    QVERIFY(view);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F1);
    // Keys holds the key presses that reached the view. An empty list means F1 was taken on the
    // way, and the X pressed at the end shows that ordinary keys do arrive.
    QVERIFY(view->Keys.empty());
    QVERIFY(HelpWindow::Current());
    QVERIFY(HelpWindow::Current()->source().toString().endsWith("qboxlite/index.html"));
    QCOMPARE(HelpWindow::Current()->parentWidget(), &Frame());
    QTest::keyClick(view, Qt::Key_X);
    QCOMPARE(view->Keys, std::vector<int>{Qt::Key_X});
}

void FrameTest::keypadPlusAndMinusRunSelectionCommands() {
    OpenWindow(dir_.filePath("a.zip"));
    auto* view = dynamic_cast<FakeView*>(App().Client->currentSubWindow()->widget());
    view->setFocus();
    // Keypad and main plus share one key code, and only the keypad modifier tells them apart. The
    // two presses run Select All, 24011, and Deselect All, 24013.
    QTest::keyClick(view, Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(view, Qt::Key_Minus, Qt::KeypadModifier);
    QCOMPARE(view->Commands, (std::vector<int>{24011, 24013}));
    QVERIFY(view->Keys.empty());
    // The main keyboard's plus is no accelerator.
    QTest::keyClick(view, Qt::Key_Plus);
    QCOMPARE(view->Commands.size(), size_t(2));
    QCOMPARE(view->Keys, std::vector<int>{Qt::Key_Plus});
}

void FrameTest::ctrlAWinsOverTheViewsKeys() {
    QTest::keyClick(&Frame(), Qt::Key_A, Qt::ControlModifier); // table 100 has no Ctrl+A
    OpenWindow(dir_.filePath("a.zip"));
    auto* view = dynamic_cast<FakeView*>(App().Client->currentSubWindow()->widget());
    view->setFocus();
    // Add Files must already count as enabled when its shortcut is pressed.
    App().Router()->Update();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(view->Commands, std::vector<int>{24041});
    // Looks for A alone and does not ask for an empty list, since QTest also sends a press of
    // Control itself, which the view may record.
    QVERIFY(std::find(view->Keys.begin(), view->Keys.end(), int(Qt::Key_A)) == view->Keys.end());
}

void FrameTest::viewCommandsStayEnabledWhileTheMenuBarHasTheKeyboard() {
    OpenWindow(dir_.filePath("a.zip"));
    auto* view = dynamic_cast<FakeView*>(App().Client->currentSubWindow()->widget());
    view->setFocus();
    App().Router()->Update();
    QVERIFY(Action(24011)->isEnabled());
    // Alt gives the keyboard to the menu bar; the archive window's commands must not grey out.
    Frame().menuBar()->setFocus();
    // Makes sure the keyboard focus really has left the view. Otherwise the checks below would
    // merely repeat the one above.
    QCOMPARE(QApplication::focusWidget(), Frame().menuBar());
    App().Router()->Update();
    QVERIFY(Action(24011)->isEnabled());
    QVERIFY(Action(24013)->isEnabled());
}

// A minimized frame is stored as not maximized, so the next start shows a normal window. In all
// three rows the stored rectangle is the normal one, 500 by 400 at 40, 30.
void FrameTest::closeQueryCaptures_data() {
    QTest::addColumn<int>("state"); // 0 normal, 1 maximized, 2 minimized
    QTest::addColumn<int>("maximized");
    QTest::newRow("normal") << 0 << 0;
    QTest::newRow("maximized") << 1 << 1;
    QTest::newRow("minimized") << 2 << 0;
}

void FrameTest::closeQueryCaptures() {
    QFETCH(int, state);
    QFETCH(int, maximized);
    Frame().move(40, 30);
    Frame().resize(500, 400);
    QTRY_COMPARE(Frame().size(), QSize(500, 400));
    // Read before the state changes, because a maximized frame would report another position.
    const QPoint pos = Frame().pos();
    if (state == 1)
        Frame().showMaximized();
    if (state == 2)
        Frame().showMinimized();
    QTest::qWait(50);
    // Just one of the two bars is hidden, so the 0 and the 1 checked below show that each is
    // recorded for itself.
    Frame().ToolBar()->hide();
    // The close query does the capturing. It answers yes here because no archive window is open to
    // refuse.
    QVERIFY(App().CanClose());
    const WindowState& w = App().Settings.GetWindowState();
    QCOMPARE(QPoint(w.X, w.Y), pos);
    QCOMPARE(QSize(w.W, w.H), QSize(500, 400));
    QCOMPARE(w.Maximized, maximized);
    QCOMPARE(App().Settings.GetViewSettings().ToolBar, 0);
    QCOMPARE(App().Settings.GetViewSettings().StatusBar, 1);
}

void FrameTest::unknownPositionKeepsTheStoredOne() {
    QVERIFY(ZZipMDIMainWin::PlatformKnowsPosition()); // offscreen tells the position
    // A reference into the live settings, so the comparisons at the end see what CanClose has
    // written there.
    WindowState& w = App().Settings.GetWindowState();
    w.X = 77;
    w.Y = 66;
    // Plays a platform that does not tell where a window is. The move to 5, 6 must then leave the
    // stored 77, 66 alone, while size and maximized state are still recorded.
    Frame().SetPositionKnown(false);
    Frame().move(5, 6);
    Frame().resize(510, 410);
    QTRY_COMPARE(Frame().size(), QSize(510, 410));
    Frame().showMaximized();
    QTRY_VERIFY(Frame().isMaximized());
    QVERIFY(App().CanClose());
    QCOMPARE(QPoint(w.X, w.Y), QPoint(77, 66));
    QCOMPARE(QSize(w.W, w.H), QSize(510, 410));
    QCOMPARE(w.Maximized, 1);
}

void FrameTest::startsMaximizedAndTopmostFromSettings() {
    // The frame from init was built from default settings. These are applied only at the start of
    // a frame, so it has to be ended and started again.
    App().EndFrame();
    WindowState& w = App().Settings.GetWindowState();
    w = WindowState{};
    w.X = 20;
    w.Y = 25;
    w.W = 420;
    w.H = 330;
    w.Maximized = 1;
    w.AlwaysOnTop = 1;
    App().Settings.GetViewSettings().StatusBar = 0;
    App().StartFrame({});
    QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
    QTRY_VERIFY(Frame().isMaximized());
    QVERIFY(Frame().windowFlags() & Qt::WindowStaysOnTopHint);
    App().Router()->Update();
    QVERIFY(Action(30000)->isChecked());
    QVERIFY(Frame().StatusBar()->isHidden());
    QVERIFY(!Frame().ToolBar()->isHidden());
    // Leaving the maximized state brings out the normal rectangle, which must be the stored one,
    // 420 by 330 at 20, 25, and not the size of the screen.
    Frame().showNormal();
    QTRY_COMPARE(Frame().size(), QSize(420, 330));
    QCOMPARE(Frame().pos(), QPoint(20, 25));
}

void FrameTest::saveSettingsThenExit() {
    OpenWindow(dir_.filePath("a.zip"));
    App().Router()->Dispatch(32041);
    QVERIFY(Frame().ToolBar()->isHidden());
    // Save Settings writes the settings as they stand and does not look at the frame. The toolbar
    // is hidden, yet the file still says ToolBar=1. Only CanClose copies the frame's state, so the
    // second save gives 0.
    QVERIFY(App().Router()->Dispatch(24054));
    const auto readIni = [] {
        QFile f(App().Settings.FileName());
        // A file that cannot be opened gives an empty text, so the search for the ToolBar line
        // fails the test.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    QVERIFY(readIni().contains("ToolBar=1"));
    QVERIFY(App().CanClose());
    App().Settings.Save();
    QVERIFY(readIni().contains("ToolBar=0"));
}

void FrameTest::gadgetsStayVisibleWithHints() {
    App().SelectedGadget->setText("1 file(s) selected");
    QWidget* open = Frame().ToolBar()->widgetForAction(Action(24332));
    QTest::mouseMove(open);
    QTRY_COMPARE(Hint(), QStringLiteral("Opens an existing archive"));
    QVERIFY(App().SelectedGadget->isVisible());
    QVERIFY(App().TotalGadget->isVisible());
    // Hints must not go through the status bar's own message, because Qt hides ordinary status
    // widgets while one is shown. That would cover the two gadgets.
    QCOMPARE(Frame().StatusBar()->currentMessage(), QString());
    const int avg = QFontMetrics(Frame().StatusBar()->font()).averageCharWidth();
    // Room for at least 30 average characters, whatever the font: with an average width of 7
    // pixels that makes 210. Both gadgets are equally wide.
    QVERIFY(App().SelectedGadget->width() >= 30 * avg);
    QCOMPARE(App().TotalGadget->width(), App().SelectedGadget->width());
}

void FrameTest::systemMenuFromContextMenus_data() {
    QTest::addColumn<QString>("where");
    QTest::newRow("toolbar") << "toolbar";
    QTest::newRow("status bar") << "status bar";
    QTest::newRow("empty MDI area") << "mdi";
}

void FrameTest::systemMenuFromContextMenus() {
    QFETCH(QString, where);
    QWidget* target = where == "toolbar"      ? static_cast<QWidget*>(Frame().ToolBar())
                      : where == "status bar" ? static_cast<QWidget*>(Frame().StatusBar())
                                              : Frame().Client()->viewport();
    // One and the same menu serves all three places. It must be closed at first, or its showing
    // would prove nothing.
    QMenu* menu = Frame().Menus().SystemMenu();
    QVERIFY(!menu->isVisible());
    const QPoint at(5, 5);
    // The event carries the point twice, within the widget and on the screen. It is sent straight
    // to the widget, with no mouse press involved.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    QTRY_VERIFY(menu->isVisible());
    QAction* top = Action(30000);
    QTest::mouseMove(menu, menu->actionGeometry(top).center() + QPoint(1, 0));
    QTest::mouseMove(menu, menu->actionGeometry(top).center());
    QTRY_COMPARE(Hint(), QStringLiteral("Keep window visible over other windows"));
    menu->hide();
    QTRY_COMPARE(Hint(), QString());
}

// Only the empty area brings the system menu up; over an archive window the request is not the
// area's.
void FrameTest::contextMenuOverAnArchiveWindowIsLeftToIt() {
    OpenWindow(dir_.filePath("a.zip"));
    QMdiSubWindow* window = Frame().Client()->subWindowList().first();
    window->showNormal();
    // The window covers 10 to 209 across and 10 to 159 down. The point 50, 50 lies on it, and 300,
    // 250 lies on the empty area.
    window->setGeometry(10, 10, 200, 150);
    QWidget* area = Frame().Client()->viewport();
    QMenu* menu = Frame().Menus().SystemMenu();
    const QPoint on(50, 50);
    QContextMenuEvent over(QContextMenuEvent::Mouse, on, area->mapToGlobal(on));
    QApplication::sendEvent(area, &over);
    // Runs waiting events first, so a menu that opens with a delay would also be caught by the
    // check.
    QCoreApplication::processEvents();
    QVERIFY(!menu->isVisible());
    const QPoint off(300, 250);
    QContextMenuEvent beside(QContextMenuEvent::Mouse, off, area->mapToGlobal(off));
    QApplication::sendEvent(area, &beside);
    QTRY_VERIFY(menu->isVisible());
    menu->hide();
}

void FrameTest::filesDroppedOnTheFrameOrTheAreaOpenLater_data() {
    QTest::addColumn<QString>("where");
    QTest::newRow("frame, on the toolbar") << "frame";
    QTest::newRow("empty MDI area") << "mdi";
}

// A drag of files is taken on the frame and on the area, a drag of anything else is not; the
// dropped files open from the event loop, after the drop's own handling, in their order.
void FrameTest::filesDroppedOnTheFrameOrTheAreaOpenLater() {
    QFETCH(QString, where);
    QWidget* target =
        where == "frame" ? static_cast<QWidget*>(&Frame()) : Frame().Client()->viewport();
    // The toolbar is a child of the frame, so its geometry is in frame coordinates and its centre
    // can be used as the drop point.
    const QPoint at = where == "frame" ? Frame().ToolBar()->geometry().center() : QPoint(20, 20);
    QMimeData text;
    text.setText(QStringLiteral("not a file"));
    // Drag and drop events start out ignored, so isAccepted() is true only when a handler took the
    // event.
    QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(target, &refused);
    QVERIFY(!refused.isAccepted());
    QDropEvent nothing(at, Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(target, &nothing);
    QVERIFY(!nothing.isAccepted());
    // The events keep only a pointer to this data, so it has to live until the drop has been
    // handled.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(dir_.filePath("one.zip")),
                   QUrl::fromLocalFile(dir_.filePath("two.zip"))});
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(target, &move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
    // sendEvent returns once the handlers are done, and no events have run since. A window here
    // would mean that the drop opened it directly.
    QCOMPARE(Frame().Client()->subWindowList().size(), 0);
    QTRY_COMPARE(Frame().Client()->subWindowList().size(), 2);
    QStringList titles;
    for (QMdiSubWindow* w : Frame().Client()->subWindowList())
        titles << QFileInfo(w->windowTitle()).fileName();
    QCOMPARE(titles, QStringList({"one.zip", "two.zip"}));
    // One more round of events shows that the files were not queued twice.
    QCoreApplication::processEvents();
    QCOMPARE(Frame().Client()->subWindowList().size(), 2);
}

QBX_ZAPP_TEST_MAIN(FrameTest)
#include "tst_ZZipMDIMainWin.moc"
