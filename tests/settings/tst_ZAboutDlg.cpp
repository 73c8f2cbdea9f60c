// SPDX-License-Identifier: MIT
// The About box: its texts, drops switched off while it exists, OK.
#include "settings/ZAboutDlg.h"

#include "platform/DialogBuilder.h"
#include "platform/DropSwitch.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

class AboutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void texts();
    void dropsOffWhileOpen();
    void okCloses();
};

void AboutTest::texts() {
    ZAboutDlg dlg(nullptr);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("About Quillbox Lite"));
    QVERIFY(dlg.Static(22001));
    QCOMPARE(dlg.Static(22001)->text(), QStringLiteral("Version 1.00"));
    QVERIFY(dlg.Static(22002)->text().startsWith("Copyright"));
    QCOMPARE(dlg.Static(22003)->text(), QString()); // no special build
    const QRegularExpression memory(QStringLiteral("^Free Memory: (\\d+) K$"));
    const auto m = memory.match(dlg.Static(22005)->text());
    QVERIFY2(m.hasMatch(), qPrintable(dlg.Static(22005)->text()));
    QVERIFY(m.captured(1).toULongLong() > 0);
    const QRegularExpression resources(QStringLiteral("^Free Resources: (\\d+)%$"));
    const auto r = resources.match(dlg.Static(22006)->text());
    QVERIFY2(r.hasMatch(), qPrintable(dlg.Static(22006)->text()));
    QVERIFY(r.captured(1).toInt() <= 100);
    bool found = false;
    for (QLabel* l : dlg.findChildren<QLabel*>())
        found = found || l->text() == QLatin1String("Quillbox Lite");
    QVERIFY(found);
}

void AboutTest::dropsOffWhileOpen() {
    QWidget frame, viewport;
    DropSwitch::Install(&frame, {&viewport, &frame});
    {
        ZAboutDlg dlg(&frame);
        QVERIFY(!frame.acceptDrops());
        QVERIFY(!viewport.acceptDrops());
    }
    QVERIFY(frame.acceptDrops());
    QVERIFY(viewport.acceptDrops());
}

void AboutTest::okCloses() {
    ZAboutDlg dlg(nullptr);
    auto* ok = qobject_cast<QPushButton*>(DialogBuilder::Control(&dlg, 1));
    QVERIFY(ok);
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QTimer::singleShot(0, ok, [ok] { QTest::mouseClick(ok, Qt::LeftButton); });
    QTimer::singleShot(5000, &dlg, &QDialog::reject); // a failed click cannot hang the test
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
}

QTEST_MAIN(AboutTest)
#include "tst_ZAboutDlg.moc"
