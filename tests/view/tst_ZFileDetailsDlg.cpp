// SPDX-License-Identifier: MIT
// The File Details dialog: transfer of the seven column flags, its frame, OK, Cancel, Help, drops.
#include "view/ZFileDetailsDlg.h"

#include "platform/DialogBuilder.h"
#include "platform/DropSwitch.h"
#include "platform/HelpWindow.h"
#include "tests/platform/DialogDriver.h"
#include "tests/platform/HelpBookFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

QCheckBox* Box(QWidget& dlg, int id) {
    return qobject_cast<QCheckBox*>(DialogBuilder::Control(&dlg, id));
}

} // namespace

class TestZFileDetailsDlg : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheBuffer();
    void frameRunsAroundTheBoxes();
    void okWritesBack_data();
    void okWritesBack();
    void cancelChangesNothing();
    void helpOpensTheIndex();
    void dropsOffWhileItExists();
};

void TestZFileDetailsDlg::showsTheBuffer() {
    ColumnFlagArray flags{1, 0, 1, 0, 0, 1, 1};
    ZFileDetailsDlg dlg(nullptr, flags);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("File Details"));
    const QStringList texts{"&Date/Time", "&Original Size", "&Compressed Size",
                            "&Ratio",     "&Method",        "&Attributes",
                            "&Path"};
    for (std::size_t i = 0; i < flags.size(); ++i) {
        QCheckBox* box = Box(dlg, ZFileDetailsDlg::CheckBoxIds[i]);
        QVERIFY(box);
        QCOMPARE(box->text(), texts[int(i)]);
        QCOMPARE(box->isChecked(), flags[i] != 0);
    }
}

void TestZFileDetailsDlg::frameRunsAroundTheBoxes() {
    ColumnFlagArray flags{1, 1, 1, 1, 1, 1, 1};
    ZFileDetailsDlg dlg(nullptr, flags);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* group = dlg.findChild<QGroupBox*>();
    QVERIFY(group);
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect title =
        group->style()
            ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group)
            .translated(group->pos());
    const QRect content = group->contentsRect().translated(group->pos());
    for (int id : ZFileDetailsDlg::CheckBoxIds) {
        const QRect box = Box(dlg, id)->geometry();
        QVERIFY2(content.contains(box), qPrintable(QStringLiteral("%1").arg(id)));
        QVERIFY(box.top() > title.bottom());
    }
    // The frame stays inside the dialog.
    QVERIFY(group->geometry().top() >= 0);
    QVERIFY(dlg.rect().contains(group->geometry()));
}

void TestZFileDetailsDlg::okWritesBack_data() {
    QTest::addColumn<ColumnFlagArray>("before");
    QTest::addColumn<QList<int>>("toggle"); // check box numbers clicked
    QTest::addColumn<ColumnFlagArray>("after");
    QTest::newRow("uncheck all") << ColumnFlagArray{1, 1, 1, 1, 1, 1, 1}
                                 << QList<int>{20001, 20002, 20003, 20508, 20005, 20006, 20502}
                                 << ColumnFlagArray{0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("ratio and path on")
        << ColumnFlagArray{0, 0, 0, 0, 0, 0, 0} << QList<int>{20508, 20502}
        << ColumnFlagArray{0, 0, 0, 1, 0, 0, 1};
    // Any non-zero flag counts as shown and comes back as 1.
    QTest::newRow("non-zero flags") << ColumnFlagArray{5, 0, -1, 0, 0, 0, 0} << QList<int>{}
                                    << ColumnFlagArray{1, 0, 1, 0, 0, 0, 0};
}

void TestZFileDetailsDlg::okWritesBack() {
    QFETCH(ColumnFlagArray, before);
    QFETCH(QList<int>, toggle);
    QFETCH(ColumnFlagArray, after);
    ColumnFlagArray flags = before;
    ZFileDetailsDlg dlg(nullptr, flags);
    const int result = RunDriven(dlg, [toggle](QDialog& d) {
        for (int id : toggle)
            Click(d, id);
        Click(d, 1);
    });
    QCOMPARE(result, 1);
    QCOMPARE(flags, after);
}

void TestZFileDetailsDlg::cancelChangesNothing() {
    ColumnFlagArray flags{1, 1, 1, 1, 1, 1, 1};
    ZFileDetailsDlg dlg(nullptr, flags);
    const int result = RunDriven(dlg, [](QDialog& d) {
        Click(d, 20001);
        Click(d, 20502);
        Click(d, 2);
    });
    QCOMPARE(result, 2);
    QCOMPARE(flags, (ColumnFlagArray{1, 1, 1, 1, 1, 1, 1}));
}

void TestZFileDetailsDlg::helpOpensTheIndex() {
    ColumnFlagArray flags{1, 1, 1, 1, 1, 1, 1};
    ZFileDetailsDlg dlg(nullptr, flags);
    QVERIFY(HelpButtonShowsTheBook(dlg));
}

void TestZFileDetailsDlg::dropsOffWhileItExists() {
    QWidget frame, viewport;
    frame.setAcceptDrops(true);
    viewport.setAcceptDrops(true);
    DropSwitch::Install(&frame, {&viewport, &frame});
    {
        ColumnFlagArray flags{};
        ZFileDetailsDlg dlg(&frame, flags);
        QVERIFY(!frame.acceptDrops());
        QVERIFY(!viewport.acceptDrops());
    }
    QVERIFY(frame.acceptDrops());
    QVERIFY(viewport.acceptDrops());
}

QTEST_MAIN(TestZFileDetailsDlg)
#include "tst_ZFileDetailsDlg.moc"
