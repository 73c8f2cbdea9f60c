// SPDX-License-Identifier: MIT
// Widget tests of the message box: buttons, icons, default and escape buttons, captions, responder.
#include "platform/MessageBox.h"

#include <QApplication>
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

private Q_SLOTS:
    void cleanup() { SetMessageBoxResponder(nullptr); }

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
        SetMessageBoxResponder([&](const MessageBoxCall& call) {
            calls.append(call);
            return mb::IDRETRY;
        });
        QWidget owner;
        QCOMPARE(ShowMessageBox(&owner, QStringLiteral("Disk full"), QString(),
                                mb::RETRYCANCEL | mb::ICONSTOP),
                 mb::IDRETRY);
        QCOMPARE(ShowMessageBox(nullptr, QStringLiteral("Question?"), QStringLiteral("Warning"),
                                mb::YESNOCANCEL | mb::ICONQUESTION),
                 mb::IDRETRY);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!qobject_cast<QMessageBox*>(w), "the responder answers without a box");
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[0].owner, &owner);
        QCOMPARE(calls[0].text, QStringLiteral("Disk full"));
        QCOMPARE(calls[0].caption, QStringLiteral("Error"));
        QCOMPARE(calls[0].style, mb::RETRYCANCEL | mb::ICONSTOP);
        QCOMPARE(calls[1].caption, QStringLiteral("Warning"));

        SetMessageBoxResponder(nullptr);
        bool shown = false;
        QCOMPARE(Run(mb::OKCANCEL,
                     [&](QMessageBox* box) {
                         shown = true;
                         QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
                     }),
                 mb::IDCANCEL);
        QVERIFY(shown);
        QCOMPARE(calls.size(), 2);
    }
};

QTEST_MAIN(tst_MessageBox)
#include "tst_MessageBox.moc"
