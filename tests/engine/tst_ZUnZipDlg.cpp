// SPDX-License-Identifier: MIT
// The extraction run through a scripted engine: the lines and gauges, the codes that end a run,
// the flags and the password handed over, and the dropped-files block a stand-in target gets.
#include "engine/ZUnZipDlg.h"

#include "FrameClock.h"
#include "MeterCase.h"
#include "RowsSource.h"
#include "ScriptedEngine.h"
#include "TargetWindow.h"
#include "platform/DialogBuilder.h"
#include "platform/Gauge.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <cstring>
#include <memory>

namespace {

// Runs the extraction dialog against a scripted engine and checks what the engine is handed, what
// exec returns and what a drop target receives. A typical case creates the engine first, fills a
// RowsSource, builds an options record, then constructs the dialog and calls exec. Hooks in
// onExtract look at the meter and the command while an engine call is still in progress; the
// engine's records of extracts, plans and run ends are read once exec has returned. Drop blocks
// are posted, so they arrive only when the event loop turns after the run, and the tests wait for
// them. The parent widget and the list of message boxes come from MeterCase.
ExtractionEntry Row(const QString& stored, uint32_t index) {
    return RowsSource::Row(stored, index);
}

// Rows A.TXT, B.TXT, ... with indexes 10, 11, ...
RowsSource Letters(int n) {
    RowsSource source;
    // The index differs from the position, so a mix-up of the two shows: for n = 3 the rows are
    // A.TXT with 10, B.TXT with 11 and C.TXT with 12. The names stay letters only up to n = 26.
    for (int i = 0; i < n; ++i)
        source.rows.push_back(
            Row(QString(QChar('A' + i)) + QStringLiteral(".TXT"), uint32_t(10 + i)));
    return source;
}

// Sets just the Extract box and the path; the other fields keep the record's own defaults, so a
// test changes only what it is about.
UNZIPOPTIONSSTRUCT Options(const QString& path = QStringLiteral("/tmp/out")) {
    UNZIPOPTIONSSTRUCT o;
    o.ExtractBox = 1;
    o.PathText = path;
    return o;
}

// The cast from the callback's untyped pointer is unchecked. It holds only as long as the run
// stores a ZMeterDlg pointer there; the address of another base or type would be misread without
// any warning.
ZMeterDlg* MeterOf(const ENGINECMDSTRUCT* cmd) {
    return static_cast<ZMeterDlg*>(cmd->MessageProcData);
}

// Presses the button with control number 2 on the meter. The click is handled before this returns,
// so a status report made right afterwards already sees the cancel.
void ClickCancel(const ENGINECMDSTRUCT* cmd) {
    QTest::mouseClick(qobject_cast<QPushButton*>(DialogBuilder::Control(MeterOf(cmd), 2)),
                      Qt::LeftButton);
}

// A run whose block cannot grow the failAt-th time (1-based) it is asked to; it grows the other
// times.
class ShortBlockDlg : public ZUnZipDlg {
public:
    using ZUnZipDlg::ZUnZipDlg;
    // Zero means no request is refused, because the count it is compared with is already 1 at the
    // first request.
    int failAt = 0;

protected:
    // Every request is counted, refused ones too, since the increment comes first. With failAt = 3
    // the first two reach the base class, the third returns false without touching the block, and
    // the fourth is passed on again.
    bool GrowBlock(DropBlock& block, qsizetype size) override {
        return ++asked_ != failAt && ZUnZipDlg::GrowBlock(block, size);
    }

private:
    int asked_ = 0;
};

} // namespace

// QtTest calls init and cleanup around every data row, and feeds a test from the slot of the same
// name ending in _data. Renaming one of such a pair without the other leaves the test without its
// columns, and its QFETCH then fails.
class TestZUnZipDlg : public MeterCase {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void formAndCaption();
    void lowerLineAndGaugeBeforeEachCall_data();
    void lowerLineAndGaugeBeforeEachCall();
    void upperLineFollowsTheEngineStatus();
    void codesThatEndOrGoOn_data();
    void codesThatEndOrGoOn();
    void cancelReachesTheEngineAndEndsTheRun();
    void noSelectedRowDoesNothing();
    void flagsHandedToTheEngine_data();
    void flagsHandedToTheEngine();
    void fullPaths_data();
    void fullPaths();
    void blockLayoutAndQueuedDelivery();
    void noTargetNoBlock();
    void targetGoneBeforeDeliveryGetsNothing();
    void blockThatCannotGrowKeepsWhatItHas();
    void passwordGoesWithEveryEntryAndIsWiped();
    void emptyPasswordLeavesTheFlagZero();
    void passwordIsCutToWholeCharacters_data();
    void passwordIsCutToWholeCharacters();
};

void TestZUnZipDlg::init() {
    StartCase();
}

void TestZUnZipDlg::cleanup() {
    EndCase();
}

// The widgets are read inside the engine call, while the run is showing them, and compared after
// exec. A failed QCOMPARE in the hook would leave only the hook, not the test. If the engine were
// not called at all, the empty caption and the false flag would fail the checks.
void TestZUnZipDlg::formAndCaption() {
    ScriptedEngine engine;
    RowsSource source = Letters(1);
    QString caption;
    bool bothGauges = false;
    engine.onExtract = [&](int, ENGINECMDSTRUCT* cmd) {
        ZMeterDlg* meter = MeterOf(cmd);
        caption = meter->windowTitle();
        bothGauges = meter->UpperGauge() && meter->LowerGauge() && meter->UpperText() &&
                     meter->LowerText() && meter->UpperGauge()->Segmented();
    };
    ZUnZipDlg dlg(parent_, &source, 20300, Options());
    QCOMPARE(dlg.exec(), 1);
    QCOMPARE(caption, QStringLiteral("UnZip Status"));
    QVERIFY(bothGauges);
}

// The expected gauge is the whole percent rounded down, counting the entry about to start: the
// second of three gives 200 / 3 = 66, and the only entry of one already shows 100.
void TestZUnZipDlg::lowerLineAndGaugeBeforeEachCall_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<int>>("gauges");
    QTest::newRow("one") << 1 << QStringList{"Item 1 of 1"} << QList<int>{100};
    QTest::newRow("three") << 3 << QStringList{"Item 1 of 3", "Item 2 of 3", "Item 3 of 3"}
                           << QList<int>{33, 66, 100};
    QTest::newRow("four") << 4
                          << QStringList{"Item 1 of 4", "Item 2 of 4", "Item 3 of 4", "Item 4 of 4"}
                          << QList<int>{25, 50, 75, 100};
}

void TestZUnZipDlg::lowerLineAndGaugeBeforeEachCall() {
    // Every report comes at a frame of its own, so each reaches the screen as it is made.
    FrameClock clock(FrameClock::kEveryReport);
    QFETCH(int, n);
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, gauges);
    ScriptedEngine engine;
    RowsSource source = Letters(n);
    QStringList seenLines;
    QList<int> seenGauges;
    // The hook runs within the entry's own call, so what it reads must have been set before the
    // engine was called for that entry.
    engine.onExtract = [&](int, ENGINECMDSTRUCT* cmd) {
        seenLines << MeterOf(cmd)->LowerText()->text();
        seenGauges << MeterOf(cmd)->LowerGauge()->Value();
    };
    ZUnZipDlg dlg(parent_, &source, 20300, Options());
    QCOMPARE(dlg.exec(), 1);
    QCOMPARE(seenLines, lines);
    QCOMPARE(seenGauges, gauges);
    // The rows are fetched once for the whole run, however many entries follow.
    QCOMPARE(source.asked, 1);
    // The message argument can be evaluated even when the check passes, so the conditional keeps
    // faults[0] from being read on an empty list.
    QVERIFY2(engine.faults.empty(), engine.faults.empty() ? "" : engine.faults[0].c_str());
}

void TestZUnZipDlg::upperLineFollowsTheEngineStatus() {
    // Every report comes at a frame of its own, so each reaches the screen as it is made.
    FrameClock clock(FrameClock::kEveryReport);
    ScriptedEngine engine;
    RowsSource source = Letters(2);
    QStringList lines;
    QList<int> gauges;
    // The call number k starts at 1, so the two calls report 40 and 80 percent.
    engine.onExtract = [&](int k, ENGINECMDSTRUCT* cmd) {
        // The first name differs from its row's, A.TXT, which shows that the upper line takes the
        // text of the engine's report and not that of the row.
        const QByteArray name = k == 1 ? "DOCS/README.TXT" : "B.TXT";
        // An answer of 0 tells the engine to carry on; a cancelled run answers 1.
        QCOMPARE(cmd->StatusProc(name.constData(), 40 * k, cmd->StatusProcData), 0);
        lines << MeterOf(cmd)->UpperText()->text();
        gauges << MeterOf(cmd)->UpperGauge()->Value();
        // A report without text empties the upper line. The gauge is not sampled after it, so two
        // calls give four lines but only two gauge values.
        cmd->StatusProc(nullptr, 100, cmd->StatusProcData);
        lines << MeterOf(cmd)->UpperText()->text();
    };
    ZUnZipDlg dlg(parent_, &source, 20300, Options());
    QCOMPARE(dlg.exec(), 1);
    QCOMPARE(lines, QStringList({"DOCS/README.TXT", "", "B.TXT", ""}));
    QCOMPARE(gauges, QList<int>({40, 80}));
}

// The calls column is the number of entries the engine is asked for. A run that ends at entry k
// has calls = k, and the codes after that one are never used.
void TestZUnZipDlg::codesThatEndOrGoOn_data() {
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<int>("calls");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("dropped");
    const QString a = QStringLiteral("/tmp/out/A.TXT"), b = QStringLiteral("/tmp/out/B.TXT"),
                  c = QStringLiteral("/tmp/out/C.TXT");
    QTest::newRow("all done") << QList<int>{0, 0, 0} << 3 << 1 << QStringList{a, b, c};
    QTest::newRow("second fails with 13") << QList<int>{0, 13, 0} << 2 << 2 << QStringList{a};
    QTest::newRow("49 goes on, not dropped") << QList<int>{0, 49, 0} << 3 << 1 << QStringList{a, c};
    // The same code gives 1 in the row above, where a later entry succeeds, and 2 here, where none
    // follows. The two paths extracted before it are still dropped.
    QTest::newRow("49 last ends with 2") << QList<int>{0, 0, 49} << 3 << 2 << QStringList{a, b};
    QTest::newRow("40 ends the run") << QList<int>{0, 40, 0} << 2 << 2 << QStringList{a};
    // Even with nothing extracted the target gets a block, one with an empty list of names.
    QTest::newRow("first fails: empty drop") << QList<int>{15, 0, 0} << 1 << 2 << QStringList{};
    QTest::newRow("44 wrong password ends") << QList<int>{44, 0, 0} << 1 << 2 << QStringList{};
}

void TestZUnZipDlg::codesThatEndOrGoOn() {
    QFETCH(QList<int>, codes);
    QFETCH(int, calls);
    QFETCH(int, result);
    QFETCH(QStringList, dropped);
    ScriptedEngine engine;
    for (int code : codes)
        engine.extractCodes.push_back(uint16_t(code));
    RowsSource source = Letters(3);
    TargetWindow window;
    {
        // The dialog is gone at the closing brace, before the block is waited for, so the delivery
        // must not depend on the dialog still existing.
        ZUnZipDlg dlg(parent_, &source, 20300, Options(), window.Target());
        QCOMPARE(dlg.exec(), result);
        // Result 2 alone does not mean the flag is set. For codes 0, 13, 0 the run stops at 13 and
        // the flag is true; for 0, 0, 49 the result is also 2, but the last code used is 49 and
        // the flag stays false.
        QCOMPARE(dlg.CancelFlag(), result == 2 && codes.at(calls - 1) != 49);
    }
    QCOMPARE(int(engine.extracts.size()), calls);
    // The engine is told once that the run is over, after its last entry, however it ended.
    QCOMPARE(engine.runEnds, std::vector<size_t>{size_t(calls)});
    // And once, before the first, which entries it will extract: every row, however it ends.
    QCOMPARE(engine.plans.size(), size_t(1));
    // The first member is the number of entries already extracted when the plan arrived, so 0
    // places it ahead of them all.
    QCOMPARE(engine.plans[0].first, size_t(0));
    QCOMPARE(engine.plans[0].second, std::vector<uint32_t>({10, 11, 12}));
    for (int k = 0; k < calls; ++k)
        QCOMPARE(engine.extracts[size_t(k)].cmd.ItemIndex, uint32_t(10 + k));
    // Turns the event loop until the posted block arrives or the wait times out. The names can be
    // read only after this.
    QTRY_COMPARE(window.blocks.size(), size_t(1));
    QCOMPARE(window.Names(), dropped);
    QVERIFY(boxes_.empty()); // the run itself tells no code
}

void TestZUnZipDlg::cancelReachesTheEngineAndEndsTheRun() {
    ScriptedEngine engine;
    RowsSource source = Letters(3);
    TargetWindow window;
    // Starts at a value that is neither of the callback's answers, so a hook that never reached
    // the second entry would be noticed.
    int answer = -1;
    // As the engine does: the status callback's answer makes it give up with 40.
    engine.onExtract = [&](int k, ENGINECMDSTRUCT* cmd) {
        if (k != 2)
            return;
        // The click has to come before the report: the callback's answer tells whether a cancel
        // has already been made.
        ClickCancel(cmd);
        answer = cmd->StatusProc("B.TXT", 10, cmd->StatusProcData);
        // The codes are set while the second call is in progress, so this relies on the scripted
        // engine looking up its code after the hook returns. The 40 belongs to this second call,
        // the 0 to the first.
        engine.extractCodes = {0, 40};
    };
    {
        ZUnZipDlg dlg(parent_, &source, 20300, Options(), window.Target());
        QCOMPARE(dlg.exec(), 2);
        QVERIFY(dlg.CancelFlag());
    }
    QCOMPARE(answer, 1);
    QCOMPARE(engine.extracts.size(), size_t(2));
    QTRY_COMPARE(window.blocks.size(), size_t(1));
    QCOMPARE(window.Names(), QStringList{"/tmp/out/A.TXT"});
}

// With no rows the run returns 2 without a single engine call, not even the one that ends a run.
// The dialog's copy of the password must be wiped on this early way out as well.
void TestZUnZipDlg::noSelectedRowDoesNothing() {
    ScriptedEngine engine;
    RowsSource source;
    TargetWindow window;
    UNZIPOPTIONSSTRUCT options = Options();
    options.SetPassword(QStringLiteral("pw"));
    ZUnZipDlg dlg(parent_, &source, 20300, options, window.Target());
    QCOMPARE(dlg.exec(), 2);
    QCOMPARE(source.asked, 1);
    QVERIFY(engine.extracts.empty());
    QVERIFY(engine.runEnds.empty());
    QVERIFY(!dlg.Options().HasPassword());
    // That nothing arrives cannot be polled for, so a fixed wait gives a wrongly posted block time
    // to show up.
    QTest::qWait(50);
    QCoreApplication::processEvents();
    QVERIFY(window.blocks.empty());
    QVERIFY(boxes_.empty());
}

namespace {
// The options' boxes and the record fields they must give.
struct FlagCase {
    // The rows below fill these fields by position, so {1, 0, 1, 0, 0} means freshen with restore.
    // Reordering the fields would silently change what the rows mean.
    uint16_t freshen, update, restore, overwrite, lf;
};
} // namespace

void TestZUnZipDlg::flagsHandedToTheEngine_data() {
    QTest::addColumn<int>("freshen");
    QTest::addColumn<int>("update");
    QTest::addColumn<int>("restore");
    QTest::addColumn<int>("overwrite");
    QTest::addColumn<int>("lf");
    const std::pair<const char*, FlagCase> rows[] = {
        {"extract, no dirs", {0, 0, 0, 0, 0}},
        {"freshen", {1, 0, 1, 0, 0}},
        {"update", {0, 1, 1, 0, 0}},
        {"overwrite", {0, 0, 1, 1, 0}},
        {"lf to crlf, no dirs", {0, 0, 0, 0, 1}},
        {"everything", {1, 1, 1, 1, 1}},
    };
    // The values are cast to int because the type streamed into a row must match the one its
    // column was declared with.
    for (const auto& [name, c] : rows)
        QTest::newRow(name) << int(c.freshen) << int(c.update) << int(c.restore) << int(c.overwrite)
                            << int(c.lf);
}

void TestZUnZipDlg::flagsHandedToTheEngine() {
    QFETCH(int, freshen);
    QFETCH(int, update);
    QFETCH(int, restore);
    QFETCH(int, overwrite);
    QFETCH(int, lf);
    ScriptedEngine engine;
    RowsSource source;
    source.archive = QStringLiteral("/home/u/a b.zip");
    // The indexes are out of order, so sorting them would fail the test, and 70000 does not fit 16
    // bits: cut to that width it would arrive as 4464.
    source.rows = {Row(QStringLiteral("X"), 7), Row(QStringLiteral("d/Y"), 2),
                   Row(QStringLiteral("Z"), 70000)};
    UNZIPOPTIONSSTRUCT o = Options(QStringLiteral("/home/u/dest dir"));
    // Extract is chosen only when neither freshen nor update is. The row with everything set has
    // both of those on, and both flags must still reach the engine.
    o.ExtractBox = uint16_t(freshen || update ? 0 : 1);
    o.FreshenBox = uint16_t(freshen);
    o.UpdateBox = uint16_t(update);
    o.RestoreBox = uint16_t(restore);
    o.OverwriteBox = uint16_t(overwrite);
    o.LfToCrLfBox = uint16_t(lf);
    ZUnZipDlg dlg(parent_, &source, 20300, o);
    QCOMPARE(dlg.exec(), 1);
    QVERIFY2(engine.faults.empty(), engine.faults.empty() ? "" : engine.faults[0].c_str());
    QCOMPARE(engine.extracts.size(), size_t(3));
    const uint32_t indexes[] = {7, 2, 70000};
    // The run is announced with the rows' entries and the flags its entries are decoded by.
    QCOMPARE(engine.plans.size(), size_t(1));
    QCOMPARE(engine.plans[0].second, std::vector<uint32_t>(std::begin(indexes), std::end(indexes)));
    QCOMPARE(int(engine.planCmds[0].LfToCrLfFlag), lf);
    QCOMPARE(engine.planCmds[0].ItemInfo, nullptr);
    for (size_t k = 0; k < 3; ++k) {
        const ScriptedExtract& e = engine.extracts[k];
        QCOMPARE(e.cmd.EngineAction, DUNZIP_ACTION_EXTRACT);
        QCOMPARE(e.cmd.ItemIndex, indexes[k]);
        QCOMPARE(e.zip, std::string("/home/u/a b.zip"));
        QCOMPARE(e.dest, std::string("/home/u/dest dir"));
        QCOMPARE(int(e.cmd.FreshenFlag), freshen);
        QCOMPARE(int(e.cmd.UpdateFlag), update);
        QCOMPARE(int(e.cmd.OverwriteFlag), overwrite);
        // The two directory flags carry the opposite of the Restore box and change together:
        // restore 1 gives 0 in both, restore 0 gives 1 in both.
        QCOMPARE(int(e.cmd.NoDirsA), restore ? 0 : 1);
        QCOMPARE(int(e.cmd.NoDirsB), restore ? 0 : 1);
        QCOMPARE(int(e.cmd.LfToCrLfFlag), lf);
        QCOMPARE(int(e.cmd.EngineMode), 2);
        QCOMPARE(int(e.cmd.Reserved), 0);
    }
}

// Without restore only the part after the stored name's last slash is kept; with it the whole
// stored name follows the destination. Exactly one slash joins the two, so a destination of / or
// one with a trailing slash gets no second one.
void TestZUnZipDlg::fullPaths_data() {
    QTest::addColumn<QString>("pathText");
    QTest::addColumn<int>("restore");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("full");
    QTest::newRow("no dirs") << "/tmp/out" << 0 << "DOCS/README.TXT"
                             << "/tmp/out/README.TXT";
    QTest::newRow("dirs") << "/tmp/out" << 1 << "DOCS/README.TXT"
                          << "/tmp/out/DOCS/README.TXT";
    QTest::newRow("deep dirs") << "/o" << 1 << "a/b/c/f.c"
                               << "/o/a/b/c/f.c";
    QTest::newRow("no dir part") << "/tmp/out" << 1 << "README.TXT"
                                 << "/tmp/out/README.TXT";
    QTest::newRow("the root") << "/" << 1 << "DOCS/README.TXT"
                              << "/DOCS/README.TXT";
    QTest::newRow("trailing slash") << "/tmp/out/" << 0 << "D/R"
                                    << "/tmp/out/R";
    // The destination is 5 + 120 = 125 characters, and with /sub/ and the 200-character name the
    // full path comes to 330. It must come through uncut.
    const QString longDir = QStringLiteral("/tmp/") + QString(120, QLatin1Char('d'));
    const QString longName = QString(200, QLatin1Char('n'));
    QTest::newRow("beyond 79 characters")
        << longDir << 1 << "sub/" + longName << longDir + "/sub/" + longName;
    QTest::newRow("not ASCII") << QStringLiteral("/tmp/ausgabe") << 1
                               << QStringLiteral("Bücher/Übersicht.txt")
                               << QStringLiteral("/tmp/ausgabe/Bücher/Übersicht.txt");
}

void TestZUnZipDlg::fullPaths() {
    QFETCH(QString, pathText);
    QFETCH(int, restore);
    QFETCH(QString, stored);
    QFETCH(QString, full);
    ScriptedEngine engine;
    RowsSource source;
    source.rows = {Row(stored, 3)};
    UNZIPOPTIONSSTRUCT o = Options(pathText);
    o.RestoreBox = uint16_t(restore);
    // The path is checked on the static function first and then in the delivered block, so the two
    // cannot drift apart.
    QCOMPARE(ZUnZipDlg::FullPath(o, source.rows[0]), full);
    TargetWindow window;
    {
        ZUnZipDlg dlg(parent_, &source, 20300, o, window.Target());
        QCOMPARE(dlg.exec(), 1);
    }
    QTRY_COMPARE(window.blocks.size(), size_t(1));
    QCOMPARE(window.Names(), QStringList{full});
}

void TestZUnZipDlg::blockLayoutAndQueuedDelivery() {
    ScriptedEngine engine;
    RowsSource source = Letters(2);
    TargetWindow window;
    {
        ZUnZipDlg dlg(parent_, &source, 20300, Options(QStringLiteral("/o")),
                      window.Target(QPoint(-5, 300), false));
        QCOMPARE(dlg.exec(), 1);
        // Posted, never delivered from inside the run.
        QVERIFY(window.blocks.empty());
    }
    QTRY_COMPARE(window.blocks.size(), size_t(1));
    // Four 16-bit little-endian words come first: 8, then -5 as fb ff, then 300 as 2c 01 (0x012c),
    // then 0. Each path ends in a zero byte and one more zero ends the list: 8 + 9 + 9 + 1 = 27.
    // The length is given explicitly because the bytes contain zeros, at which a plain C string
    // would stop.
    QByteArray expected("\x08\x00\xfb\xff\x2c\x01\x00\x00/o/A.TXT\0/o/B.TXT\0\0", 27);
    QCOMPARE(window.blocks[0].Bytes(), expected);
    QCOMPARE(window.blocks[0].Point(), QPoint(-5, 300));
    // The false passed to Target above comes out as true here, and as a zero last header word.
    QVERIFY(window.blocks[0].InClientArea());
    // The block is one a receiver accepts as it would from another program.
    QVERIFY(DropBlock::FromBytes(window.blocks[0].Bytes()).has_value());
    // Lets the event loop turn once more, so that a second delivery of the same block would be
    // seen.
    QTest::qWait(20);
    QCOMPARE(window.blocks.size(), size_t(1));
}

void TestZUnZipDlg::noTargetNoBlock() {
    ScriptedEngine engine;
    RowsSource source = Letters(2);
    TargetWindow window;
    DropTarget noDeliver = window.Target();
    noDeliver.Deliver = nullptr;
    // Covers a target with nothing set and one that has its window but no function to deliver
    // with. Either way the extraction itself runs normally, so the shared engine counts 2 + 2 = 4
    // extracts.
    for (const DropTarget& t : {DropTarget{}, noDeliver}) {
        ZUnZipDlg dlg(parent_, &source, 20300, Options(), t);
        QCOMPARE(dlg.exec(), 1);
    }
    QTest::qWait(20);
    QVERIFY(window.blocks.empty());
    QCOMPARE(engine.extracts.size(), size_t(4));
}

void TestZUnZipDlg::targetGoneBeforeDeliveryGetsNothing() {
    ScriptedEngine engine;
    RowsSource source = Letters(1);
    auto window = std::make_unique<TargetWindow>();
    bool delivered = false;
    // The delivery function needs nothing from the window and would work without it, so only the
    // run's own regard for the window's lifetime can keep it from being called.
    DropTarget target{window.get(), [&delivered](DropBlock) { delivered = true; }, {}, false};
    {
        ZUnZipDlg dlg(parent_, &source, 20300, Options(), target);
        QCOMPARE(dlg.exec(), 1);
    }
    // The window is destroyed before the event loop turns again, which places its end between the
    // posting of the block and its delivery.
    window.reset();
    QTest::qWait(20);
    QVERIFY(!delivered);
}

void TestZUnZipDlg::blockThatCannotGrowKeepsWhatItHas() {
    ScriptedEngine engine;
    RowsSource source = Letters(4);
    TargetWindow window;
    {
        ShortBlockDlg dlg(parent_, &source, 20300, Options(), window.Target());
        // The block is asked to grow once per path here, so the third request is the one for
        // C.TXT.
        dlg.failAt = 3;
        QCOMPARE(dlg.exec(), 1);
    }
    // The extraction goes on; the fourth path, which would fit again, does not follow a hole.
    QCOMPARE(engine.extracts.size(), size_t(4));
    QTRY_COMPARE(window.blocks.size(), size_t(1));
    QCOMPARE(window.Names(), QStringList({"/tmp/out/A.TXT", "/tmp/out/B.TXT"}));
    QVERIFY(DropBlock::FromBytes(window.blocks[0].Bytes()).has_value());
}

void TestZUnZipDlg::passwordGoesWithEveryEntryAndIsWiped() {
    ScriptedEngine engine;
    RowsSource source = Letters(3);
    UNZIPOPTIONSSTRUCT o = Options();
    o.SetPassword(QStringLiteral("s3cret pw"));
    std::vector<const char*> pointers;
    engine.onExtract = [&](int, ENGINECMDSTRUCT* cmd) { pointers.push_back(cmd->PasswordPtr); };
    // The run ends on a failure at the second of three entries, so the wipe is checked on a run
    // that did not complete.
    engine.extractCodes = {0, 44};
    ZUnZipDlg dlg(parent_, &source, 20300, o);
    QCOMPARE(dlg.exec(), 2);
    QCOMPARE(engine.extracts.size(), size_t(2));
    for (const ScriptedExtract& e : engine.extracts) {
        QCOMPARE(int(e.cmd.PasswordFlag), 1);
        QCOMPARE(e.password, std::string("s3cret pw"));
    }
    QCOMPARE(pointers[0], pointers[1]);
    // The run's copy, where the engine read it, holds nothing of it any more.
    const char* copy = dlg.Options().PasswordText;
    // The casts make QCOMPARE compare addresses; given two const char pointers it would compare
    // the text they point to.
    QCOMPARE(static_cast<const void*>(pointers[0]), static_cast<const void*>(copy));
    const char zeros[UNZIPOPTIONSSTRUCT::kPasswordSize] = {};
    // Compares the whole buffer and not just the text up to the first zero, so remains behind a
    // cleared first byte would be found.
    QVERIFY(std::memcmp(copy, zeros, sizeof zeros) == 0);
    // The caller's record is its own to wipe.
    QCOMPARE(QByteArray(o.PasswordText), QByteArray("s3cret pw"));
    o.WipePassword();
    QVERIFY(std::memcmp(o.PasswordText, zeros, sizeof zeros) == 0);
}

void TestZUnZipDlg::emptyPasswordLeavesTheFlagZero() {
    ScriptedEngine engine;
    RowsSource source = Letters(2);
    UNZIPOPTIONSSTRUCT o = Options();
    // An empty password counts as none: the engine gets a flag of 0 and a null pointer, not a
    // pointer to an empty string.
    o.SetPassword(QString());
    ZUnZipDlg dlg(parent_, &source, 20300, o);
    QCOMPARE(dlg.exec(), 1);
    QCOMPARE(engine.extracts.size(), size_t(2));
    for (const ScriptedExtract& e : engine.extracts) {
        QCOMPARE(int(e.cmd.PasswordFlag), 0);
        QCOMPARE(e.cmd.PasswordPtr, nullptr);
    }
}

void TestZUnZipDlg::passwordIsCutToWholeCharacters_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("kept");
    QTest::newRow("short") << "abc" << QByteArray("abc");
    QTest::newRow("65 kept") << QString(65, 'x') << QByteArray(65, 'x');
    QTest::newRow("70 cut to 65") << QString(70, 'y') << QByteArray(65, 'y');
    // Characters, not bytes: every one of 65 is kept, however long its UTF-8.
    const QString e = QStringLiteral("é");
    // One character here is a surrogate pair in the QString, so a limit counted in 16-bit units
    // would cut too early or split the pair.
    const QString clef = QString::fromUcs4(U"\U0001D11E"); // four bytes, two 16-bit units
    QTest::newRow("40 two-byte kept") << e.repeated(40) << e.repeated(40).toUtf8();
    QTest::newRow("last character two bytes")
        << QString(64, 'a') + e << QByteArray(64, 'a') + e.toUtf8();
    QTest::newRow("70 two-byte cut to 65") << e.repeated(70) << e.repeated(65).toUtf8();
    // 65 characters of four bytes make 260 bytes, so the password buffer needs at least 261 with
    // the closing zero. Making it smaller breaks this row first.
    QTest::newRow("66 four-byte cut to 65") << clef.repeated(66) << clef.repeated(65).toUtf8();
    // The 66th character is dropped whole; keeping its first 16-bit unit would leave half a pair,
    // which has no valid UTF-8 form.
    QTest::newRow("a four-byte 66th") << QString(65, 'a') + clef << QByteArray(65, 'a');
}

void TestZUnZipDlg::passwordIsCutToWholeCharacters() {
    QFETCH(QString, typed);
    QFETCH(QByteArray, kept);
    UNZIPOPTIONSSTRUCT o;
    // Leaves no zero byte anywhere in the buffer, so the one that ends the new text must be
    // written by SetPassword itself.
    std::memset(o.PasswordText, 'z', sizeof o.PasswordText);
    o.SetPassword(typed);
    QCOMPARE(QByteArray(o.PasswordText), kept);
    // Nothing of an earlier, longer password is left behind the new one.
    for (size_t i = size_t(kept.size()); i < sizeof o.PasswordText; ++i)
        QCOMPARE(o.PasswordText[i], '\0');
}

// Supplies the program's main. The class is declared with Q_OBJECT in a .cpp file, so the moc file
// has to be included after it, or its meta-object code would be missing at link time.
QTEST_MAIN(TestZUnZipDlg)
#include "tst_ZUnZipDlg.moc"
