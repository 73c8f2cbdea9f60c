// SPDX-License-Identifier: MIT
// Archive window figures: selection commands and page scrolling on 100,000 rows, and opening
// a 100,000-entry archive to a painted list against `unzip -l`.
#include "bench/ChildProcess.h"
#include "engine/EngineSessions.h"
#include "platform/MessageBox.h"
#include "platform/MessageBoxResponderScope.h"
#include "shell/ZApp.h"
#include "shell/ZMDIClient.h"
#include "view/ZAddExtract.h"
#include "view/ZZipWindow.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 5;

const char* const kMakeArchive = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for i in range(int(sys.argv[2])):
        info = zipfile.ZipInfo('dir%03d/file%06d.txt' % (i % 1000, i),
                               (1980 + i % 40, 1 + i % 12, 1 + i % 28, i % 24, i % 60, 0))
        z.writestr(info, b'x' * (i % 37), compress_type=zipfile.ZIP_STORED)
)";

double Ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

bool Report(const char* what, double value, double limit, const char* unit) {
    const bool ok = value <= limit;
    std::printf("%-52s %10.3f %-3s (target <= %.3f) %s\n", what, value, unit, limit,
                ok ? "ok" : "MISSED");
    return ok;
}

void Fill(ZReadSort& list) {
    list.SetRedraw(false);
    for (int i = 0; i < kRows; ++i) {
        ZIPRECORDSTRUCT record;
        record.Index = uint32_t(i);
        record.FileName = QStringLiteral("file%1.txt").arg(i, 6, 10, QLatin1Char('0'));
        record.DirPath = QStringLiteral("dir%1").arg(i % 1000, 3, 10, QLatin1Char('0'));
        qstrcpy(record.DateTimeText, "01-02-2000 10:00");
        qstrcpy(record.AttrText, "---a-- ");
        record.OriginalSize = i % 5000;
        record.CompressedSize = i % 3000;
        list.AddItem(list.Rows().AddRecord(std::move(record)));
        ++list.TotalFiles;
        list.TotalSize += uint64_t(i % 5000);
    }
    list.SetRedraw(true);
}

void EveryThirdSelected(ZReadSort& list) {
    list.SelectRange(0, list.Count() - 1, false);
    for (int i = 0; i < list.Count(); i += 3)
        list.SetSelected(i, true);
}

// Best time of a command and the repaint of the page it changes.
double CommandTime(ZReadSort& list, int id, const std::function<void()>& before) {
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        before();
        list.viewport()->repaint();
        QElapsedTimer t;
        t.start();
        list.Command(id);
        list.viewport()->repaint();
        best = std::min(best, Ms(t));
    }
    return best;
}

// Page steps down the list, each painted at once: the times of every step in ms, sorted.
std::vector<double> PageScrollTimes(ZReadSort& list) {
    const int page = std::max(1, list.viewport()->height() / list.ItemHeight());
    std::vector<double> times;
    list.SetTopIndex(0);
    list.viewport()->repaint();
    for (int step = 0; step < 300; ++step) {
        QElapsedTimer t;
        t.start();
        list.SetTopIndex(list.TopIndex() + page);
        list.viewport()->repaint();
        times.push_back(Ms(t));
    }
    std::sort(times.begin(), times.end());
    return times;
}

bool ReportScroll(const char* what, const std::vector<double>& times) {
    double sum = 0;
    for (double t : times)
        sum += t;
    std::printf("%-52s mean %.3f ms, median %.3f ms, 95%% %.3f ms\n", what, sum / times.size(),
                times[times.size() / 2], times[times.size() * 95 / 100]);
    return Report("  slowest of 300 page steps", times.back(), 16, "ms");
}

bool SelectionFigures() {
    QWidget host;
    host.resize(900, 700);
    QLabel selected, total;
    QTemporaryDir config;
    ZINISettings settings(config.path());
    EngineSessions engine;
    ZZipWindow view(&host, QStringLiteral("/tmp/none.zip"), {settings, selected, total, engine});
    view.setGeometry(0, 0, 900, 700);
    host.show();
    ZReadSort& list = *view.ListControl;
    Fill(list);
    QApplication::processEvents();
    bool ok = true;
    auto none = [&list] { list.SelectRange(0, list.Count() - 1, false); };
    auto all = [&list] { list.SelectRange(0, list.Count() - 1, true); };
    auto third = [&list] { EveryThirdSelected(list); };
    ok &= Report("Select All + ShowStatus + paint (100,000 rows)", CommandTime(list, 24011, none),
                 50, "ms");
    ok &= Report("Deselect All + ShowStatus + paint", CommandTime(list, 24013, all), 50, "ms");
    ok &= Report("Invert Selection (none selected) + paint", CommandTime(list, 24012, none), 50,
                 "ms");
    ok &= Report("Invert Selection (every third selected) + paint", CommandTime(list, 24012, third),
                 50, "ms");
    none();
    ok &= ReportScroll("page scroll (nothing selected)", PageScrollTimes(list));
    third();
    ok &= ReportScroll("page scroll (every third selected)", PageScrollTimes(list));
    std::printf("%-52s %s\n", "status after the last command", qPrintable(selected.text()));
    return ok;
}

double UnzipListTime(const QString& archive) {
    return 1e3 * BestTime({"unzip", "-l", QFile::encodeName(archive).toStdString()}, 3);
}

bool OpenFigures(ZApp& app) {
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("many.zip"));
    if (!MakeArchive(kMakeArchive,
                     {QFile::encodeName(archive).toStdString(), std::to_string(kRows)}))
        return false;
    const double unzipTime = UnzipListTime(archive);
    app.StartFrame({});
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        app.Client->OpenArchive(archive);
        QMdiSubWindow* child = app.Client->activeSubWindow();
        auto* view = child ? qobject_cast<ZZipWindow*>(child->widget()) : nullptr;
        if (!view || view->ListControl->Count() != kRows) {
            std::printf("opening failed: %d rows\n", view ? view->ListControl->Count() : -1);
            return false;
        }
        view->ListControl->viewport()->repaint();
        best = std::min(best, Ms(t));
        child->close();
        QApplication::processEvents();
    }
    std::printf("%-52s %10.3f ms\n", "unzip -l (best of 3)", unzipTime);
    const bool ok =
        Report("OpenArchive to a painted list (best of 3)", best, 1.2 * unzipTime, "ms");
    app.EndFrame();
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ZApp app(argc, argv);
    const MessageBoxResponderScope answers([](const MessageBoxCall& call) {
        std::printf("message: %s\n", qPrintable(call.text));
        return mb::IDOK;
    });
    bool ok = SelectionFigures();
    ok &= OpenFigures(app);
    return ok ? 0 : 1;
}
