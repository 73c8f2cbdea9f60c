// SPDX-License-Identifier: MIT
// The program's own extraction (Select All, Extract, OK in an archive window) against the engine
// alone on 100,000 small files, each in fresh processes, cold; the same run with an engine that
// only reports, which leaves the program's own work; the meter's screen updates.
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
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRounds = 5;
constexpr int kEntries = 100000;
constexpr double kTarget = 1.05;     // the program's run over the engine's
constexpr double kFramesPerS = 30.0; // the meter's screen updates

// 100,000 deflated files of 1 to 4 KB of words, alternating between 100 directories.
const char* const kMakeArchive = R"(
import sys, zipfile, random
random.seed(7)
words = [''.join(random.choice('abcdefghij') for _ in range(random.randint(2, 9)))
         for _ in range(3000)]
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for i in range(int(sys.argv[2])):
        size = random.randint(1024, 4096)
        text, n = [], 0
        while n < size:
            w = random.choice(words)
            text.append(w)
            n += len(w) + 1
        z.writestr('d%02d/f%06d.txt' % (i % 100, i), ' '.join(text)[:size])
)";

int NoStatus(const char*, int32_t, void*) {
    return 0;
}

int PrintMessage(uint16_t kind, uint16_t, int16_t a, int16_t, const char* text, char* caption,
                 void*) {
    caption[0] = '\0';
    std::fprintf(stderr, "engine message kind %d code %d: %s\n", kind, a, text ? text : "");
    return 1;
}

ENGINECMDSTRUCT Command(uint16_t action, const char* zip) {
    ENGINECMDSTRUCT cmd{};
    cmd.StructSize = sizeof cmd;
    cmd.EngineAction = action;
    cmd.ZipFileName = zip;
    cmd.MessageProc = &PrintMessage;
    return cmd;
}

// The engine alone, as the program drives it: the listing (count, every entry), then one call
// per entry with the run's flags and a status callback, then the run's end. The run is timed.
int EngineChild(const char* zip, const char* dest) {
    ENGINECMDSTRUCT count = Command(DUNZIP_ACTION_COUNT, zip);
    if (DUNZIP(&count) != 0)
        return 1;
    std::vector<uint32_t> indexes;
    ENGINEITEMSTRUCT item;
    for (uint32_t i = 0; i < count.EntryCount; ++i) {
        ENGINECMDSTRUCT next = Command(DUNZIP_ACTION_NEXT, zip);
        next.ItemInfo = &item;
        if (DUNZIP(&next) != 0)
            return 1;
        indexes.push_back(item.Index);
    }
    QElapsedTimer t;
    t.start();
    for (uint32_t index : indexes) {
        ENGINECMDSTRUCT cmd = Command(DUNZIP_ACTION_EXTRACT, zip);
        cmd.ItemInfo = &item;
        cmd.ItemIndex = index;
        cmd.DestDir = dest;
        cmd.OverwriteFlag = 1;
        cmd.EngineMode = 2;
        cmd.StatusProc = &NoStatus;
        if (const uint16_t rc = DUNZIP(&cmd); rc != 0 && rc != 49)
            return 1;
    }
    ENGINECMDSTRUCT end = Command(DUNZIP_ACTION_END_RUN, zip);
    end.DestDir = dest;
    DUNZIP(&end);
    std::printf("run-s %.4f\n", double(t.nsecsElapsed()) / 1e9);
    return 0;
}

// Counts the meter's screen updates (one update request of its window paints whatever changed)
// and the longest time between two of them.
class MeterFrames : public QObject {
public:
    QElapsedTimer clock;
    qint64 last = -1;
    qint64 longest = 0;
    int frames = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest && qobject_cast<ZUnZipDlg*>(watched)) {
            const qint64 now = clock.nsecsElapsed();
            if (last >= 0)
                longest = std::max(longest, now - last);
            last = now;
            ++frames;
        }
        return false;
    }
};

void WriteSettings(const QString& dest) {
    QDir().mkpath(qEnvironmentVariable("QUILLBOX_CONFIG_DIR"));
    QFile ini(QDir(qEnvironmentVariable("QUILLBOX_CONFIG_DIR")).filePath("Quillbox.ini"));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    ini.write("[UnZip]\nAction=1\nRestore=1\nOverwrite=1\nLFtoCRLF=0\n[Directories]\nUnZip Path=" +
              QFile::encodeName(dest) + "\n");
}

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
    WriteSettings(dest);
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
    MeterFrames frames;
    frames.clock.start();
    app.installEventFilter(&frames);
    QElapsedTimer run;
    ClickOkWhenAsked(run);
    app.Router()->Action(cmd::ExtractFiles)->trigger();
    const double seconds = run.isValid() ? double(run.nsecsElapsed()) / 1e9 : -1;
    app.removeEventFilter(&frames);
    std::printf("run-s %.4f frames %d longest-gap-ms %.1f selected %d\n", seconds, frames.frames,
                double(frames.longest) / 1e6, int(view->ListControl->SelectedCount()));
    app.EndFrame();
    return seconds > 0 ? 0 : 1;
}

int Files(const QString& dir) {
    int n = 0;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

// The archive's pages written out and dropped from the page cache: every run starts cold.
void Evict(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

struct ChildRun {
    double seconds = 0; // the whole process
    QByteArray out;
    bool ok = false;
    int files = 0;
};

ChildRun RunChild(const QString& mode, const QString& zip, const QString& dest) {
    QDir(dest).removeRecursively();
    QDir().mkpath(dest);
    ::sync();
    Evict(zip);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    child.start(QCoreApplication::applicationFilePath(), {mode, zip, dest});
    const bool finished = child.waitForFinished(-1);
    ChildRun run;
    run.seconds = double(t.nsecsElapsed()) / 1e9;
    run.out = child.readAllStandardOutput().trimmed();
    run.ok = finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    run.files = Files(dest);
    return run;
}

double Value(const QByteArray& line, const char* key) {
    const QList<QByteArray> words = line.split(' ');
    for (qsizetype i = 0; i + 1 < words.size(); ++i)
        if (words[i] == key)
            return words[i + 1].toDouble();
    return -1;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool Report(const char* what, double value, double limit, const char* unit) {
    const bool ok = value <= limit;
    std::printf("  %-46s %9.3f %-4s (target <= %.2f) %s\n", what, value, unit, limit,
                ok ? "ok" : "MISSED");
    return ok;
}

struct Series {
    std::vector<double> whole, run;
};

void PrintSeries(const char* who, const Series& s) {
    std::printf("  %-12s run %.3f s (%.3f ... %.3f), whole process %.3f s\n", who, Median(s.run),
                *std::min_element(s.run.begin(), s.run.end()),
                *std::max_element(s.run.begin(), s.run.end()), Median(s.whole));
}

int Parent() {
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/qbx-program-extraction-XXXXXX"));
    const QString home = dir.filePath(QStringLiteral("home"));
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/.config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/.local/share"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + "/.cache"));
    qputenv("QUILLBOX_CONFIG_DIR", QFile::encodeName(home + "/.config/quillbox"));
    const QString zip = dir.filePath(QStringLiteral("small.zip"));
    std::printf("making %d files of 1-4 KB in %s ...\n", kEntries, qPrintable(zip));
    std::fflush(stdout);
    QProcess python;
    python.start(
        QStringLiteral("python3"),
        {QStringLiteral("-c"), QString::fromLatin1(kMakeArchive), zip, QString::number(kEntries)});
    if (!python.waitForFinished(-1) || python.exitCode() != 0) {
        std::printf("cannot make the archive: %s\n", python.readAllStandardError().constData());
        return 1;
    }
    const QString dest = dir.filePath(QStringLiteral("out"));
    Series engine, program;
    std::vector<double> paired, frameRates, gaps, ownWork;
    for (int round = 0; round < kRounds; ++round) {
        const ChildRun e = RunChild(QStringLiteral("--engine"), zip, dest);
        const ChildRun p = RunChild(QStringLiteral("--program"), zip, dest);
        const ChildRun own = RunChild(QStringLiteral("--own-work"), zip, dest);
        if (!e.ok || !p.ok || !own.ok || e.files != kEntries || p.files != kEntries) {
            std::printf("round %d failed: engine %d (%d files), program %d (%d files) %s\n", round,
                        e.ok, e.files, p.ok, p.files, p.out.constData());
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
        std::printf("  round %d: engine %.3f s, program %.3f s (%s)\n", round + 1,
                    engine.run.back(), program.run.back(), p.out.constData());
        std::fflush(stdout);
    }
    QDir(dest).removeRecursively();
    std::printf("%d files of 1-4 KB in 100 directories, cold, medians of %d rounds "
                "(QUILLBOX_THREADS=%s):\n",
                kEntries, kRounds,
                qEnvironmentVariableIsSet("QUILLBOX_THREADS")
                    ? qgetenv("QUILLBOX_THREADS").constData()
                    : "unset");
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
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--engine") == 0)
        return EngineChild(argv[2], argv[3]);
    const bool reportOnly = argc == 4 && std::strcmp(argv[1], "--own-work") == 0;
    if (argc == 4 && (std::strcmp(argv[1], "--program") == 0 || reportOnly)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        int childArgc = 1;
        return ProgramChild(childArgc, argv, QString::fromLocal8Bit(argv[2]),
                            QString::fromLocal8Bit(argv[3]), reportOnly);
    }
    QCoreApplication app(argc, argv);
    return Parent();
}
