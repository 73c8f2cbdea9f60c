// SPDX-License-Identifier: MIT
// The archive window's Alt+Enter and Del keys in the running frame: Alt+Enter (either Enter key)
// shows Archive Information whatever is selected, Del opens the help book only with a selection.
#include "ShellTestSupport.h"
#include "SmallArchive.h"

#include "platform/HelpWindow.h"
#include "platform/MessageBox.h"
#include "resources/CommandIds.h"
#include "tests/platform/HelpBookFixture.h"
#include "view/ZAddExtract.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

// Drives the archive list with real key events and checks which window answers them. One archive
// of three entries and one help book are made for the whole run, while each test gets a new frame
// from init() and loses it in cleanup(). Tests that need a list get it from OpenArchive(), already
// focused, because the keys are sent to that widget. Dialogs are read and closed by a ModalDriver
// set up before the key is pressed.
class ArchiveKeysTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void altEnterShowsArchiveInformation_data();
    void altEnterShowsArchiveInformation();
    void delOpensTheBookOnlyWithASelection();
    void noArchiveWindowNoKeys();

private:
    // Opens the archive with the keyboard in its list.
    ZAddExtract* OpenArchive();

    QTemporaryDir dir_;
    QTemporaryDir book_;
    QString archive_;
};

void ArchiveKeysTest::initTestCase() {
    archive_ = MakeSmallArchive(dir_, QStringLiteral("keys.zip"),
                                {{QStringLiteral("a.txt"), QStringLiteral("aaaaa")},
                                 {QStringLiteral("b.txt"), QStringLiteral("bbbbb")},
                                 {QStringLiteral("c.txt"), QStringLiteral("ccccc")}});
    QVERIFY2(!archive_.isEmpty(), "python3 (installed by scripts) could not make the archive");
    QVERIFY(WriteHelpBook(book_, QStringLiteral("qboxlite"), "<html><body>Contents</body></html>"));
}

void ArchiveKeysTest::cleanupTestCase() {
    // The environment belongs to the whole process, so the variable is removed once the last test
    // is done.
    qunsetenv("QUILLBOX_HELP_DIR");
}

void ArchiveKeysTest::init() {
    // Reset before StartFrame() so that no window state carries over from the preceding test.
    App().Settings.GetWindowState() = WindowState{};
    App().StartFrame({});
    AttachMessageBoxResponder(&Frame(), [](const MessageBoxCall&) { return 1; });
    QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
}

void ArchiveKeysTest::cleanup() {
    // A book left open by one test would fail the next one's check that Current() is null.
    // Deleting null does nothing, so tests that opened no book need no special case.
    delete HelpWindow::Current();
    App().EndFrame();
}

// Returns null when there is no window or list, when the focus does not arrive within 5 s, or when
// the list does not show three rows; callers must check before sending keys.
ZAddExtract* ArchiveKeysTest::OpenArchive() {
    App().Client->OpenArchive(archive_);
    QMdiSubWindow* child = Frame().Client()->currentSubWindow();
    ZAddExtract* list = child ? child->findChild<ZAddExtract*>() : nullptr;
    if (!list)
        return nullptr;
    // QApplication::focusWidget() reports a widget only in the active window, so the frame is
    // activated first.
    Frame().activateWindow();
    list->setFocus();
    if (!QTest::qWaitFor([list] { return QApplication::focusWidget() == list; }, 5000))
        return nullptr;
    return list->Count() == 3 ? list : nullptr;
}

void ArchiveKeysTest::altEnterShowsArchiveInformation_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("selected");
    // Qt gives the main key and the keypad key different codes, Key_Return and Key_Enter, and the
    // keypad one also carries KeypadModifier, so each needs its own row.
    QTest::newRow("Alt+Return, nothing selected")
        << int(Qt::Key_Return) << int(Qt::AltModifier) << false;
    QTest::newRow("Alt+Return, a row selected")
        << int(Qt::Key_Return) << int(Qt::AltModifier) << true;
    QTest::newRow("Alt+keypad Enter")
        << int(Qt::Key_Enter) << int(Qt::AltModifier | Qt::KeypadModifier) << false;
}

void ArchiveKeysTest::altEnterShowsArchiveInformation() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, selected);
    ZAddExtract* list = OpenArchive();
    QVERIFY(list);
    if (selected)
        QTest::keyClick(list, Qt::Key_Down);
    // The shortcut of a disabled action does not fire, so the key waits for the action to be
    // enabled.
    QTRY_VERIFY(Action(cmd::ArchiveInfo)->isEnabled());
    QString title;
    QString count;
    // Title and count are copied while the dialog is up, as it may be gone once done() returns. A
    // missing field leaves count empty and fails the comparison below.
    ModalDriver driver([&title, &count](QWidget* modal) {
        title = modal->windowTitle();
        if (auto* field = modal->findChild<QLineEdit*>(QStringLiteral("ctl20505")))
            count = field->text();
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->done(1);
    });
    QTest::keyClick(list, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(driver.Seen);
    QCOMPARE(title, QStringLiteral("Archive Information"));
    QCOMPARE(count, QStringLiteral("3 file(s)"));
}

void ArchiveKeysTest::delOpensTheBookOnlyWithASelection() {
    ZAddExtract* list = OpenArchive();
    QVERIFY(list);
    QCOMPARE(list->SelectedCount(), 0);
    QTest::keyClick(list, Qt::Key_Delete);
    // Leaves time for a window that would open late before its absence is checked.
    QTest::qWait(50);
    QVERIFY(!HelpWindow::Current());
    QTest::keyClick(list, Qt::Key_Down);
    QTRY_VERIFY(Action(cmd::DeleteFiles)->isEnabled());
    QTest::keyClick(list, Qt::Key_Delete);
    QTRY_VERIFY(HelpWindow::Current());
    QVERIFY(HelpWindow::Current()->source().toLocalFile().endsWith(QStringLiteral("index.html")));
    // The archive is untouched and every row is still there.
    QCOMPARE(list->Count(), 3);
}

void ArchiveKeysTest::noArchiveWindowNoKeys() {
    // Table 100 is in force: neither key is bound to anything there.
    Frame().activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == &Frame());
    // Closes a dialog that should not have come up, so the test fails on Seen and does not hang.
    ModalDriver driver([](QWidget* modal) {
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->done(2);
    });
    QTest::keyClick(&Frame(), Qt::Key_Return, Qt::AltModifier);
    QTest::keyClick(&Frame(), Qt::Key_Delete);
    // The driver polls every 20 ms, so this wait spans about five polls.
    QTest::qWait(100);
    QVERIFY(!driver.Seen);
    QVERIFY(!HelpWindow::Current());
    QVERIFY(Action(cmd::ArchiveInfo)->shortcuts().isEmpty());
    QVERIFY(Action(cmd::DeleteFiles)->shortcuts().isEmpty());
}

QBX_ZAPP_TEST_MAIN(ArchiveKeysTest)
#include "tst_ArchiveKeys.moc"
