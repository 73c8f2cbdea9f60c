// SPDX-License-Identifier: MIT
// The About box: its texts, icon and dividing line, drops switched off while it exists, OK.
#include "settings/ZAboutDlg.h"

#include "platform/DialogBuilder.h"
#include "platform/DropSwitch.h"
#include "resources/ResourceImages.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

class AboutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void texts();
    void copyrightFitsItsLine();
    void showsIcon1001();
    void dividingLineIsDrawn();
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

void AboutTest::copyrightFitsItsLine() {
    ZAboutDlg dlg(nullptr);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QLabel* line = dlg.Static(22002);
    QVERIFY(line);
    QVERIFY(line->text().endsWith(QStringLiteral("authors")));
    // One line tall: a text wider than the label would wrap its last word out of sight.
    const int needed = line->fontMetrics().horizontalAdvance(line->text());
    QVERIFY2(needed <= line->contentsRect().width(),
             qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(line->contentsRect().width())));
    QVERIFY(line->geometry().right() < dlg.width());
}

void AboutTest::showsIcon1001() {
    ZAboutDlg dlg(nullptr);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* icon = qobject_cast<QLabel*>(DialogBuilder::Controls(&dlg).at(0));
    QVERIFY(icon);
    const QPixmap shown = icon->pixmap();
    QVERIFY(!shown.isNull());
    QCOMPARE(shown.toImage(), ResourceIcon(1001).pixmap(shown.size()).toImage());
    // The whole image is seen: the control is at least as large as the icon.
    QVERIFY(icon->width() >= shown.width() && icon->height() >= shown.height());
    QVERIFY(icon->isVisible());
}

void AboutTest::dividingLineIsDrawn() {
    ZAboutDlg dlg(nullptr);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QWidget* divider = DialogBuilder::Controls(&dlg).at(4);
    QVERIFY(divider->isVisible());
    QCOMPARE(divider->width(), dlg.width());
    QVERIFY(divider->height() > 0);
    const QImage img = dlg.grab().toImage();
    const QRgb ink = dlg.palette().color(QPalette::WindowText).rgb();
    QVERIFY(ink != dlg.palette().color(QPalette::Window).rgb());
    const int y = divider->geometry().top();
    for (int x : {0, dlg.width() / 2, dlg.width() - 1})
        QCOMPARE(img.pixel(x, y), ink);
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
    QTimer::singleShot(60000, &dlg, &QDialog::reject); // a failed click cannot hang the test
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
}

QTEST_MAIN(AboutTest)
#include "tst_ZAboutDlg.moc"
