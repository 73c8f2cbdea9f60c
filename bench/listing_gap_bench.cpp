// SPDX-License-Identifier: MIT
// Opening a 1,000,000-entry archive in the program: the longest time without any paint (a small
// window asks for one every 5 ms), from the reading meter's last update to a list whose rows are
// all placed.
#include "bench/ChildProcess.h"
#include "bench/PrivateHome.h"
#include "bench/VariedNames.h"
#include "engine/ZReadDlg.h"
#include "platform/MessageBox.h"
#include "platform/MessageBoxResponderScope.h"
#include "shell/ZApp.h"
#include "shell/ZMDIClient.h"
#include "view/ZAddExtract.h"
#include "view/ZZipWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kEntries = 1000000;
constexpr int kRuns = 3;
constexpr double kGapTargetMs = 100;

// Every paint of the process, and which of them were the reading meter's.
class PaintLog : public QObject {
public:
    QElapsedTimer clock;
    std::vector<qint64> paints;
    qint64 firstMeterPaint = -1;
    qint64 lastMeterPaint = -1;
    qint64 firstListPaint = -1; // the list's first paint after the meter's last
    qint64 firstRowsPaint = -1; // the first with every row in its place
    ZReadSort* list = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        const qint64 now = clock.nsecsElapsed();
        paints.push_back(now);
        auto* widget = static_cast<QWidget*>(watched);
        if (qobject_cast<ZReadDlg*>(widget->window())) {
            if (firstMeterPaint < 0)
                firstMeterPaint = now;
            lastMeterPaint = now;
        } else if (list && widget == list->viewport() && list->Count() > 0) {
            if (firstListPaint < 0)
                firstListPaint = now;
            if (firstRowsPaint < 0 && !list->Placing())
                firstRowsPaint = now;
        }
        return false;
    }
};

struct Figures {
    double openMs = 0;    // OpenArchive's call to its return
    double settledMs = 0; // to every row placed and painted
    double meterToListMs = 0;
    double meterToRowsMs = 0;
    double longestAfterMeterMs = 0; // the longest paint gap from the meter's last paint on
    double longestMs = 0;           // the longest paint gap of the whole opening
    double closeMs = 0;             // closing the window, its records freed
};

double Ms(qint64 ns) {
    return double(ns) / 1e6;
}

// The list has placed every row it was given: nothing is left to finish.
bool Settled(ZReadSort* list) {
    return list->Count() == kEntries && !list->Placing();
}

// A small window that asks to be painted every few milliseconds, as a busy desktop would: its
// paints show when the event loop was free to paint at all.
class Probe : public QWidget {
public:
    Probe() {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(8, 8);
        show();
        connect(&timer_, &QTimer::timeout, this, [this] { update(); });
        timer_.start(5);
    }

protected:
    void paintEvent(QPaintEvent*) override {}

private:
    QTimer timer_;
};

bool OpenOnce(ZApp& app, const QString& zip, Figures& f) {
    PaintLog log;
    Probe probe;
    log.clock.start();
    app.installEventFilter(&log);
    app.Client->OpenArchive(zip);
    f.openMs = Ms(log.clock.nsecsElapsed());
    QMdiSubWindow* child = app.Client->activeSubWindow();
    auto* view = child ? qobject_cast<ZZipWindow*>(child->widget()) : nullptr;
    if (!view) {
        app.removeEventFilter(&log);
        return false;
    }
    log.list = view->ListControl;
    QElapsedTimer deadline;
    deadline.start();
    while (!Settled(view->ListControl) && deadline.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    view->ListControl->viewport()->repaint();
    f.settledMs = Ms(log.clock.nsecsElapsed());
    app.removeEventFilter(&log);
    if (!Settled(view->ListControl))
        return false;
    // The list painted its rows only in the repaint above.
    if (log.firstListPaint < 0)
        log.firstListPaint = log.paints.back();
    if (log.firstRowsPaint < 0)
        log.firstRowsPaint = log.paints.back();
    f.meterToListMs = Ms(log.firstListPaint - log.lastMeterPaint);
    f.meterToRowsMs = Ms(log.firstRowsPaint - log.lastMeterPaint);
    for (size_t i = 1; i < log.paints.size(); ++i) {
        const double gap = Ms(log.paints[i] - log.paints[i - 1]);
        if (gap > 60 && qEnvironmentVariableIsSet("QBX_GAPS"))
            std::printf("    gap %.1f ms from %.1f ms (meter %.1f .. %.1f)\n", gap,
                        Ms(log.paints[i - 1]), Ms(log.firstMeterPaint), Ms(log.lastMeterPaint));
        f.longestMs = std::max(f.longestMs, gap);
        if (log.paints[i - 1] >= log.lastMeterPaint)
            f.longestAfterMeterMs = std::max(f.longestAfterMeterMs, gap);
    }
    // The window goes, and with it a million records, before the next opening is timed.
    QElapsedTimer closing;
    closing.start();
    child->close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f.closeMs = Ms(closing.nsecsElapsed());
    return true;
}

bool Report(const char* what, double value, double limit) {
    const bool ok = value <= limit;
    std::printf("  %-52s %9.1f ms (target <= %.0f) %s\n", what, value, limit, ok ? "ok" : "MISSED");
    return ok;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool Measure(ZApp& app, const QString& zip, int16_t sortCode) {
    app.Settings.GetViewSettings().SortOn = sortCode;
    std::vector<Figures> runs;
    for (int run = 0; run < kRuns; ++run) {
        Figures f;
        if (!OpenOnce(app, zip, f)) {
            std::printf("opening failed\n");
            return false;
        }
        runs.push_back(f);
    }
    auto median = [&runs](double Figures::*field) {
        std::vector<double> v;
        for (const Figures& f : runs)
            v.push_back(f.*field);
        return Median(v);
    };
    std::printf("%d entries under sort code %d, medians of %d openings:\n", kEntries, sortCode,
                kRuns);
    std::printf("  %-52s %9.1f ms\n", "OpenArchive returned after", median(&Figures::openMs));
    std::printf("  %-52s %9.1f ms\n", "every row placed and painted after",
                median(&Figures::settledMs));
    bool ok = Report("reading meter's last paint to the list's first",
                     median(&Figures::meterToListMs), kGapTargetMs);
    std::printf("  %-52s %9.1f ms\n", "reading meter's last paint to every row shown",
                median(&Figures::meterToRowsMs));
    ok &= Report("longest gap without a paint from the meter's last on",
                 median(&Figures::longestAfterMeterMs), kGapTargetMs);
    std::printf("  %-52s %9.1f ms\n", "longest gap without a paint, whole opening",
                median(&Figures::longestMs));
    std::printf("  %-52s %9.1f ms\n", "closing the window (not a target here)",
                median(&Figures::closeMs));
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/qbx-listing-gap-XXXXXX"));
    bench::UsePrivateHome(QFile::encodeName(dir.path()).toStdString());
    ZApp app(argc, argv);
    const MessageBoxResponderScope answers([](const MessageBoxCall& call) {
        std::printf("message: %s\n", qPrintable(call.text));
        return mb::IDOK;
    });
    const QString zip = dir.filePath(QStringLiteral("many.zip"));
    std::printf("making %d entries ...\n", kEntries);
    std::fflush(stdout);
    if (!MakeArchive(kVariedNamesArchive,
                     {QFile::encodeName(zip).toStdString(), std::to_string(kEntries)}))
        return 1;
    app.StartFrame({});
    bool ok = true;
    const char* only = argc > 1 ? argv[1] : "";
    for (const int16_t code : {int16_t(1), int16_t(2)})
        if (*only == '\0' || std::atoi(only) == code)
            ok &= Measure(app, zip, code);
    app.EndFrame();
    return ok ? 0 : 1;
}
