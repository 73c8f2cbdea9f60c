// SPDX-License-Identifier: MIT
// The program's own extraction (Select All, Extract, OK in an archive window) against the engine
// alone, `unzip -o -q` and `bsdtar -xf` on 100,000 small files, each in fresh processes, cold; the
// same run with an engine that only reports, which leaves the program's own work; the meter's
// screen updates; the program's run at 1 to 16 workers.
//   bench_program_extraction_bench [--no-scaling]
#include "bench/ExtractionRounds.h"
#include "bench/PrivateHome.h"
#include "bench/SmallFilesArchive.h"
#include "dunzip/dunzip.h"
#include "engine/ZUnZipDlg.h"
#include "platform/CommandRouter.h"
#include "platform/DialogBuilder.h"
#include "platform/MessageBox.h"
#include "platform/MessageBoxResponderScope.h"
#include "resources/CommandIds.h"
#include "shell/ZApp.h"
#include "shell/ZMDIClient.h"
#include "view/ZAddExtract.h"
#include "view/ZZipWindow.h"

#include <QAbstractButton>
#include <QAction>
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
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRounds = 5;
constexpr int kEntries = 100000;
constexpr double kTarget = 1.05;                   // the program's run over the engine's
constexpr double kFramesPerS = 30.0;               // the meter's screen updates
constexpr double kVsUnzip = 0.25, kVsBsdtar = 0.3; // the program's run over their processes

using bench::ChildRun;
using bench::Median;
using bench::RunChild;
using bench::Value;

// OK on the UnZip Options dialog as soon as it is up; the run's clock starts with the click.
void ClickOkWhenAsked(QElapsedTimer& run) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, [poll, &run] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || qobject_cast<ZUnZipDlg*>(modal))
            return;
        if (auto* ok = qobject_cast<QAbstractButton*>(DialogBuilder::Control(modal, 1))) {
            poll->stop();
            poll->deleteLater();
            run.start();
            ok->click();
        }
    });
    poll->start();
}

// The engine's extraction calls answered at once, with the two reports the engine makes of
// every entry: what is left of the run is the program's own work.
uint16_t ReportOnly(ENGINECMDSTRUCT* cmd) {
    if (cmd->EngineAction != DUNZIP_ACTION_EXTRACT)
        return DUNZIP(cmd);
    static const char name[] = "d00/f000000.txt";
    if (cmd->StatusProc(name, 0, cmd->StatusProcData) != 0 ||
        cmd->StatusProc(name, 100, cmd->StatusProcData) != 0)
        return 40;
    return 0;
}

// Ours: the program with the archive open in its window, Select All, Extract, OK. With
// reportOnly the engine extracts nothing (ReportOnly).
int ProgramChild(int argc, char** argv, const QString& zip, const QString& dest, bool reportOnly) {
    bench::WriteUnZipSettings(QFile::encodeName(dest).toStdString());
    ZApp app(argc, argv);
    const MessageBoxResponderScope answers([](const MessageBoxCall& call) {
        std::fprintf(stderr, "message: %s\n", qPrintable(call.text));
        return mb::IDOK;
    });
    app.StartFrame({}, reportOnly ? EngineSessions::EngineFn(&ReportOnly) : nullptr);
    app.Client->OpenArchive(zip);
    QMdiSubWindow* child = app.Client->activeSubWindow();
    auto* view = child ? qobject_cast<ZZipWindow*>(child->widget()) : nullptr;
    if (!view || view->ListControl->Count() != kEntries) {
        std::printf("opening failed\n");
        return 1;
    }
    view->ListControl->setFocus();
    QApplication::processEvents();
    app.Router()->Action(cmd::SelectAll)->trigger();
    // The meter's screen updates (one update request of its window paints whatever changed) and
    // the longest time between two of them.
    bench::EventClock frames([](QObject* watched, QEvent* event) {
        return event->type() == QEvent::UpdateRequest && qobject_cast<ZUnZipDlg*>(watched);
    });
    app.installEventFilter(&frames);
    QElapsedTimer run;
    ClickOkWhenAsked(run);
    app.Router()->Action(cmd::ExtractFiles)->trigger();
    const double seconds = run.isValid() ? double(run.nsecsElapsed()) / 1e9 : -1;
    app.removeEventFilter(&frames);
    std::printf("run-s %.4f frames %d longest-gap-ms %.1f selected %d\n", seconds, frames.events,
                double(frames.longest) / 1e6, int(view->ListControl->SelectedCount()));
    app.EndFrame();
    return seconds > 0 ? 0 : 1;
}

bool Report(const char* what, double value, double limit, const char* unit) {
    std::printf("  ");
    return bench::Report(what, value, limit, unit, 46, 4);
}

struct Series {
    std::vector<double> whole, run;
};

void PrintSeries(const char* who, const Series& s) {
    std::printf("  %-12s run %.3f s (%.3f ... %.3f), whole process %.3f s\n", who, Median(s.run),
                *std::min_element(s.run.begin(), s.run.end()),
                *std::max_element(s.run.begin(), s.run.end()), Median(s.whole));
}

// The peers, in the same rounds: whole processes, cold, into an empty destination.
struct Peer {
    const char* name;
    QString program;
    QStringList args;
    std::vector<double> whole;
};

// The program's run with QUILLBOX_THREADS at each count, in the same rounds.
struct Workers {
    int count;
    Series program;
};

const char* ThreadsSetting() {
    static const QByteArray value = qgetenv("QUILLBOX_THREADS");
    return qEnvironmentVariableIsSet("QUILLBOX_THREADS") ? value.constData() : "unset";
}

// The program's run at each worker count (QUILLBOX_THREADS), the setting of the call restored.
bool TimeWorkers(std::vector<Workers>& workers, const QString& zip, const QString& dest) {
    const QByteArray before = qgetenv("QUILLBOX_THREADS");
    const bool wasSet = qEnvironmentVariableIsSet("QUILLBOX_THREADS");
    bool ok = true;
    for (Workers& w : workers) {
        qputenv("QUILLBOX_THREADS", QByteArray::number(w.count));
        const ChildRun p = RunChild(QStringLiteral("--program"), zip, dest, true);
        ok &= p.ok && p.files == kEntries;
        w.program.whole.push_back(p.seconds);
        w.program.run.push_back(Value(p.out, "run-s"));
    }
    if (wasSet)
        qputenv("QUILLBOX_THREADS", before);
    else
        qunsetenv("QUILLBOX_THREADS");
    return ok;
}

void PrintPeers(const Series& program, const std::vector<Peer>& peers, bool& ok) {
    const double targets[] = {kVsUnzip, kVsBsdtar};
    for (size_t i = 0; i < peers.size(); ++i) {
        const Peer& peer = peers[i];
        std::printf("  %-12s whole process %.3f s (%.3f ... %.3f)\n", peer.name, Median(peer.whole),
                    *std::min_element(peer.whole.begin(), peer.whole.end()),
                    *std::max_element(peer.whole.begin(), peer.whole.end()));
        const std::string what = std::string("program run / ") + peer.name;
        ok &= Report(what.c_str(), Median(program.run) / Median(peer.whole), targets[i], "x");
        std::printf("  %-46s %9.3f x\n",
                    (std::string("  whole processes, program / ") + peer.name).c_str(),
                    Median(program.whole) / Median(peer.whole));
    }
}

void PrintWorkers(const std::vector<Workers>& workers, const Series& engine) {
    if (workers.empty())
        return;
    std::printf("  the program's run against QUILLBOX_THREADS (medians; engine alone at the "
                "call's setting %.3f s):\n",
                Median(engine.run));
    std::printf("  %8s %9s %14s %9s\n", "workers", "run s", "whole process", "vs 1");
    for (const Workers& w : workers)
        std::printf("  %8d %9.3f %14.3f %9.2f\n", w.count, Median(w.program.run),
                    Median(w.program.whole),
                    Median(w.program.run) / Median(workers[0].program.run));
}

int Parent(bool scaling) {
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/qbx-program-extraction-XXXXXX"));
    bench::UsePrivateHome(QFile::encodeName(dir.path()).toStdString());
    const QString zip = dir.filePath(QStringLiteral("small.zip"));
    std::printf("making %d files of 1-4 KB in %s ...\n", kEntries, qPrintable(zip));
    std::fflush(stdout);
    if (!MakeArchive(kSmallFilesArchive,
                     {QFile::encodeName(zip).toStdString(), std::to_string(kEntries)}))
        return 1;
    const QString dest = dir.filePath(QStringLiteral("out"));
    Series engine, program;
    std::vector<double> paired, frameRates, gaps, ownWork;
    std::vector<Peer> peers = {
        {"unzip -o -q", QStringLiteral("unzip"), {"-o", "-q", zip, "-d", dest}, {}},
        {"bsdtar -xf", QStringLiteral("bsdtar"), {"-xf", zip, "-C", dest}, {}}};
    std::vector<Workers> workers;
    if (scaling)
        workers = {{1, {}}, {2, {}}, {4, {}}, {8, {}}, {16, {}}};
    for (int round = 0; round < kRounds; ++round) {
        const ChildRun e = RunChild(QStringLiteral("--engine"), zip, dest, true);
        const ChildRun p = RunChild(QStringLiteral("--program"), zip, dest, true);
        const ChildRun own = RunChild(QStringLiteral("--own-work"), zip, dest, true);
        if (!e.ok || !p.ok || !own.ok || e.files != kEntries || p.files != kEntries) {
            std::printf("round %d failed: engine %d (%d files), program %d (%d files) %s\n", round,
                        e.ok, e.files, p.ok, p.files, p.out.constData());
            return 1;
        }
        for (Peer& peer : peers) {
            const ChildRun r = bench::RunProgram(peer.program, peer.args, zip, dest, true);
            if (!r.ok || r.files != kEntries) {
                std::printf("round %d failed: %s %d (%d files)\n", round, peer.name, r.ok, r.files);
                return 1;
            }
            peer.whole.push_back(r.seconds);
        }
        if (!TimeWorkers(workers, zip, dest)) {
            std::printf("round %d failed: the program at a worker count\n", round);
            return 1;
        }
        engine.whole.push_back(e.seconds);
        engine.run.push_back(Value(e.out, "run-s"));
        program.whole.push_back(p.seconds);
        program.run.push_back(Value(p.out, "run-s"));
        paired.push_back(program.run.back() / engine.run.back());
        ownWork.push_back(Value(own.out, "run-s"));
        frameRates.push_back(Value(p.out, "frames") / program.run.back());
        gaps.push_back(Value(p.out, "longest-gap-ms"));
        std::printf("  round %d: engine %.3f s, program %.3f s (%s), %s %.3f s, %s %.3f s\n",
                    round + 1, engine.run.back(), program.run.back(), p.out.constData(),
                    peers[0].name, peers[0].whole.back(), peers[1].name, peers[1].whole.back());
        std::fflush(stdout);
    }
    QDir(dest).removeRecursively();
    std::printf("%d files of 1-4 KB in 100 directories, cold, medians of %d rounds "
                "(QUILLBOX_THREADS=%s, %ld online CPUs):\n",
                kEntries, kRounds, ThreadsSetting(), sysconf(_SC_NPROCESSORS_ONLN));
    PrintSeries("engine alone", engine);
    PrintSeries("program", program);
    bool ok = Report("program run / engine run (median of rounds)", Median(paired), kTarget, "x");
    Report("program run / engine run (medians)", Median(program.run) / Median(engine.run), kTarget,
           "x");
    std::printf("  %-46s %9.3f x\n", "whole processes (start, listing, run, end)",
                Median(program.whole) / Median(engine.whole));
    // The same run with an engine that only reports: the program's own work, free of the
    // file system's noise, against the engine's run.
    std::printf("  %-46s %9.3f s (%.2f us an entry)\n", "the program's own work in the run",
                Median(ownWork), Median(ownWork) / kEntries * 1e6);
    ok &=
        Report("1 + own work / engine run", 1 + Median(ownWork) / Median(engine.run), kTarget, "x");
    ok &= Report("meter screen updates per second (median)", Median(frameRates), kFramesPerS, "/s");
    std::printf("  %-46s %9.1f ms\n", "longest gap between meter updates (worst)",
                *std::max_element(gaps.begin(), gaps.end()));
    PrintPeers(program, peers, ok);
    PrintWorkers(workers, engine);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--engine") == 0)
        return bench::EngineChild(argv[2], argv[3]);
    const bool reportOnly = argc == 4 && std::strcmp(argv[1], "--own-work") == 0;
    if (argc == 4 && (std::strcmp(argv[1], "--program") == 0 || reportOnly)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        int childArgc = 1;
        return ProgramChild(childArgc, argv, QString::fromLocal8Bit(argv[2]),
                            QString::fromLocal8Bit(argv[3]), reportOnly);
    }
    QCoreApplication app(argc, argv);
    // --no-scaling leaves out the program's runs at each worker count.
    return Parent(!(argc == 2 && std::strcmp(argv[1], "--no-scaling") == 0));
}
