// SPDX-License-Identifier: MIT
// The listing reader: readings into a stand-in target and into a list, through a scripted and
// through the real engine.
#include "engine/ZReadDlg.h"

#include "FrameClock.h"
#include "ScriptedEngine.h"
#include "platform/DialogBuilder.h"
#include "platform/Gauge.h"
#include "platform/MessageBox.h"
#include "platform/MessageBoxResponderScope.h"
#include "view/ZReadSort.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// The archive window: counts the close requests the list posts to it.
class ArchiveWindow : public QWidget {
public:
    // The list posts its request, so the count rises only once events are processed; the tests
    // wait for it with QTRY_COMPARE.
    int closeRequests = 0;

protected:
    // Counts first and then lets the base class accept the event, so the window really closes as
    // it would in use.
    void closeEvent(QCloseEvent* e) override {
        ++closeRequests;
        QWidget::closeEvent(e);
    }
};

// An archive window, its view window and the list, as the program nests them.
struct ListFixture {
    ArchiveWindow window;
    // Owned by the window through Qt's parent chain. The fixture has no destructor of its own:
    // destroying it destroys the window, then the view and the list with it.
    QWidget* view = new QWidget(&window);
    ZReadSort* list;
    // Members are set up in the order they are declared, so the window and the view exist by the
    // time the list is made. Keep list declared after view.
    explicit ListFixture(const QString& path) : list(new ZReadSort(view, 1000, path)) {
        window.show();
    }
    // Gives the names in row order, which is the sorted order and not necessarily that of the
    // archive.
    QStringList Names() const {
        QStringList names;
        for (int i = 0; i < list->Count(); ++i)
            names << list->RecordOf(i)->FileName;
        return names;
    }
};

// The defaults of 100 and 50 bytes make totals easy to foresee: two plain entries give a total
// size of 200. Code 0 means that the engine reports success for the entry.
ScriptedEntry Entry(const char* name, int64_t original = 100, int64_t compressed = 50,
                    uint16_t code = 0) {
    ScriptedEntry e;
    e.name = name;
    e.original = original;
    e.compressed = compressed;
    e.code = code;
    return e;
}

// Names count from 1, while places in engine.entries count from 0: F3.TXT is entries[2]. With n of
// 0 nothing is added.
void AddNames(ScriptedEngine& engine, int n) {
    for (int i = 1; i <= n; ++i)
        engine.entries.push_back(Entry(qPrintable(QStringLiteral("F%1.TXT").arg(i))));
}

// A listing target with nothing of a list: it writes down each call the reader makes.
class RecordingTarget : public ListingTarget {
public:
    // Compared as a whole with ExpectedCalls, so a missing, extra or misplaced call fails the case
    // just as a wrong value does.
    QStringList calls;

    void ResetListing() override { calls << QStringLiteral("reset"); }
    // Comes once the count is known and before the first entry, so a real list can make room ahead
    // of the rows.
    void PrepareListing(uint32_t count) override {
        calls << QStringLiteral("prepare %1").arg(count);
    }
    // The name is copied now: the engine's text is gone after the call.
    void AddListingEntry(const ENGINEITEMSTRUCT& item) override {
        calls
            << QStringLiteral("add %1 %2").arg(item.Index).arg(QString::fromUtf8(item.StoredName));
    }
    // Written down even after a failed or cancelled reading; the expected lists have it last in
    // each case.
    void FinishListing() override { calls << QStringLiteral("finish"); }
};

// The calls a reading of F1.TXT, F2.TXT... makes: reset, the count when it was read, the first
// added entries, and always the finish.
QStringList ExpectedCalls(int prepared, int added) {
    QStringList calls{QStringLiteral("reset")};
    // A negative value leaves the line out, for a count that failed. 0 still gives "prepare 0",
    // for an empty archive that was counted.
    if (prepared >= 0)
        calls << QStringLiteral("prepare %1").arg(prepared);
    // The index counts from 0 and the name from 1, so the first line is "add 0 F1.TXT".
    for (int i = 0; i < added; ++i)
        calls << QStringLiteral("add %1 F%2.TXT").arg(i).arg(i + 1);
    calls << QStringLiteral("finish");
    return calls;
}

// One reading of n entries: entry failAt (1-based, 0 for none) returns failCode, the count
// returns countCode, Cancel is clicked during call cancelAt (0 for never).
struct TargetCase {
    // The rows fill these fields by position, as in {5, 0, 3, 3}: five entries, count fine, the
    // third entry returns 3. Reordering the fields would silently change the rows.
    int entries = 0;
    int countCode = 0;
    int failAt = 0;
    int failCode = 0;
    int cancelAt = 0;
};

// The values must follow the order of the addColumn calls in readerNeedsOnlyItsTarget_data. The
// expected calls are worked out here, so a row states only the prepared count and the number of
// added entries.
void AddTargetRow(const char* name, TargetCase c, int result, int prepared, int added) {
    QTest::newRow(name) << c.entries << c.countCode << c.failAt << c.failCode << c.cancelAt
                        << result << ExpectedCalls(prepared, added);
}

} // namespace

// The reader is tested first against a bare target, then inside a real list with a scripted
// engine, and last with archives on disk. A reading ends in 1 for success and 2 for failure or
// Cancel.
class TestZReadDlg : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void readerNeedsOnlyItsTarget_data();
    void readerNeedsOnlyItsTarget();
    void readsEveryEntryWithTotals();
    void showsThePathTheCaptionAndTheGauge();
    void emptyArchiveReadsNothingAndSucceeds();
    void failedCountReadsNothingAndClosesTheWindow();
    void failureAtAnEntryStopsBeforeIt();
    void codeFortyNineGoesOnButFailsWhenLast();
    void cancelAtTheFifthOfTenKeepsFour();
    void meterShowsAndFollowsTheCount();
    void cancelDuringTheCountReleasesTheArchive();
    void lastListOfAnArchiveReleasesIt();
    void engineMessagesShowDuringTheReading();
    void rowsArePlacedByTheSortCode();
    void refreshReplacesTheRows();
    void moreThan65535EntriesKeepTheirIndex();
    void realArchive();
    void realEmptyArchive();
    void realArchiveBeyond65535Entries();
    void realMissingArchive();

private:
    std::vector<MessageBoxCall> boxes_;
    // Holds the archive files of the cases that write real ones. It stays null in the others, and
    // cleanup() removes the directory with its content.
    std::unique_ptr<QTemporaryDir> dir_;
    // Every case makes windows of its own: the boxes of all of them come here.
    const MessageBoxResponderScope record_{[this](const MessageBoxCall& call) {
        boxes_.push_back(call);
        // A fixed answer, so a message during a reading does not stop the test to wait for a
        // click.
        return mb::IDOK;
    }};
};

// Runs before each test function and each data row, so the counts of boxes start from zero.
void TestZReadDlg::init() {
    boxes_.clear();
}

void TestZReadDlg::cleanup() {
    dir_.reset();
}

void TestZReadDlg::readerNeedsOnlyItsTarget_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("countCode");
    QTest::addColumn<int>("failAt");
    QTest::addColumn<int>("failCode");
    QTest::addColumn<int>("cancelAt");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("calls");
    AddTargetRow("every entry", {3}, 1, 3, 3);
    // An empty archive is a success: the target is still prepared, with 0, and gets no entry.
    AddTargetRow("empty archive", {0}, 1, 0, 0);
    // Any failing count, here with 9, ends the reading before the target is prepared. Only the
    // reset and the finish remain.
    AddTargetRow("count fails", {3, 9}, 2, -1, 0);
    // 49 from the count is a warning, and with no entry after it the last call's code.
    AddTargetRow("count 49 with no entries", {0, 49}, 2, 0, 0);
    // The warning from the count does not last: the entry calls after it succeed, and the last
    // code decides.
    AddTargetRow("count 49 then entries", {2, 49}, 1, 2, 2);
    // The target was prepared for five but gets only the two entries ahead of the failing one.
    AddTargetRow("third of five fails", {5, 0, 3, 3}, 2, 5, 2);
    // An entry returned with 49 is still added, and the good third call makes the reading a
    // success.
    AddTargetRow("49 goes on", {3, 0, 2, 49}, 1, 3, 3);
    // All three entries are added, yet the reading fails, because 49 is the last code and no later
    // call replaces it.
    AddTargetRow("49 last fails", {3, 0, 3, 49}, 2, 3, 3);
    // The click comes while the fifth entry is being fetched, so that entry is dropped and four
    // remain.
    AddTargetRow("cancel at the fifth of ten", {10, 0, 0, 0, 5}, 2, 10, 4);
}

void TestZReadDlg::readerNeedsOnlyItsTarget() {
    QFETCH(int, entries);
    QFETCH(int, countCode);
    QFETCH(int, failAt);
    QFETCH(int, failCode);
    QFETCH(int, cancelAt);
    QFETCH(int, result);
    QFETCH(QStringList, calls);
    ScriptedEngine engine;
    AddNames(engine, entries);
    engine.countCode = uint16_t(countCode);
    // 0 means that no entry fails; without this test the place failAt - 1 would lie outside the
    // list.
    if (failAt > 0)
        engine.entries[size_t(failAt - 1)].code = uint16_t(failCode);
    // k is the number of the call, counted from 1, so a cancelAt of 0 never matches.
    engine.onNext = [cancelAt](int k, ENGINECMDSTRUCT* cmd) {
        if (k != cancelAt)
            return;
        // The pointer was stored as a ZMeterDlg by PrepareUnzipCmd, so it has to be cast back to
        // that same class. It gives the test the meter that is running now.
        auto* meter = static_cast<ZMeterDlg*>(cmd->MessageProcData);
        QTest::mouseClick(qobject_cast<QPushButton*>(DialogBuilder::Control(meter, 2)),
                          Qt::LeftButton);
    };
    QWidget parent;
    parent.show();
    RecordingTarget target;
    {
        // The dialog holds a plain pointer to the target, so the target is declared outside the
        // block and outlives it.
        ZReadDlg dlg(&parent, &target, QStringLiteral("/plain/target.zip"), 20600);
        QCOMPARE(dlg.exec(), result);
    }
    QCOMPARE(target.calls, calls);
    QCOMPARE(engine.path, std::string("/plain/target.zip"));
    // The choice guards the message: where the macro evaluates it even on success, faults[0] would
    // be read from an empty list.
    QVERIFY2(engine.faults.empty(), engine.faults.empty() ? "" : engine.faults[0].c_str());
}

void TestZReadDlg::readsEveryEntryWithTotals() {
    ScriptedEngine engine;
    // The cast comes before the shift because 3 << 31 is 6442450944, more than 32 bits can hold.
    // Sizes or totals kept in 32 bits would fail the checks below.
    engine.entries = {Entry("B.TXT", 600, 100), Entry("docs/A.TXT", int64_t(3) << 31, 1000),
                      Entry("docs/", 0, 0)};
    // 0x10 is the DOS attribute bit for a directory.
    engine.entries[2].attr = 0x10;
    ListFixture f(QStringLiteral("/archives/some.zip"));
    QCOMPARE(f.list->ReadArchive(), 1);
    QCOMPARE(engine.countCalls, 1);
    // One call for each entry and none beyond: the reader relies on the count and does not probe
    // for the end.
    QCOMPARE(engine.nextCalls, 3);
    QVERIFY2(engine.faults.empty(), engine.faults.empty() ? "" : engine.faults[0].c_str());
    QCOMPARE(engine.path, std::string("/archives/some.zip"));
    QCOMPARE(f.list->TotalFiles, int64_t(3));
    // The total is 600 + 6442450944 + 0 = 6442451544.
    QCOMPARE(f.list->TotalSize, uint64_t(600) + (uint64_t(3) << 31));
    QCOMPARE(f.list->TotalCompressed, uint64_t(1100));
    QCOMPARE(f.list->Count(), 3);
    // Sort code 1 keeps archive order.
    QCOMPARE(f.Names(), QStringList({"B.TXT", "A.TXT", ""}));
    // The stored name is split at its last slash: "docs/A.TXT" gives the path "docs" and the name
    // "A.TXT", while "docs/" gives the same path and an empty name.
    QCOMPARE(f.list->RecordOf(1)->DirPath, QStringLiteral("docs"));
    QCOMPARE(f.list->RecordOf(2)->DirPath, QStringLiteral("docs"));
    // The share saved: (600 - 100) / 600 is 83.3 percent, stored as 83.
    QCOMPARE(f.list->RecordOf(0)->RatioPercent, int16_t(83));
    // A close request would be posted, not sent at once. Handling the waiting events first makes
    // the count of 0 mean something.
    QCoreApplication::processEvents();
    QCOMPARE(f.window.closeRequests, 0);
    QVERIFY(boxes_.empty());
}

void TestZReadDlg::showsThePathTheCaptionAndTheGauge() {
    // Every report comes at a frame of its own, so each reaches the screen as it is made.
    FrameClock clock(FrameClock::kEveryReport);
    ScriptedEngine engine;
    AddNames(engine, 4);
    QStringList lines;
    QList<int> gauges;
    QString caption;
    // Looks at the meter from inside the engine's call, the only time it can be seen, since it is
    // gone when ReadArchive returns.
    engine.onNext = [&](int, ENGINECMDSTRUCT* cmd) {
        auto* meter = static_cast<ZMeterDlg*>(cmd->MessageProcData);
        caption = meter->windowTitle();
        lines << meter->UpperText()->text();
        gauges << meter->LowerGauge()->Value();
    };
    // The blank in the path must reach the meter's line unchanged.
    ListFixture f(QStringLiteral("/tmp/x y.zip"));
    QCOMPARE(f.list->ReadArchive(), 1);
    QCOMPARE(caption, QStringLiteral("Reading"));
    QCOMPARE(lines, QStringList(4, QStringLiteral("/tmp/x y.zip")));
    // During call k of 4 the gauge already stands at k * 100 / 4, so the first call sees 25 and
    // not 0.
    QCOMPARE(gauges, QList<int>({25, 50, 75, 100}));
}

// Zero entries must not be taken for a failure: the result is 1, although no entry call was ever
// made.
void TestZReadDlg::emptyArchiveReadsNothingAndSucceeds() {
    ScriptedEngine engine;
    ListFixture f(QStringLiteral("/e.zip"));
    QCOMPARE(f.list->ReadArchive(), 1);
    QCOMPARE(engine.nextCalls, 0);
    QCOMPARE(f.list->Count(), 0);
    QCOMPARE(f.list->TotalFiles, int64_t(0));
    QCOMPARE(f.list->TotalSize, uint64_t(0));
    QCOMPARE(f.list->TotalCompressed, uint64_t(0));
}

void TestZReadDlg::failedCountReadsNothingAndClosesTheWindow() {
    ScriptedEngine engine;
    AddNames(engine, 3);
    engine.countCode = 9;
    ListFixture f(QStringLiteral("/gone.zip"));
    QCOMPARE(f.list->ReadArchive(), 2);
    // A failed count must not be followed by entry calls, even though the script holds three
    // entries.
    QCOMPARE(engine.nextCalls, 0);
    QCOMPARE(f.list->Count(), 0);
    QCOMPARE(f.list->TotalFiles, int64_t(0));
    // The request is posted by the list, so the test has to let events run until it arrives.
    QTRY_COMPARE(f.window.closeRequests, 1);
}

void TestZReadDlg::failureAtAnEntryStopsBeforeIt() {
    ScriptedEngine engine;
    AddNames(engine, 5);
    engine.entries[2].code = 3;
    ListFixture f(QStringLiteral("/bad.zip"));
    QCOMPARE(f.list->ReadArchive(), 2);
    QCOMPARE(engine.nextCalls, 3);
    QCOMPARE(f.Names(), QStringList({"F1.TXT", "F2.TXT"}));
    // The file total is the count announced by the engine, so it stays 5, while the sizes add up
    // only over the two rows: 2 * 100 = 200.
    QCOMPARE(f.list->TotalFiles, int64_t(5));
    QCOMPARE(f.list->TotalSize, uint64_t(200));
    QTRY_COMPARE(f.window.closeRequests, 1);
}

void TestZReadDlg::codeFortyNineGoesOnButFailsWhenLast() {
    {
        // The block ends the first engine and its list before the second pair is made, so the two
        // scripts do not meet.
        ScriptedEngine engine;
        AddNames(engine, 3);
        engine.entries[1].code = 49;
        ListFixture f(QStringLiteral("/a.zip"));
        QCOMPARE(f.list->ReadArchive(), 1);
        QCOMPARE(f.list->Count(), 3);
    }
    ScriptedEngine engine;
    AddNames(engine, 3);
    engine.entries[2].code = 49;
    ListFixture f(QStringLiteral("/a.zip"));
    QCOMPARE(f.list->ReadArchive(), 2);
    // The last entry is kept as a row even though the reading counts as failed and the window is
    // asked to close.
    QCOMPARE(f.Names(), QStringList({"F1.TXT", "F2.TXT", "F3.TXT"}));
    QTRY_COMPARE(f.window.closeRequests, 1);
}

void TestZReadDlg::cancelAtTheFifthOfTenKeepsFour() {
    ScriptedEngine engine;
    AddNames(engine, 10);
    // Clicks inside the fifth call, so the reader finds the flag set only after the engine has
    // returned.
    engine.onNext = [](int k, ENGINECMDSTRUCT* cmd) {
        if (k != 5)
            return;
        auto* meter = static_cast<ZMeterDlg*>(cmd->MessageProcData);
        QTest::mouseClick(qobject_cast<QPushButton*>(DialogBuilder::Control(meter, 2)),
                          Qt::LeftButton);
    };
    ListFixture f(QStringLiteral("/ten.zip"));
    QCOMPARE(f.list->ReadArchive(), 2);
    // The fifth call was made but its entry was not added, hence five calls against four rows.
    QCOMPARE(engine.nextCalls, 5);
    QCOMPARE(f.list->Count(), 4);
    QCOMPARE(f.Names().last(), QStringLiteral("F4.TXT"));
    // Cancel is the user's own wish and brings up no message, yet the window is still asked to
    // close.
    QVERIFY(boxes_.empty());
    QTRY_COMPARE(f.window.closeRequests, 1);
}

// The meter is visible when the count starts, and the count's progress moves its gauge.
void TestZReadDlg::meterShowsAndFollowsTheCount() {
    // Every report comes at a frame of its own, so each reaches the screen as it is made.
    FrameClock frames(FrameClock::kEveryReport);
    ScriptedEngine engine;
    AddNames(engine, 3);
    QElapsedTimer clock;
    // Stays -1 when the count is never reached, which the range check further down then catches.
    qint64 startedAfter = -1;
    std::vector<int> gauge;
    bool visible = false;
    // Plays the engine at work on the count: it reports progress through the command's own
    // callback and reads the gauge after each report.
    engine.onCount = [&](ENGINECMDSTRUCT* cmd) {
        startedAfter = clock.elapsed();
        auto* meter = static_cast<ZMeterDlg*>(cmd->MessageProcData);
        visible = meter->isVisible();
        // PrepareUnzipCmd leaves this callback null, so the reader must have set it after that
        // call.
        QVERIFY(cmd->StatusProc != nullptr);
        for (int percent : {0, 40, 100}) {
            QCOMPARE(cmd->StatusProc(nullptr, percent, cmd->StatusProcData), 0);
            gauge.push_back(meter->LowerGauge()->Value());
        }
    };
    ListFixture f(QStringLiteral("/three.zip"));
    clock.start();
    QCOMPARE(f.list->ReadArchive(), 1);
    QVERIFY(visible);
    // The wait covers building and showing the meter too. The limit of 100 ms catches a reader
    // that delays its start.
    QVERIFY2(startedAfter >= 0 && startedAfter < 100, qPrintable(QString::number(startedAfter)));
    QCOMPARE(gauge, (std::vector<int>{0, 40, 100}));
    // After a good reading the archive is not released while its list is still there.
    QVERIFY(engine.releases.empty());
}

// Cancel during the count ends the reading, and the engine is told to let the archive go.
void TestZReadDlg::cancelDuringTheCountReleasesTheArchive() {
    ScriptedEngine engine;
    AddNames(engine, 10);
    // After the click the script acts like an engine that gave up: no entries, and code 40, which
    // has no text of its own and so calls for no message.
    engine.onCount = [](ENGINECMDSTRUCT* cmd) {
        auto* meter = static_cast<ZMeterDlg*>(cmd->MessageProcData);
        QTest::mouseClick(qobject_cast<QPushButton*>(DialogBuilder::Control(meter, 2)),
                          Qt::LeftButton);
        cmd->EntryCount = 0;
    };
    engine.countCode = 40;
    ListFixture f(QStringLiteral("/ten.zip"));
    QCOMPARE(f.list->ReadArchive(), 2);
    QCOMPARE(engine.nextCalls, 0);
    // Released once and by its path, although the list still exists: a cancelled reading does not
    // wait for the list to go.
    QCOMPARE(engine.releases, std::vector<std::string>{"/ten.zip"});
}

// Only the last list showing an archive releases it when it goes.
void TestZReadDlg::lastListOfAnArchiveReleasesIt() {
    ScriptedEngine engine;
    // Held by pointers so that the test can choose when each list goes. No reading is needed:
    // showing the archive is enough to count.
    auto first = std::make_unique<ListFixture>(QStringLiteral("/same.zip"));
    auto second = std::make_unique<ListFixture>(QStringLiteral("/same.zip"));
    auto other = std::make_unique<ListFixture>(QStringLiteral("/other.zip"));
    // The second list still shows the same archive, so nothing may be released yet.
    first.reset();
    QVERIFY(engine.releases.empty());
    // Lists are told apart by path: the only list of this archive goes, and the release names it
    // alone.
    other.reset();
    QCOMPARE(engine.releases, std::vector<std::string>{"/other.zip"});
    second.reset();
    QCOMPARE(engine.releases, (std::vector<std::string>{"/other.zip", "/same.zip"}));
}

void TestZReadDlg::engineMessagesShowDuringTheReading() {
    ScriptedEngine engine;
    AddNames(engine, 2);
    engine.entries[1].code = 3;
    // Sends message kind 11 with code 3 the way an engine would, from inside the second call. The
    // buffer is there because the callback writes the caption into it.
    engine.onNext = [](int k, ENGINECMDSTRUCT* cmd) {
        char caption[DUNZIP_CAPTION_SIZE];
        if (k == 2)
            cmd->MessageProc(11, 0, 3, 0, nullptr, caption, cmd->MessageProcData);
    };
    ListFixture f(QStringLiteral("/m.zip"));
    QCOMPARE(f.list->ReadArchive(), 2);
    // Exactly one box: the engine's message makes it, and the reader adds none of its own for the
    // failing code.
    QCOMPARE(boxes_.size(), size_t(1));
    QCOMPARE(boxes_[0].text, QStringLiteral("Zip file structure invalid"));
    QCOMPARE(boxes_[0].caption, QStringLiteral("Error"));
}

void TestZReadDlg::rowsArePlacedByTheSortCode() {
    ScriptedEngine engine;
    // 1 << 31 is 2147483648, one more than a signed 32-bit number holds. Cut to 32 bits it would
    // turn negative and sort ahead of 5 and 7.
    engine.entries = {Entry("zeta.doc", 5), Entry("Alpha.txt", int64_t(1) << 31), Entry("beta", 7)};
    ListFixture f(QStringLiteral("/s.zip"));
    // Set before the reading, since rows are placed as they are read; the archive is read anew for
    // each code.
    f.list->SetSortCode(sortcode::Code::FileName);
    QCOMPARE(f.list->ReadArchive(), 1);
    QCOMPARE(f.Names(), QStringList({"Alpha.txt", "beta", "zeta.doc"}));
    f.list->SetSortCode(sortcode::Code::OriginalSize);
    QCOMPARE(f.list->ReadArchive(), 1);
    QCOMPARE(f.Names(), QStringList({"zeta.doc", "beta", "Alpha.txt"}));
    f.list->SetSortCode(sortcode::Code::Extension);
    QCOMPARE(f.list->ReadArchive(), 1);
    // "beta" has no extension and so comes first, then doc, then txt.
    QCOMPARE(f.Names(), QStringList({"beta", "zeta.doc", "Alpha.txt"}));
}

void TestZReadDlg::refreshReplacesTheRows() {
    ScriptedEngine engine;
    AddNames(engine, 6);
    ListFixture f(QStringLiteral("/r.zip"));
    QCOMPARE(f.list->ReadArchive(), 1);
    // The second reading must start from zero: if the first one's rows and sums stayed, there
    // would be 10 rows and a total size of 1000 instead of 400.
    engine.entries.resize(4);
    QCOMPARE(f.list->ReadArchive(), 1);
    QCOMPARE(f.list->Count(), 4);
    // Looks behind the rows, to show that no record of the first reading is left over.
    QCOMPARE(f.list->Rows().LiveRecords(), size_t(4));
    QCOMPARE(f.list->TotalFiles, int64_t(4));
    QCOMPARE(f.list->TotalSize, uint64_t(400));
}

void TestZReadDlg::moreThan65535EntriesKeepTheirIndex() {
    ScriptedEngine engine;
    // More than 16 bits can count, so an index or a row number cut to 16 bits would wrap around:
    // 65536 would become 0.
    const int n = 70000;
    engine.entries.assign(size_t(n), Entry("E"));
    // Archive order reversed in the index, so sorting by index must reverse the rows.
    for (int i = 0; i < n; ++i)
        engine.entries[size_t(i)].index = uint32_t(n - 1 - i);
    ListFixture f(QStringLiteral("/big.zip"));
    QCOMPARE(f.list->ReadArchive(), 1);
    QCOMPARE(f.list->Count(), n);
    QCOMPARE(f.list->TotalFiles, int64_t(n));
    // Samples both ends and the two sides of the signed and unsigned 16-bit limits. Row i must
    // hold index i, although that entry came at place n - 1 - i.
    for (int i : {0, 1, 32767, 32768, 65535, 65536, n - 1})
        QCOMPARE(f.list->RecordOf(i)->Index, uint32_t(i));
}

namespace {

// Writes an archive with python3's zipfile; fails the test when python3 cannot be run.
bool MakeArchive(const QString& path, const QString& script) {
    QProcess python;
    // The path follows the script as an argument of its own and arrives as sys.argv[1], so it
    // needs no quoting inside the script.
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
    // waitForFinished is false when python3 cannot be started as well as after a minute without an
    // end; a script that raises an error gives a non-zero exit code.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning() << "python3:" << python.errorString() << python.readAllStandardError();
        return false;
    }
    return true;
}

} // namespace

void TestZReadDlg::realArchive() {
    dir_ = std::make_unique<QTemporaryDir>();
    const QString path = dir_->filePath(QStringLiteral("real.zip"));
    // Three entries of different kinds: one stored as it is, one directory marked by attribute
    // 0x10, and one deflated from 5000 equal bytes.
    QVERIFY(MakeArchive(path, QStringLiteral(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr(zipfile.ZipInfo('README', (1995, 7, 4, 18, 30, 0)), b'hello world')
    i = zipfile.ZipInfo('docs/sub/', (2001, 2, 3, 4, 5, 6)); i.external_attr = 0x10
    z.writestr(i, b'')
    z.writestr(zipfile.ZipInfo('docs/A.TXT', (1994, 12, 31, 23, 59, 0)), b'a' * 5000,
               compress_type=zipfile.ZIP_DEFLATED)
)")));
    ListFixture f(path);
    QCOMPARE(f.list->ReadArchive(), 1);
    QVERIFY(boxes_.empty());
    QCOMPARE(f.list->Count(), 3);
    QCOMPARE(f.list->TotalFiles, int64_t(3));
    QCOMPARE(f.list->TotalSize, uint64_t(11 + 5000));
    const ZIPRECORDSTRUCT* readme = f.list->RecordOf(0);
    QCOMPARE(readme->FileName, QStringLiteral("README"));
    QCOMPARE(readme->MethodNumber, int16_t(0));
    QCOMPARE(readme->OriginalSize, int64_t(11));
    // Month, day and year, then hours and minutes; the seconds are not shown.
    QCOMPARE(QByteArray(readme->DateTimeText), QByteArray("07-04-1995 18:30"));
    const ZIPRECORDSTRUCT* sub = f.list->RecordOf(1);
    QCOMPARE(sub->FileName, QString());
    // The closing slash of the stored name is not part of the path.
    QCOMPARE(sub->DirPath, QStringLiteral("docs/sub"));
    QCOMPARE(sub->AttrText[4], 'd');
    const ZIPRECORDSTRUCT* a = f.list->RecordOf(2);
    QCOMPARE(a->FileName, QStringLiteral("A.TXT"));
    QCOMPARE(a->DirPath, QStringLiteral("docs"));
    // 8 is the ZIP method number for deflate, and 0 above is stored.
    QCOMPARE(a->MethodNumber, int16_t(8));
    // The exact size depends on the zlib python3 uses, so only bounds are checked.
    QVERIFY(a->CompressedSize < 5000);
    QVERIFY(a->RatioPercent > 90);
    QCOMPARE(a->Index, 2u);
}

void TestZReadDlg::realEmptyArchive() {
    dir_ = std::make_unique<QTemporaryDir>();
    const QString path = dir_->filePath(QStringLiteral("empty.zip"));
    // zipfile writes just the end record for such an archive, so the real engine must accept a
    // file without a single entry.
    QVERIFY(MakeArchive(
        path, QStringLiteral("import sys, zipfile\nzipfile.ZipFile(sys.argv[1], 'w').close()")));
    ListFixture f(path);
    QCOMPARE(f.list->ReadArchive(), 1);
    QCOMPARE(f.list->Count(), 0);
    QCOMPARE(f.list->TotalFiles, int64_t(0));
}

// The plain ZIP count field has 16 bits, so zipfile writes the Zip64 records for 70000 entries,
// and the engine must read the count from there.
void TestZReadDlg::realArchiveBeyond65535Entries() {
    dir_ = std::make_unique<QTemporaryDir>();
    const QString path = dir_->filePath(QStringLiteral("many.zip"));
    QVERIFY(MakeArchive(path, QStringLiteral(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for i in range(70000):
        z.writestr('d%d/f%05d' % (i % 7, 69999 - i), b'')
)")));
    ListFixture f(path);
    f.list->SetSortCode(sortcode::Code::FileName);
    QCOMPARE(f.list->ReadArchive(), 1);
    QCOMPARE(f.list->Count(), 70000);
    QCOMPARE(f.list->TotalFiles, int64_t(70000));
    // Names run backwards through the archive, so the name order is the reverse of the index.
    for (int i : {0, 32767, 32768, 65535, 65536, 69999}) {
        // Five digits with leading zeros make name order equal to number order. Row 0 is f00000,
        // which was written last and so has index 69999; its folder plays no part.
        QCOMPARE(f.list->RecordOf(i)->FileName,
                 QStringLiteral("f%1").arg(i, 5, 10, QLatin1Char('0')));
        QCOMPARE(f.list->RecordOf(i)->Index, uint32_t(69999 - i));
    }
}

void TestZReadDlg::realMissingArchive() {
    dir_ = std::make_unique<QTemporaryDir>();
    // The directory exists and only the file is missing, so the failure comes from opening the
    // archive.
    ListFixture f(dir_->filePath(QStringLiteral("missing.zip")));
    QCOMPARE(f.list->ReadArchive(), 2);
    QCOMPARE(f.list->Count(), 0);
    // The engine tells the failure itself, through the meter's message callback.
    QCOMPARE(boxes_.size(), size_t(1));
    QCOMPARE(boxes_[0].caption, QStringLiteral("Error"));
    // As with a scripted failure, the list then asks its window to close, and the request arrives
    // through the event loop.
    QTRY_COMPARE(f.window.closeRequests, 1);
}

QTEST_MAIN(TestZReadDlg)
#include "tst_ZReadDlg.moc"
