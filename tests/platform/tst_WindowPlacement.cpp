// SPDX-License-Identifier: MIT
// Message boxes and the help window come up over their owner, wholly on the owner's screen, on
// a desktop of three screens of different sizes; Escape closes the help window.
#include "platform/HelpWindow.h"
#include "platform/MessageBox.h"
#include "platform/WindowPlacement.h"
#include "tests/platform/HelpBookFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <memory>

namespace {

// The desktop: a large screen, a second one to its right and a small one below the first.
constexpr char kScreens[] = R"({"screens": [
  {"name": "large", "x": 0, "y": 0, "width": 1280, "height": 900,
   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
  {"name": "right", "x": 1280, "y": 0, "width": 800, "height": 600,
   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
  {"name": "small", "x": 0, "y": 900, "width": 480, "height": 360,
   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";

QRect AreaAt(QPoint p) {
    QScreen* s = QGuiApplication::screenAt(p);
    return s ? s->availableGeometry() : QRect();
}

// Shows a box over owner and returns its outer rectangle as it came up (it is answered then).
QRect BoxRectOver(QWidget* owner) {
    QRect seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        seen = box->frameGeometry();
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(10);
    // A watchdog: a box nobody finds must not hang the test.
    QTimer::singleShot(10000, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->done(0);
    });
    ShowMessageBox(owner, QStringLiteral("The file exists. Overwrite it?"), QString(), mb::OK);
    return seen;
}

// A shown top-level window at rect.
std::unique_ptr<QWidget> WindowAt(const QRect& rect) {
    auto w = std::make_unique<QWidget>();
    w->setGeometry(rect);
    w->show();
    return w;
}

bool Centred(const QRect& inner, const QRect& outer) {
    const QPoint d = inner.center() - outer.center();
    return std::abs(d.x()) <= 1 && std::abs(d.y()) <= 1;
}

} // namespace

class WindowPlacementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void boxComesUpOverItsOwner_data();
    void boxComesUpOverItsOwner();
    void boxOfAHiddenOwnerGoesOverItsWindow();
    void waitsUntilTheOwnerIsPlaced();
    void helpWindowWhollyOnTheOwnersScreen_data();
    void helpWindowWhollyOnTheOwnersScreen();
    void helpWindowShownStaysWhereItIs();
    void escapeClosesTheHelpWindow();

private:
    QTemporaryDir book_;
};

void WindowPlacementTest::initTestCase() {
    QCOMPARE(QGuiApplication::screens().size(), 3);
    QVERIFY(WriteHelpBook(book_, QStringLiteral("qboxlite"), "<html><body>Contents</body></html>"));
}

void WindowPlacementTest::cleanup() {
    delete HelpWindow::Current();
}

void WindowPlacementTest::boxComesUpOverItsOwner_data() {
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<bool>("child"); // the owner is a widget inside the window
    QTest::addColumn<bool>("centred");
    QTest::newRow("middle of the large screen") << QRect(300, 200, 600, 400) << false << true;
    QTest::newRow("a widget in the window") << QRect(300, 200, 600, 400) << true << true;
    QTest::newRow("on the right screen") << QRect(1500, 150, 400, 300) << false << true;
    QTest::newRow("small owner in a corner") << QRect(1220, 860, 40, 20) << false << false;
    QTest::newRow("on the small screen") << QRect(20, 920, 120, 80) << false << false;
}

void WindowPlacementTest::boxComesUpOverItsOwner() {
    QFETCH(QRect, owner);
    QFETCH(bool, child);
    QFETCH(bool, centred);
    auto window = WindowAt(owner);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QWidget* inner = window.get();
    if (child) {
        inner = new QWidget(window.get());
        inner->setGeometry(0, 0, 50, 30);
        inner->show();
    }
    const QRect box = BoxRectOver(inner);
    QVERIFY(box.isValid());
    const QRect area = AreaAt(window->frameGeometry().center());
    QVERIFY2(area.contains(box), qPrintable(QStringLiteral("box %1,%2 %3x%4")
                                                .arg(box.x())
                                                .arg(box.y())
                                                .arg(box.width())
                                                .arg(box.height())));
    if (centred)
        QVERIFY(Centred(box, window->frameGeometry()));
}

void WindowPlacementTest::boxOfAHiddenOwnerGoesOverItsWindow() {
    auto window = WindowAt(QRect(1400, 100, 600, 400));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // A dialog of the window, made but not shown yet (a meter that is still coming up).
    auto* dialog = new QDialog(window.get());
    dialog->resize(300, 100);
    QVERIFY(!dialog->isVisible());
    const QRect box = BoxRectOver(dialog);
    QVERIFY(Centred(box, window->frameGeometry()));
}

void WindowPlacementTest::waitsUntilTheOwnerIsPlaced() {
    QElapsedTimer clock;
    // Exposed already: no wait.
    auto shown = WindowAt(QRect(100, 100, 300, 200));
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    clock.start();
    QVERIFY(WindowPlacement::AwaitExposed(shown.get(), 5000));
    QVERIFY(clock.elapsed() < 1000);
    // A window that comes up while the box waits: the wait ends with it.
    QWidget later;
    later.setGeometry(200, 150, 300, 200);
    later.winId();
    QVERIFY(!later.windowHandle()->isExposed());
    QTimer::singleShot(150, &later, [&later] { later.show(); });
    clock.start();
    QVERIFY(WindowPlacement::AwaitExposed(&later, 5000));
    QVERIFY(clock.elapsed() >= 100);
    QVERIFY(clock.elapsed() < 4000);
    // One that never comes up ends the wait at its limit.
    QWidget never;
    never.winId();
    clock.start();
    QVERIFY(!WindowPlacement::AwaitExposed(&never, 200));
    QVERIFY(clock.elapsed() >= 200);
    // No window at all: nothing to wait for.
    QVERIFY(WindowPlacement::AwaitExposed(nullptr, 5000));
}

void WindowPlacementTest::helpWindowWhollyOnTheOwnersScreen_data() {
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<bool>("shrunk"); // to the whole screen, decorations included
    QTest::newRow("middle of the large screen") << QRect(200, 150, 800, 600) << true << false;
    QTest::newRow("bottom right of the large screen")
        << QRect(900, 650, 360, 240) << false << false;
    QTest::newRow("on the right screen") << QRect(1400, 100, 600, 400) << true << false;
    QTest::newRow("on the small screen") << QRect(40, 940, 200, 150) << false << true;
}

void WindowPlacementTest::helpWindowWhollyOnTheOwnersScreen() {
    QFETCH(QRect, owner);
    QFETCH(bool, centred);
    QFETCH(bool, shrunk);
    auto window = WindowAt(owner);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(HelpWindow::Run(window.get(), QStringLiteral("qboxlite.hlp"), HelpWindow::Index));
    HelpWindow* help = HelpWindow::Current();
    QVERIFY(help);
    QVERIFY(QTest::qWaitForWindowExposed(help));
    const QRect area = AreaAt(window->frameGeometry().center());
    QVERIFY(area.contains(help->frameGeometry()));
    if (shrunk)
        QCOMPARE(help->frameGeometry().size(), area.size());
    else
        QCOMPARE(help->size(), QSize(HelpWindow::kWidth, HelpWindow::kHeight));
    if (centred)
        QVERIFY(Centred(help->frameGeometry(), window->frameGeometry()));
    // Asked for by a window on another screen, it moves there.
    auto other = WindowAt(QRect(1500, 200, 400, 300));
    QVERIFY(HelpWindow::Run(other.get(), QStringLiteral("qboxlite.hlp"), HelpWindow::Index));
    QCOMPARE(HelpWindow::Current(), help);
    QVERIFY(AreaAt(other->frameGeometry().center()).contains(help->frameGeometry()));
    QVERIFY(Centred(help->frameGeometry(), other->frameGeometry()));
}

void WindowPlacementTest::helpWindowShownStaysWhereItIs() {
    auto window = WindowAt(QRect(200, 150, 800, 600));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(HelpWindow::Run(window.get(), QStringLiteral("qboxlite.hlp"), HelpWindow::Index));
    HelpWindow* help = HelpWindow::Current();
    QVERIFY(QTest::qWaitForWindowExposed(help));
    // Where the user moved it: the next page for the same owner leaves it there.
    help->move(20, 30);
    QTRY_COMPARE(help->pos(), QPoint(20, 30));
    QVERIFY(HelpWindow::Run(window.get(), QStringLiteral("qboxlite.hlp"), HelpWindow::Index));
    QCOMPARE(help->pos(), QPoint(20, 30));
}

void WindowPlacementTest::escapeClosesTheHelpWindow() {
    auto window = WindowAt(QRect(200, 150, 800, 600));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(HelpWindow::Run(window.get(), QStringLiteral("qboxlite.hlp"), HelpWindow::Index));
    QPointer<HelpWindow> help = HelpWindow::Current();
    QVERIFY(help);
    QVERIFY(QTest::qWaitForWindowActive(help));
    QTest::keyClick(help, Qt::Key_Escape);
    QTRY_VERIFY(!help);
    QVERIFY(!HelpWindow::Current());
}

// The desktop of three screens is the offscreen platform's, made from a file written first.
int main(int argc, char** argv) {
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(kScreens) != qint64(sizeof kScreens - 1))
        return 2;
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    QApplication app(argc, argv);
    WindowPlacementTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_WindowPlacement.moc"
