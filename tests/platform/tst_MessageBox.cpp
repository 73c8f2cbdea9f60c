// SPDX-License-Identifier: MIT
// Widget tests of the message box: buttons, icons, default and escape buttons, captions, responder.
#include "platform/MessageBox.h"
#include "platform/MessageBoxResponderScope.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

using Action = std::function<void(QMessageBox*)>;

class tst_MessageBox : public QObject {
    Q_OBJECT

private:
    // Shows a box and lets act() handle it once it is up; a watchdog ends a box left open.
    int Run(unsigned style, const Action& act, const QString& caption = QString(),
            QWidget* owner = nullptr, const QString& text = QStringLiteral("Some text")) {
        bool acted = false;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (acted || !box)
                return;
            acted = true;
            act(box);
        });
        bool timedOut = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                timedOut = true;
                box->done(0);
            }
        });
        poll.start();
        watchdog.start(60000);
        const int result = ShowMessageBox(owner, text, caption, style);
        [&] { QVERIFY2(!timedOut, "the box was still open"); }();
        return result;
    }

    // A responder that records each call and answers result.
    static MessageBoxResponder Recording(QList<MessageBoxCall>& calls, int result) {
        return [&calls, result](const MessageBoxCall& call) {
            calls.append(call);
            return result;
        };
    }
    // A box that a responder must answer; -1 when a box came up on the screen instead (it is
    // closed then, so that a failing case cannot hang the run).
    int Answered(QWidget* owner, unsigned style, const QString& text = QStringLiteral("Answer me"),
                 const QString& caption = QString()) {
        bool shown = false;
        QTimer closer;
        closer.setInterval(20);
        connect(&closer, &QTimer::timeout, this, [&shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = true;
                box->done(0);
            }
        });
        closer.start();
        const int result = ShowMessageBox(owner, text, caption, style);
        return shown ? -1 : result;
    }
    // Shows a box owned by owner for real and presses its Cancel button; true when it was shown.
    bool ShownForReal(QWidget* owner) {
        bool shown = false;
        const int result = Run(
            mb::OKCANCEL,
            [&](QMessageBox* box) {
                shown = true;
                QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
            },
            QString(), owner);
        return shown && result == mb::IDCANCEL;
    }

private Q_SLOTS:
    void buttonsAndResults_data() {
        QTest::addColumn<unsigned>("style");
        QTest::addColumn<QList<int>>("buttons"); // QMessageBox::StandardButton, left to right
        QTest::addColumn<QList<int>>("results"); // what each button returns
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("enter");  // result of Return (the default button)
        QTest::addColumn<int>("escape"); // result of Escape and of closing the window

        using B = QMessageBox;
        QTest::newRow("OK") << mb::OK << QList<int>{B::Ok} << QList<int>{mb::IDOK} << int(B::NoIcon)
                            << mb::IDOK << mb::IDOK;
        QTest::newRow("OK Cancel, information")
            << (mb::OKCANCEL | mb::ICONINFORMATION) << QList<int>{B::Ok, B::Cancel}
            << QList<int>{mb::IDOK, mb::IDCANCEL} << int(B::Information) << mb::IDOK
            << mb::IDCANCEL;
        QTest::newRow("Abort Retry Ignore, stop")
            << (mb::ABORTRETRYIGNORE | mb::ICONSTOP) << QList<int>{B::Abort, B::Retry, B::Ignore}
            << QList<int>{mb::IDABORT, mb::IDRETRY, mb::IDIGNORE} << int(B::Critical) << mb::IDABORT
            << mb::IDABORT;
        QTest::newRow("Yes No Cancel, question, second default")
            << (mb::YESNOCANCEL | mb::ICONQUESTION | mb::DEFBUTTON2)
            << QList<int>{B::Yes, B::No, B::Cancel} << QList<int>{mb::IDYES, mb::IDNO, mb::IDCANCEL}
            << int(B::Question) << mb::IDNO << mb::IDCANCEL;
        QTest::newRow("Yes No, exclamation")
            << (mb::YESNO | mb::ICONEXCLAMATION) << QList<int>{B::Yes, B::No}
            << QList<int>{mb::IDYES, mb::IDNO} << int(B::Warning) << mb::IDYES << mb::IDYES;
        QTest::newRow("Retry Cancel, stop, third default missing")
            << (mb::RETRYCANCEL | mb::ICONSTOP | mb::DEFBUTTON3) << QList<int>{B::Retry, B::Cancel}
            << QList<int>{mb::IDRETRY, mb::IDCANCEL} << int(B::Critical) << mb::IDRETRY
            << mb::IDCANCEL;
        QTest::newRow("Abort Retry Ignore, third default")
            << (mb::ABORTRETRYIGNORE | mb::DEFBUTTON3) << QList<int>{B::Abort, B::Retry, B::Ignore}
            << QList<int>{mb::IDABORT, mb::IDRETRY, mb::IDIGNORE} << int(B::NoIcon) << mb::IDIGNORE
            << mb::IDABORT;
    }

    void buttonsAndResults() {
        QFETCH(unsigned, style);
        QFETCH(QList<int>, buttons);
        QFETCH(QList<int>, results);
        QFETCH(int, icon);
        QFETCH(int, enter);
        QFETCH(int, escape);

        int wanted = 0;
        for (int b : buttons)
            wanted |= b;
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            const int result = Run(style, [&](QMessageBox* box) {
                QCOMPARE(int(box->standardButtons()), wanted);
                QCOMPARE(int(box->icon()), icon);
                QAbstractButton* button = box->button(QMessageBox::StandardButton(buttons[i]));
                QVERIFY(button && button->isVisible());
                QTest::mouseClick(button, Qt::LeftButton);
            });
            QCOMPARE(result, results[i]);
        }
        QCOMPARE(Run(style, [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }), enter);
        QCOMPARE(Run(style, [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }),
                 escape);
        QCOMPARE(Run(style, [](QMessageBox* box) { box->close(); }), escape);
    }

    void captionTextAndOwner() {
        QWidget owner;
        owner.show();
        QString title, shown;
        QWidget* parent = nullptr;
        Qt::TextFormat format = Qt::AutoText;
        const Action look = [&](QMessageBox* box) {
            title = box->windowTitle();
            shown = box->text();
            format = box->textFormat();
            parent = box->parentWidget();
            box->close();
        };
        Run(mb::OK, look, QString(), &owner, QStringLiteral("<b>a.zip</b>\nsecond line"));
        QCOMPARE(title, QStringLiteral("Error"));
        QCOMPARE(shown, QStringLiteral("<b>a.zip</b>\nsecond line"));
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(parent, &owner);
        Run(mb::OK, look, QStringLiteral(""));
        QCOMPARE(title, QStringLiteral("Error"));
        QCOMPARE(parent, nullptr);
        Run(mb::OK, look, QStringLiteral("Insert Disk"));
        QCOMPARE(title, QStringLiteral("Insert Disk"));
    }

    void responderRecordsAndAnswers() {
        QList<MessageBoxCall> calls;
        QWidget window;
        AttachMessageBoxResponder(&window, Recording(calls, mb::IDRETRY));
        QCOMPARE(Answered(&window, mb::RETRYCANCEL | mb::ICONSTOP, QStringLiteral("Disk full")),
                 mb::IDRETRY);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!qobject_cast<QMessageBox*>(w), "the responder answers without a box");
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].owner, &window);
        QCOMPARE(calls[0].text, QStringLiteral("Disk full"));
        QCOMPARE(calls[0].caption, QStringLiteral("Error"));
        QCOMPARE(calls[0].style, mb::RETRYCANCEL | mb::ICONSTOP);

        AttachMessageBoxResponder(&window, nullptr);
        QVERIFY(ShownForReal(&window));
        QCOMPARE(calls.size(), 1);
    }

    // A window's responder answers for the widgets in it and the dialogs they own, and for no
    // other window; the one nearest the owner wins.
    void aWindowsResponderAnswersOnlyItsOwnBoxes() {
        QList<MessageBoxCall> outer;
        QList<MessageBoxCall> inner;
        QWidget window;
        auto* child = new QWidget(&window);
        QDialog dialog(child);
        auto* field = new QLabel(&dialog);
        AttachMessageBoxResponder(child, Recording(outer, mb::IDYES)); // hangs on the window
        QCOMPARE(Answered(child, mb::YESNO), mb::IDYES);
        QCOMPARE(Answered(field, mb::YESNO), mb::IDYES);
        QCOMPARE(outer.size(), 2);
        QCOMPARE(outer[1].owner, field);

        AttachMessageBoxResponder(&dialog, Recording(inner, mb::IDNO));
        QCOMPARE(Answered(field, mb::YESNO), mb::IDNO);
        QCOMPARE(Answered(&window, mb::YESNO), mb::IDYES);
        QCOMPARE(inner.size(), 1);
        QCOMPARE(outer.size(), 3);

        QWidget other;
        QVERIFY(ShownForReal(&other));
        QVERIFY(ShownForReal(nullptr));
        QCOMPARE(outer.size() + inner.size(), 4);
    }

    // Boxes with no owner, and boxes no window answers, go to the innermost scope alive.
    void aScopeAnswersWhatNoWindowAnswers() {
        QList<MessageBoxCall> scoped;
        QList<MessageBoxCall> attached;
        QWidget window;
        QWidget plain;
        AttachMessageBoxResponder(&window, Recording(attached, mb::IDOK));
        {
            const MessageBoxResponderScope outer(Recording(scoped, mb::IDNO));
            {
                const MessageBoxResponderScope inner(Recording(scoped, mb::IDYES));
                QCOMPARE(Answered(nullptr, mb::YESNOCANCEL, QStringLiteral("Question?"),
                                  QStringLiteral("Warning")),
                         mb::IDYES);
            }
            QCOMPARE(Answered(&plain, mb::YESNO), mb::IDNO);
            QCOMPARE(Answered(&window, mb::OK), mb::IDOK);
        }
        QCOMPARE(scoped.size(), 2);
        QCOMPARE(scoped[0].owner, nullptr);
        QCOMPARE(scoped[0].caption, QStringLiteral("Warning"));
        QCOMPARE(scoped[1].owner, &plain);
        QCOMPARE(attached.size(), 1);
        QVERIFY(ShownForReal(nullptr));
        QVERIFY(ShownForReal(&plain));
        QCOMPARE(scoped.size(), 2);
    }

    // A responder left attached by a test goes with the window the test made, and a scope with
    // its block: neither can answer a box of whatever runs next.
    void aLeftResponderReachesNothingAfterItsWindow() {
        int answered = 0;
        {
            QWidget window;
            AttachMessageBoxResponder(&window, [&answered](const MessageBoxCall&) {
                ++answered;
                return mb::IDOK;
            });
            QCOMPARE(Answered(&window, mb::OK), mb::IDOK);
            const MessageBoxResponderScope scope([&answered](const MessageBoxCall&) {
                ++answered;
                return mb::IDOK;
            });
            QCOMPARE(Answered(nullptr, mb::OK), mb::IDOK);
        }
        QCOMPARE(answered, 2);
        QWidget next;
        QVERIFY(ShownForReal(&next));
        QVERIFY(ShownForReal(nullptr));
        QCOMPARE(answered, 2);
    }
};

QTEST_MAIN(tst_MessageBox)
#include "tst_MessageBox.moc"
