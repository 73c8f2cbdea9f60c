// SPDX-License-Identifier: MIT
// The meters' frames: runs of many entries change their lines and gauges at most once a frame,
// end showing their true last state, show a question over its own entry and see Cancel within
// a frame.
#include "FrameClock.h"
#include "MeterCase.h"
#include "RowsSource.h"
#include "ScriptedEngine.h"
#include "engine/ZReadDlg.h"
#include "engine/ZUnZipDlg.h"
#include "platform/DialogBuilder.h"
#include "platform/Gauge.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

constexpr int kEntries = 3000;
// What one entry's call reads of the clock: the item's line and the engine's two reports.
constexpr int kReadsPerEntry = 3;
constexpr int64_t kStep = 1000000; // 1 ms a read

QString Name(int k) {
    return QStringLiteral("dir/E%1.TXT").arg(k);
}

RowsSource Rows(int n) {
    RowsSource source;
    for (int k = 1; k <= n; ++k)
        source.rows.push_back(RowsSource::Row(Name(k), uint32_t(k)));
    return source;
}

UNZIPOPTIONSSTRUCT Options() {
    UNZIPOPTIONSSTRUCT o;
    o.ExtractBox = 1;
    o.PathText = QStringLiteral("/tmp/out");
    return o;
}

ZMeterDlg* MeterOf(const ENGINECMDSTRUCT* cmd) {
    return static_cast<ZMeterDlg*>(cmd->MessageProcData);
}

// As the engine reports an entry: its name at 0 percent as it starts and at 100 once written.
void ReportEntry(int k, ENGINECMDSTRUCT* cmd) {
    const QByteArray name = Name(k).toUtf8();
    cmd->StatusProc(name.constData(), 0, cmd->StatusProcData);
    cmd->StatusProc(name.constData(), 100, cmd->StatusProcData);
}

// How often what a meter shows changed, as seen from inside the engine's calls: a frame changes
// all it changes at once, so each look that finds a change counts one frame at least.
struct Changes {
    QString upper, lower;
    int upperValue = -1, lowerValue = -1;
    int count = 0; // looks that found any line or gauge changed

    void Look(const ZMeterDlg* meter) {
        const QString u = meter->UpperText() ? meter->UpperText()->text() : QString();
        const QString l = meter->LowerText() ? meter->LowerText()->text() : QString();
        const int uv = meter->UpperGauge() ? meter->UpperGauge()->Value() : -1;
        const int lv = meter->LowerGauge() ? meter->LowerGauge()->Value() : -1;
        count += u != upper || l != lower || uv != upperValue || lv != lowerValue;
        upper = u;
        lower = l;
        upperValue = uv;
        lowerValue = lv;
    }
};

} // namespace

class TestMeterFrames : public MeterCase {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void extractionChangesAtMostOnceAFrameAndEndsTrue();
    void readingMovesItsGaugeAtFramesOnlyAndEndsFull();
    void questionShowsOverItsOwnEntry();
    void cancelIsSeenWithinAFrame();
};

void TestMeterFrames::init() {
    StartCase();
}

void TestMeterFrames::cleanup() {
    EndCase();
}

// 3,000 entries over 9 s of the test's clock: at most 30 frames a second, and each widget
// painted at most once a frame; the end shows the last item, the last name and full gauges.
void TestMeterFrames::extractionChangesAtMostOnceAFrameAndEndsTrue() {
    FrameClock clock(kStep);
    ScriptedEngine engine;
    RowsSource source = Rows(kEntries);
    Changes seen;
    int paints = 0;
    engine.onExtract = [&](int k, ENGINECMDSTRUCT* cmd) {
        seen.Look(MeterOf(cmd));
        ReportEntry(k, cmd);
        seen.Look(MeterOf(cmd));
    };
    ZUnZipDlg dlg(parent_, &source, 20300, Options());
    struct PaintCount : QObject {
        int* n;
        bool eventFilter(QObject*, QEvent* e) override {
            *n += e->type() == QEvent::Paint;
            return false;
        }
    } paintCount;
    paintCount.n = &paints;
    for (QWidget* w : std::initializer_list<QWidget*>{dlg.UpperText(), dlg.LowerText(),
                                                      dlg.UpperGauge(), dlg.LowerGauge()})
        w->installEventFilter(&paintCount);
    QCOMPARE(dlg.exec(), 1);
    QCOMPARE(int(engine.extracts.size()), kEntries);
    const int64_t elapsed = kEntries * kReadsPerEntry * kStep;
    const int frames = int(elapsed / ZMeterDlg::kFrameNs) + 2; // the first and the last
    QVERIFY2(seen.count <= frames,
             qPrintable(QStringLiteral("%1 changes in %2 frames").arg(seen.count).arg(frames)));
    QVERIFY2(paints <= 4 * frames, qPrintable(QString::number(paints)));
    // Frames did come: the lines moved during the run, not only at its end.
    QVERIFY2(seen.count >= frames / 2, qPrintable(QString::number(seen.count)));
    QCOMPARE(dlg.LowerText()->text(), QStringLiteral("Item 3000 of 3000"));
    QCOMPARE(dlg.LowerGauge()->Value(), 100);
    QCOMPARE(dlg.UpperText()->text(), Name(kEntries));
    QCOMPARE(dlg.UpperGauge()->Value(), 100);
}

// With the clock standing still only the first entry's frame comes during the reading; the
// gauge ends full and every entry is in the list's target.
void TestMeterFrames::readingMovesItsGaugeAtFramesOnlyAndEndsFull() {
    FrameClock clock;
    ScriptedEngine engine;
    for (int k = 1; k <= kEntries; ++k)
        engine.entries.push_back({Name(k).toStdString()});
    Changes seen;
    ZMeterDlg* meter = nullptr;
    engine.onNext = [&](int, ENGINECMDSTRUCT* cmd) {
        meter = MeterOf(cmd);
        seen.Look(meter);
    };
    struct Target : ListingTarget {
        int added = 0;
        void ResetListing() override {}
        void PrepareListing(uint32_t) override {}
        void AddListingEntry(const ENGINEITEMSTRUCT&) override { ++added; }
        void FinishListing() override {}
    } target;
    ZReadDlg dlg(parent_, &target, QStringLiteral("/many.zip"), 20600);
    QCOMPARE(dlg.exec(), 1);
    QCOMPARE(target.added, kEntries);
    // The path and the first entry's gauge, once each.
    QVERIFY2(seen.count <= 3, qPrintable(QString::number(seen.count)));
    QCOMPARE(dlg.LowerGauge()->Value(), 100);
    QCOMPARE(dlg.UpperText()->text(), QStringLiteral("/many.zip"));
}

// A question in the middle of a run whose frames are long apart: the box comes over the name of
// the entry it asks about and that entry's item line, not over the last frame's.
void TestMeterFrames::questionShowsOverItsOwnEntry() {
    FrameClock clock;
    ScriptedEngine engine;
    RowsSource source = Rows(50);
    QString upperAtBox, lowerAtBox;
    int gaugeAtBox = -1;
    AttachMessageBoxResponder(parent_, [&](const MessageBoxCall& call) {
        boxes_.push_back(call);
        auto* meter = qobject_cast<ZMeterDlg*>(call.owner);
        if (meter) {
            upperAtBox = meter->UpperText()->text();
            lowerAtBox = meter->LowerText()->text();
            gaugeAtBox = meter->LowerGauge()->Value();
        }
        return mb::IDYES;
    });
    int answer = 0;
    engine.onExtract = [&](int k, ENGINECMDSTRUCT* cmd) {
        if (k != 30) {
            ReportEntry(k, cmd);
            return;
        }
        // As the engine asks: the entry named to the status callback at 0, then the box.
        const QByteArray name = Name(k).toUtf8();
        cmd->StatusProc(name.constData(), 0, cmd->StatusProcData);
        char caption[DUNZIP_CAPTION_SIZE + 1] = {};
        answer =
            cmd->MessageProc(8, 0, 0, 0, "Overwrite dir/E30.TXT?", caption, cmd->MessageProcData);
    };
    ZUnZipDlg dlg(parent_, &source, 20300, Options());
    QCOMPARE(dlg.exec(), 1);
    QCOMPARE(answer, int(mb::IDYES));
    QCOMPARE(boxes_.size(), size_t(1));
    QCOMPARE(upperAtBox, Name(30));
    QCOMPARE(lowerAtBox, QStringLiteral("Item 30 of 50"));
    QCOMPARE(gaugeAtBox, 60);
}

// Cancel clicked (an event that waits to be handled) during a long run: the engine hears it at
// the latest one frame later and the run ends there with 2.
void TestMeterFrames::cancelIsSeenWithinAFrame() {
    FrameClock clock(kStep);
    ScriptedEngine engine;
    RowsSource source = Rows(kEntries);
    int64_t clickedAt = -1, heardAt = -1;
    int clickedEntry = 0, heardEntry = 0;
    engine.onExtract = [&](int k, ENGINECMDSTRUCT* cmd) {
        if (k == 500) {
            auto* button = qobject_cast<QPushButton*>(DialogBuilder::Control(MeterOf(cmd), 2));
            QMetaObject::invokeMethod(
                button, [button] { QTest::mouseClick(button, Qt::LeftButton); },
                Qt::QueuedConnection);
            clickedAt = clock.Now();
            clickedEntry = k;
        }
        const QByteArray name = Name(k).toUtf8();
        for (int percent : {0, 100})
            if (cmd->StatusProc(name.constData(), percent, cmd->StatusProcData) != 0 &&
                heardAt < 0) {
                heardAt = clock.Now();
                heardEntry = k;
                engine.extractCodes.assign(size_t(k), 0);
                engine.extractCodes.back() = 40; // the engine gives up, as it does
            }
    };
    ZUnZipDlg dlg(parent_, &source, 20300, Options());
    QCOMPARE(dlg.exec(), 2);
    QVERIFY(dlg.CancelFlag());
    QVERIFY(clickedAt >= 0);
    QVERIFY2(heardAt >= clickedAt && heardAt - clickedAt <= ZMeterDlg::kFrameNs + kStep,
             qPrintable(QStringLiteral("heard %1 ns after the click").arg(heardAt - clickedAt)));
    QCOMPARE(int(engine.extracts.size()), heardEntry);
    QVERIFY(heardEntry - clickedEntry <= 12);
}

QTEST_MAIN(TestMeterFrames)
#include "tst_MeterFrames.moc"
