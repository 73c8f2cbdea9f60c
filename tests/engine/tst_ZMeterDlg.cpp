// SPDX-License-Identifier: MIT
// The progress meter: its forms, the message kinds, the code table, status callbacks and Cancel.
#include "engine/ZMeterDlg.h"

#include "FrameClock.h"
#include "platform/DialogBuilder.h"
#include "platform/DropSwitch.h"
#include "platform/Gauge.h"
#include "platform/MessageBox.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <cstring>

namespace {

// A meter whose run records that it ran and ends as told.
class RecordingMeter : public ZMeterDlg {
public:
    using ZMeterDlg::ZMeterDlg;
    int runs = 0;
    int result = 1;

protected:
    void RunTask() override {
        ++runs;
        done(result);
    }
};

// A meter whose run goes on until it has seen two Cancel clicks, then ends by the flag.
class HoldingMeter : public ZMeterDlg {
public:
    using ZMeterDlg::ZMeterDlg;
    int clicks = 0;
    bool visibleAfterClicks = false;

protected:
    void RunTask() override {
        QElapsedTimer watchdog;
        watchdog.start();
        while (clicks < 2 && watchdog.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        visibleAfterClicks = isVisible();
        done(CancelFlag() ? 2 : 1);
    }
};

QPushButton* CancelButton(QWidget* dlg) {
    return qobject_cast<QPushButton*>(DialogBuilder::Control(dlg, 2));
}

} // namespace

class TestZMeterDlg : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void twoGaugeFormHasBothLinesAndGauges();
    void oneGaugeFormHasOnlyTheLowerGauge();
    void messageKinds_data();
    void messageKinds();
    void describeEngineCode_data();
    void describeEngineCode();
    void prepareUnzipCmdZeroesAndSetsTheMessageCallback();
    void statusCallbacksFillTheirLineAndGauge();
    void statusCallbacksReturnTheCancelFlag();
    void cancelTwiceOnlySetsTheFlag();
    void closeRequestAndEscapeOnlySetTheFlag();
    void runStartsByItselfOnceShown();
    void dropsAreOffWhileAMeterExists();
    void engineSeamReplacesAndRestores();

private:
    std::vector<MessageBoxCall> boxes_;
};

void TestZMeterDlg::cleanup() {
    ZMeterDlg::SetEngine({});
    boxes_.clear();
}

void TestZMeterDlg::twoGaugeFormHasBothLinesAndGauges() {
    ZMeterDlg dlg(nullptr, 20300);
    QVERIFY(dlg.UpperText() && dlg.LowerText());
    QVERIFY(dlg.UpperGauge() && dlg.LowerGauge());
    QVERIFY(dlg.UpperGauge()->Segmented());
    QVERIFY(!dlg.LowerGauge()->Segmented());
    QCOMPARE(dlg.UpperGauge()->DisplayText(), QString());
    QCOMPARE(dlg.LowerGauge()->DisplayText(), QStringLiteral("0%"));
    QCOMPARE(dlg.UpperGauge()->geometry(), DialogBuilder::Control(&dlg, 20301)->geometry());
    QCOMPARE(dlg.LowerGauge()->geometry(), DialogBuilder::Control(&dlg, 20302)->geometry());
    QCOMPARE(dlg.LowerGauge()->Minimum(), 0);
    QCOMPARE(dlg.LowerGauge()->Maximum(), 100);
    QVERIFY(CancelButton(&dlg));
}

void TestZMeterDlg::oneGaugeFormHasOnlyTheLowerGauge() {
    for (int form : {20600, 12345}) {
        ZMeterDlg dlg(nullptr, form);
        QVERIFY(dlg.UpperText());
        QVERIFY(!dlg.LowerText());
        QVERIFY(!dlg.UpperGauge());
        QVERIFY(dlg.LowerGauge());
        QCOMPARE(dlg.LowerGauge()->geometry(), DialogBuilder::Control(&dlg, 20302)->geometry());
        // A callback for the missing upper gauge still fills the one line and asks nothing more.
        QCOMPARE(ZMeterDlg::MinorStatusProc("x", 5, &dlg), 0);
        QCOMPARE(dlg.UpperText()->text(), QStringLiteral("x"));
    }
}

void TestZMeterDlg::messageKinds_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<QByteArray>("engineText");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("boxShown");
    QTest::addColumn<QString>("text");
    QTest::addColumn<unsigned>("style");
    QTest::addColumn<QString>("caption");

    const unsigned okStop = mb::OK | mb::ICONSTOP;
    const unsigned disk = mb::OKCANCEL | mb::ICONINFORMATION;
    const QString insert = QStringLiteral("Insert Disk");
    const QString error = QStringLiteral("Error");
    const QString warning = QStringLiteral("Warning");
    const QByteArray none;
    QTest::newRow("0 first disk") << 0 << -1 << 7 << none << 2 << true
                                  << "Please insert the first disk \nof the multi volume set"
                                  << disk << insert;
    QTest::newRow("0 last disk") << 0 << 4 << -1 << none << 1 << true
                                 << "Please insert the last disk \nof the multi volume set" << disk
                                 << insert;
    QTest::newRow("0 disk #3") << 0 << 3 << 5 << none << 1 << true
                               << "Please insert disk #3 \nof the multi volume set" << disk
                               << insert;
    QTest::newRow("1 volume of") << 1 << 2 << 4 << none << 1 << true
                                 << "Please insert disk volume 2 of 4" << disk << insert;
    QTest::newRow("2") << 2 << 0 << 0 << none << 1 << true << "Error opening Zip file" << okStop
                       << error;
    QTest::newRow("3") << 3 << 0 << 0 << none << 1 << true << "Error reading Zip file" << okStop
                       << error;
    QTest::newRow("4") << 4 << 0 << 0 << none << 1 << true << "Error writing Zip file" << okStop
                       << error;
    QTest::newRow("5") << 5 << 0 << 0 << none << 1 << true
                       << "Removable media is needed for Multi-Volume support" << okStop << error;
    QTest::newRow("6") << 6 << 0 << 0 << none << 1 << true
                       << "The same disk volume cannot be used\nas both the source and destination"
                       << okStop << error;
    QTest::newRow("7 formatting") << 7 << 0 << 0 << none << 4 << true << "Failure formatting disk"
                                  << (mb::ABORTRETRYIGNORE | mb::ICONSTOP) << error;
    QTest::newRow("7 wiping") << 7 << 1 << 0 << none << 5 << true << "Failure wiping disk"
                              << (mb::ABORTRETRYIGNORE | mb::ICONSTOP) << error;
    QTest::newRow("8 question") << 8 << 0 << 0 << QByteArray("Overwrite a.txt?") << 7 << true
                                << "Overwrite a.txt?" << (mb::YESNOCANCEL | mb::ICONQUESTION)
                                << warning;
    QTest::newRow("8 empty text") << 8 << 0 << 0 << QByteArray("") << 7 << false << "" << 0u
                                  << warning;
    QTest::newRow("9") << 9 << 0 << 0 << QByteArray("Trouble") << 2 << true << "Trouble"
                       << (mb::OKCANCEL | mb::ICONEXCLAMATION) << error;
    QTest::newRow("10") << 10 << 0 << 0 << none << 1 << true
                        << "Disk in drive not disk volume 1,\ninsert disk volume 1" << okStop
                        << error;
    QTest::newRow("11 code 3") << 11 << 3 << 0 << none << 1 << true << "Zip file structure invalid"
                               << okStop << error;
    QTest::newRow("11 code 99") << 11 << 99 << 0 << none << 1 << true << "Unknown Error" << okStop
                                << error;
    QTest::newRow("11 code 48") << 11 << 48 << 0 << none << 2 << false << "" << 0u << error;
    QTest::newRow("11 code 49") << 11 << 49 << 0 << none << 2 << false << "" << 0u << error;
    QTest::newRow("12") << 12 << 0 << 0 << QByteArray("Skipped ../x") << 1 << true << "Skipped ../x"
                        << (mb::OK | mb::ICONEXCLAMATION) << warning;
    QTest::newRow("12 null text") << 12 << 0 << 0 << QByteArray() << 1 << false << "" << 0u
                                  << warning;
    QTest::newRow("13") << 13 << 0 << 0 << QByteArray("Other") << 1 << true << "Other" << okStop
                        << error;
    QTest::newRow("300 UTF-8") << 300 << 0 << 0 << QByteArray("f\xC3\xBCr") << 1 << true
                               << QString::fromUtf8("f\xC3\xBCr") << okStop << error;
}

void TestZMeterDlg::messageKinds() {
    QFETCH(int, kind);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(QByteArray, engineText);
    QFETCH(int, answer);
    QFETCH(bool, boxShown);
    QFETCH(QString, text);
    QFETCH(unsigned, style);
    QFETCH(QString, caption);

    ZMeterDlg dlg(nullptr, 20300);
    AttachMessageBoxResponder(&dlg, [&](const MessageBoxCall& call) {
        boxes_.push_back(call);
        return answer;
    });
    char captionBuffer[DUNZIP_CAPTION_SIZE];
    std::memset(captionBuffer, 'x', sizeof captionBuffer);
    const char* textArg = engineText.isNull() ? nullptr : engineText.constData();
    const int got = ZMeterDlg::MessageDisplay(uint16_t(kind), 0, int16_t(a), int16_t(b), textArg,
                                              captionBuffer, &dlg);
    QCOMPARE(QString::fromLatin1(captionBuffer), caption);
    if (!boxShown) {
        QCOMPARE(boxes_.size(), size_t(0));
        QCOMPARE(got, 1);
        return;
    }
    QCOMPARE(boxes_.size(), size_t(1));
    QCOMPARE(boxes_[0].text, text);
    QCOMPARE(boxes_[0].caption, caption);
    QCOMPARE(boxes_[0].style, style);
    QCOMPARE(boxes_[0].owner, &dlg);
    QCOMPARE(got, answer);
}

void TestZMeterDlg::describeEngineCode_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("result");
    QTest::newRow("1") << 1 << "Cannot renter program" << -1;
    QTest::newRow("13") << 13 << "Missing or empty zip file" << -1;
    QTest::newRow("20 trailing blank") << 20 << "Unable to execute command " << -1;
    QTest::newRow("39") << 39 << "Bad CRC" << -1;
    QTest::newRow("40 no text") << 40 << "" << -1;
    QTest::newRow("44") << 44 << "Bad or missing password" << -1;
    QTest::newRow("48 no text") << 48 << "" << -1;
    QTest::newRow("49 goes on") << 49 << "" << 0;
    QTest::newRow("50") << 50 << "Disk full" << -1;
    QTest::newRow("22 unlisted") << 22 << "Unknown Error" << -1;
    QTest::newRow("65535 unlisted") << 65535 << "Unknown Error" << -1;
}

void TestZMeterDlg::describeEngineCode() {
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(int, result);
    ZMeterDlg dlg(nullptr, 20600);
    QString got = QStringLiteral("untouched");
    QCOMPARE(dlg.DescribeEngineCode(uint16_t(code), &got), result);
    QCOMPARE(got, text);
    QCOMPARE(dlg.DescribeEngineCode(uint16_t(code)), result);
}

void TestZMeterDlg::prepareUnzipCmdZeroesAndSetsTheMessageCallback() {
    ZMeterDlg dlg(nullptr, 20600);
    ENGINECMDSTRUCT cmd;
    std::memset(static_cast<void*>(&cmd), 0x5A, sizeof cmd);
    dlg.PrepareUnzipCmd(&cmd);
    QCOMPARE(cmd.StructSize, uint16_t(sizeof(ENGINECMDSTRUCT)));
    QVERIFY(cmd.MessageProc == &ZMeterDlg::MessageDisplay);
    QCOMPARE(cmd.MessageProcData, static_cast<void*>(&dlg));
    QCOMPARE(cmd.EngineAction, uint16_t(0));
    QCOMPARE(cmd.Reserved, uint16_t(0));
    QCOMPARE(cmd.ZipFileName, nullptr);
    QCOMPARE(cmd.ItemInfo, nullptr);
    QVERIFY(cmd.StatusProc == nullptr);
    QCOMPARE(cmd.PasswordFlag, uint16_t(0));
    QCOMPARE(cmd.PasswordPtr, nullptr);
    QCOMPARE(cmd.EngineMode, uint16_t(0));
    QCOMPARE(cmd.EntryCount, 0u);
}

void TestZMeterDlg::statusCallbacksFillTheirLineAndGauge() {
    // Every report comes at a frame of its own, so each reaches the screen as it is made.
    FrameClock clock(FrameClock::kEveryReport);
    ZMeterDlg dlg(nullptr, 20300);
    QCOMPARE(ZMeterDlg::MinorStatusProc("Inflating A.TXT", 42, &dlg), 0);
    QCOMPARE(dlg.UpperText()->text(), QStringLiteral("Inflating A.TXT"));
    QCOMPARE(dlg.UpperGauge()->Value(), 42);
    QCOMPARE(ZMeterDlg::MajorStatusProc("Item 1 of 2", 50, &dlg), 0);
    QCOMPARE(dlg.LowerText()->text(), QStringLiteral("Item 1 of 2"));
    QCOMPARE(dlg.LowerGauge()->Value(), 50);
    QCOMPARE(dlg.UpperGauge()->Value(), 42);
    // A null text empties the line; only the low 16 bits of the percentage count.
    QCOMPARE(ZMeterDlg::MinorStatusProc(nullptr, 0x10000 + 60, &dlg), 0);
    QCOMPARE(dlg.UpperText()->text(), QString());
    QCOMPARE(dlg.UpperGauge()->Value(), 60);
    ZMeterDlg::MajorStatusProc(nullptr, 250, &dlg);
    QCOMPARE(dlg.LowerText()->text(), QString());
    QCOMPARE(dlg.LowerGauge()->Value(), 100);
}

void TestZMeterDlg::statusCallbacksReturnTheCancelFlag() {
    ZMeterDlg dlg(nullptr, 20300);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::mouseClick(CancelButton(&dlg), Qt::LeftButton);
    QCOMPARE(ZMeterDlg::MinorStatusProc("a", 1, &dlg), 1);
    QCOMPARE(ZMeterDlg::MajorStatusProc("b", 2, &dlg), 1);
}

void TestZMeterDlg::cancelTwiceOnlySetsTheFlag() {
    HoldingMeter dlg(nullptr, 20600);
    auto click = [&dlg] {
        QTest::mouseClick(CancelButton(&dlg), Qt::LeftButton);
        QVERIFY(dlg.CancelFlag());
        ++dlg.clicks;
    };
    QTimer::singleShot(50, &dlg, click);
    QTimer::singleShot(100, &dlg, click);
    QCOMPARE(dlg.exec(), 2);
    QCOMPARE(dlg.clicks, 2);
    QVERIFY(dlg.visibleAfterClicks);
    QVERIFY(dlg.CancelFlag());
}

void TestZMeterDlg::closeRequestAndEscapeOnlySetTheFlag() {
    {
        ZMeterDlg dlg(nullptr, 20600);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(!dlg.close());
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.CancelFlag());
    }
    ZMeterDlg dlg(nullptr, 20600);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(dlg.isVisible());
    QVERIFY(dlg.CancelFlag());
}

void TestZMeterDlg::runStartsByItselfOnceShown() {
    RecordingMeter dlg(nullptr, 20600);
    QCoreApplication::processEvents();
    QCOMPARE(dlg.runs, 0);
    dlg.result = 2;
    QCOMPARE(dlg.exec(), 2);
    QCOMPARE(dlg.runs, 1);
    QVERIFY(!dlg.isVisible());
}

void TestZMeterDlg::dropsAreOffWhileAMeterExists() {
    QWidget frame;
    QWidget client;
    DropSwitch::Install(&frame, {&client, &frame});
    QVERIFY(frame.acceptDrops() && client.acceptDrops());
    {
        ZMeterDlg dlg(&frame, 20600);
        QVERIFY(!frame.acceptDrops());
        QVERIFY(!client.acceptDrops());
    }
    QVERIFY(frame.acceptDrops() && client.acceptDrops());
    // Without an installed switch nothing happens, and destroyed targets are forgotten.
    QWidget bare;
    bare.setAcceptDrops(true);
    {
        ZMeterDlg dlg(&bare, 20600);
        QVERIFY(bare.acceptDrops());
    }
    {
        QWidget owner;
        auto* gone = new QWidget;
        DropSwitch::Install(&owner, {gone});
        delete gone;
        ZMeterDlg dlg(&owner, 20600);
    }
}

void TestZMeterDlg::engineSeamReplacesAndRestores() {
    int calls = 0;
    ZMeterDlg::SetEngine([&](ENGINECMDSTRUCT* cmd) {
        ++calls;
        return uint16_t(cmd->EngineAction + 100);
    });
    ENGINECMDSTRUCT cmd;
    cmd.EngineAction = 2;
    QCOMPARE(ZMeterDlg::CallEngine(&cmd), uint16_t(102));
    QCOMPARE(calls, 1);
    ZMeterDlg::SetEngine({});
    cmd.StructSize = sizeof cmd;
    cmd.EngineAction = DUNZIP_ACTION_COUNT;
    cmd.ZipFileName = "/nonexistent/none.zip";
    QVERIFY(ZMeterDlg::CallEngine(&cmd) != 0);
    QCOMPARE(calls, 1);
}

QTEST_MAIN(TestZMeterDlg)
#include "tst_ZMeterDlg.moc"
