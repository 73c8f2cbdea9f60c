// SPDX-License-Identifier: MIT
// Session signals: the caught signals reach the event loop, a closed pipe does not end the
// process, and the end of the session unwinds nested dialogs, message boxes and menus.
#include "platform/SessionSignals.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A dialog whose reject only asks its work to stop, as a progress meter's does.
class WorkDialog : public QDialog {
public:
    bool stopAsked = false;
    void reject() override { stopAsked = true; }
};

// From a few seconds on, ends whatever is open, again and again, so that a failed check cannot
// hang a loop (nor the next one); Fired tells the test it had to.
class Watchdog : public QObject {
public:
    bool Fired = false;
    Watchdog() {
        timer_.setInterval(200);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            if (clock_.elapsed() < 8000)
                return;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible())
                    continue;
                Fired = true;
                if (auto* d = qobject_cast<QDialog*>(w))
                    d->done(QDialog::Rejected);
                else
                    w->hide();
            }
        });
        clock_.start();
        timer_.start();
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
};

} // namespace

class TestSessionSignals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void caughtSignalsReachTheLoop_data();
    void caughtSignalsReachTheLoop();
    void closedPipeFailsTheWriteOnly();
    void nestedLoopsAllUnwind();
    void laterDialogsEndAtOnce();
    void modelessDialogsStayOpen();
    void workDialogIsAskedToStop();
    void destroyedInstanceEndsNothing();
};

void TestSessionSignals::caughtSignalsReachTheLoop_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestSessionSignals::caughtSignalsReachTheLoop() {
    QFETCH(int, signalNumber);
    SessionSignals session;
    QSignalSpy spy(&session, &SessionSignals::SessionEnding);
    QCOMPARE(::raise(signalNumber), 0);
    QTRY_COMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), signalNumber);
    QVERIFY(!session.EndingModalLoops()); // a signal alone ends nothing: the owner decides
}

void TestSessionSignals::closedPipeFailsTheWriteOnly() {
    SessionSignals session;
    int fds[2];
    QCOMPARE(::pipe2(fds, O_CLOEXEC), 0);
    ::close(fds[0]);
    const char byte = 'x';
    const ssize_t n = ::write(fds[1], &byte, 1);
    const int error = errno;
    ::close(fds[1]);
    QCOMPARE(n, ssize_t(-1));
    QCOMPARE(error, EPIPE);
}

// A dialog runs a message box, which runs a menu; the end comes inside the menu's loop.
void TestSessionSignals::nestedLoopsAllUnwind() {
    Watchdog watchdog;
    SessionSignals session;
    QStringList returned;
    QDialog dialog;
    QTimer::singleShot(0, &dialog, [&] {
        QMessageBox box(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("text"),
                        QMessageBox::Yes | QMessageBox::No, &dialog);
        QTimer::singleShot(0, &box, [&] {
            QMenu menu(&box);
            menu.addAction(QStringLiteral("item"));
            QTimer::singleShot(50, &menu, [&] { session.EndModalLoops(); });
            QAction* chosen = menu.exec(QPoint(10, 10));
            returned << (chosen ? QStringLiteral("menu chose") : QStringLiteral("menu"));
        });
        box.exec();
        returned << QStringLiteral("box");
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    returned << QStringLiteral("dialog");
    QVERIFY(!watchdog.Fired);
    QCOMPARE(returned, QStringList({"menu", "box", "dialog"}));
    QVERIFY(session.EndingModalLoops());
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(!QApplication::activeModalWidget());
}

// The code a rejected dialog returns to may open another: it ends as soon as its loop runs.
void TestSessionSignals::laterDialogsEndAtOnce() {
    Watchdog watchdog;
    SessionSignals session;
    session.EndModalLoops();
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("later"),
                        QMessageBox::Yes | QMessageBox::No);
        box.exec();
        QVERIFY(!box.isVisible());
    }
    QMenu menu;
    menu.addAction(QStringLiteral("item"));
    QCOMPARE(menu.exec(QPoint(10, 10)), nullptr);
    QVERIFY(!watchdog.Fired);
    // A window that holds no loop is left alone.
    QWidget plain;
    plain.show();
    QTest::qWait(50);
    QVERIFY(plain.isVisible());
}

// Only loops end: a dialog shown without one, before the end or after it, stays open.
void TestSessionSignals::modelessDialogsStayOpen() {
    Watchdog watchdog;
    SessionSignals session;
    QDialog before;
    before.show();
    QVERIFY(QTest::qWaitForWindowExposed(&before));
    session.EndModalLoops();
    QDialog after;
    after.show();
    QVERIFY(QTest::qWaitForWindowExposed(&after));
    // The end of a modal dialog shown meanwhile has been carried out by now.
    QDialog modal;
    QCOMPARE(modal.exec(), int(QDialog::Rejected));
    QTest::qWait(50);
    QVERIFY(before.isVisible());
    QVERIFY(after.isVisible());
    QCOMPARE(before.result(), 0);
    QCOMPARE(after.result(), 0);
    QVERIFY(!watchdog.Fired);
}

void TestSessionSignals::workDialogIsAskedToStop() {
    Watchdog watchdog;
    SessionSignals session;
    WorkDialog work;
    bool visibleAfterAsk = false;
    QTimer::singleShot(0, &work, [&] {
        session.EndModalLoops();
        visibleAfterAsk = work.isVisible();
        // The work sees the request and ends its dialog itself.
        QTimer::singleShot(0, &work, [&] {
            if (work.stopAsked)
                work.done(2);
        });
    });
    QCOMPARE(work.exec(), 2);
    QVERIFY(!watchdog.Fired);
    QVERIFY(work.stopAsked);
    QVERIFY(visibleAfterAsk);
}

void TestSessionSignals::destroyedInstanceEndsNothing() {
    {
        SessionSignals session;
        session.EndModalLoops();
    }
    Watchdog watchdog;
    QDialog dialog;
    QTimer::singleShot(300, &dialog, [&] { dialog.done(7); });
    QCOMPARE(dialog.exec(), 7);
    QVERIFY(!watchdog.Fired);
}

QTEST_MAIN(TestSessionSignals)
#include "tst_SessionSignals.moc"
