// SPDX-License-Identifier: MIT
// What the system menu and the Window menu offer: which commands are enabled in each state of
// the frame and its archive windows, and how the Window menu marks the active window.
#include "ShellTestSupport.h"

#include "platform/CommandRouter.h"
#include "shell/FrameMenus.h"
#include "shell/ZApp.h"
#include "shell/ZMDIClient.h"
#include "shell/ZZipMDIMainWin.h"

#include <QAction>
#include <QImage>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

namespace {

// System menu: restore, minimize, maximize, next window, close; then the Window commands.
const QList<int> kSystemCommands = {61728, 61472, 61488, 61504, 61536};
const QList<int> kWindowCommands = {24361, 24362, 24363, 24364, 24365};

// The first column of an item's picture (its frame rows left out) that is not one colour from
// top to bottom: where the first thing drawn in the item begins.
int FirstDrawnColumn(const QImage& item) {
    for (int x = 0; x < item.width(); ++x)
        for (int y = 3; y < item.height() - 3; ++y)
            if (item.pixel(x, y) != item.pixel(x, 3))
                return x;
    return item.width();
}

} // namespace

class FrameMenuStatesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void enablingFollowsTheWindows_data();
    void enablingFollowsTheWindows();
    void windowEntriesShowOneKindOfMark();

private:
    QTemporaryDir dir_;
};

void FrameMenuStatesTest::init() {
    App().Settings.GetWindowState() = WindowState{};
    App().StartFrame({});
    UseFakeViews(*App().Client);
    QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
}

void FrameMenuStatesTest::cleanup() {
    App().EndFrame();
}

void FrameMenuStatesTest::enablingFollowsTheWindows_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("windows");
    QTest::addColumn<QList<int>>("enabled");
    const QList<int> all = kWindowCommands;
    QTest::newRow("normal, no window") << "normal" << 0 << QList<int>{61472, 61488, 61536};
    QTest::newRow("normal, one window") << "normal" << 1 << QList<int>{61472, 61488, 61536} + all;
    QTest::newRow("normal, two windows")
        << "normal" << 2 << QList<int>{61472, 61488, 61504, 61536} + all;
    QTest::newRow("maximized, no window") << "maximized" << 0 << QList<int>{61728, 61472, 61536};
    QTest::newRow("maximized, one window")
        << "maximized" << 1 << QList<int>{61728, 61472, 61536} + all;
    QTest::newRow("minimized, two windows")
        << "minimized" << 2 << QList<int>{61728, 61488, 61504, 61536} + all;
    QTest::newRow("minimized, no window") << "minimized" << 0 << QList<int>{61728, 61488, 61536};
}

void FrameMenuStatesTest::enablingFollowsTheWindows() {
    QFETCH(QString, state);
    QFETCH(int, windows);
    QFETCH(QList<int>, enabled);
    for (int i = 0; i < windows; ++i)
        App().Client->OpenArchive(dir_.filePath(QStringLiteral("w%1.zip").arg(i)));
    QCOMPARE(App().Client->subWindowList().size(), windows);
    if (state == "maximized")
        Frame().showMaximized();
    if (state == "minimized")
        Frame().showMinimized();
    QTRY_COMPARE(Frame().isMaximized(), state == "maximized");
    QTRY_COMPARE(Frame().isMinimized(), state == "minimized");
    App().Router()->Update();
    const QList<QAction*> system = Frame().Menus().SystemMenu()->actions();
    const QList<QAction*> window = Frame().Menus().Popup(200, "&Window")->actions();
    for (int id : kSystemCommands + kWindowCommands) {
        QVERIFY2((kSystemCommands.contains(id) ? system : window).contains(Action(id)),
                 qPrintable(QString::number(id)));
        QVERIFY2(Action(id)->isEnabled() == enabled.contains(id),
                 qPrintable(QStringLiteral("%1 enabled: %2").arg(id).arg(Action(id)->isEnabled())));
    }
}

void FrameMenuStatesTest::windowEntriesShowOneKindOfMark() {
    App().Client->OpenArchive(dir_.filePath("first.zip"));
    App().Client->OpenArchive(dir_.filePath("second.zip"));
    QMenu* window = Frame().Menus().Popup(200, "&Window");
    // Away from the pointer, so that no item is highlighted.
    window->popup(Frame().mapToGlobal(QPoint(300, 200)));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QList<QAction*> actions = window->actions();
    QAction* first = actions.at(actions.size() - 2);
    QAction* second = actions.last();
    QVERIFY(first->text().endsWith("first.zip"));
    QVERIFY(!first->isChecked());
    QVERIFY(second->isChecked()); // the active window
    const auto drawn = [window](QAction* a) {
        return window->grab(window->actionGeometry(a)).toImage();
    };
    // Tile Vertical: an item that cannot be checked, inside the menu like the entries.
    const QImage plain = drawn(Action(24362));
    const int mark = FirstDrawnColumn(plain); // the text begins there; the mark lies before it
    QVERIFY(mark > 0 && mark < plain.width());
    const QRect strip(0, 3, mark, plain.height() - 6);
    QCOMPARE(drawn(first).copy(strip), plain.copy(strip));
    QVERIFY(drawn(second).copy(strip) != plain.copy(strip));
    window->hide();
}

QBX_ZAPP_TEST_MAIN(FrameMenuStatesTest)
#include "tst_FrameMenuStates.moc"
