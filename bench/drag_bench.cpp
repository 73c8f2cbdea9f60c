// SPDX-License-Identifier: MIT
// Dragging entries out of the real program on an X server of its own: the drop cursor after the
// pointer leaves the press square, the cursor over a tree of 200 windows, and the delivery to an
// XDND target after the extraction. Usage: bench_drag_bench [--here] [PROGRAM]; without --here
// it runs itself under xvfb-run; PROGRAM defaults to $QBX_PROGRAM, then the one built with it.
#include "drag/BenchDisplay.h"
#include "drag/EventWatch.h"
#include "drag/WindowTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <unistd.h>

namespace {

constexpr int kRuns = 5;
constexpr int kMovesPerRun = 200;
constexpr double kFrameMs = 1000.0 / 60;
constexpr double kCursorMs = 20;
constexpr double kDeliveryMs = 100;
constexpr const char* kScreen = "-screen 0 1280x1024x24";

struct Figures {
    std::vector<double> start, onTarget, moves, drop, data;
    int files = 0, missingFiles = 0;
    std::map<uint64_t, int> awareImages, unawareImages;
    std::vector<uint64_t> startImages;
    std::vector<std::string> failures;
};

const char* const kMakeArchive = R"(
import random, sys, zipfile
random.seed(7)
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for i in range(40):
        z.writestr('docs/note%02d.txt' % i, ('line %d of the notes\n' % i) * (200 + 50 * i))
    z.writestr('data/blob.bin', bytes(random.randrange(256) for _ in range(4 << 20)))
)";

// The program's settings for a run: its frame at the left, UnZip Path a fresh directory.
void WriteSettings(const QString& configDir, const QString& out) {
    QDir().mkpath(configDir);
    QFile ini(configDir + QStringLiteral("/Quillbox.ini"));
    ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
    ini.write("[Settings]\nWindow=0 0 620 700 0 0 1\n[UnZip]\nAction=1\nRestore=1\n"
              "Overwrite=1\nLFtoCRLF=0\n[Directories]\nUnZip Path=");
    ini.write(QFile::encodeName(out) + "\n");
}

// Notes a fault of the run; false, for the caller to return.
bool Fail(Figures& f, int run, const std::string& what) {
    f.failures.push_back("run " + std::to_string(run + 1) + ": " + what);
    std::printf("  run %d: %s\n", run + 1, what.c_str());
    std::fflush(stdout);
    return false;
}

// Waits for the frame and the end of the reading; returns the point of a row in the list.
bool WaitForList(BenchDisplay& x, EventWatch& s, QProcess& program, int* px, int* py) {
    // waitForFinished(0) notices an early exit without an event loop.
    const bool up =
        s.Until([&] { return s.Find("drag.zip") != 0 || program.waitForFinished(0); }, 30000);
    if (!up || program.state() != QProcess::Running)
        return false;
    s.Settle(1000);
    if (!s.Until([&] { return !s.Mapped("Reading"); }, 30000))
        return false;
    const xcb_window_t frame = s.Find("drag.zip");
    auto g = OwnReply(xcb_get_geometry_reply(x.Conn(), xcb_get_geometry(x.Conn(), frame), 0));
    if (!g)
        return false;
    *px = g->x + g->width / 2;
    *py = g->y + g->height / 2;
    return true;
}

// Moves back and forth between aware and unaware spots; returns which cursor serials showed over
// which kind (aware true) in this run.
std::map<uint32_t, bool> MeasureMoves(BenchDisplay& x, EventWatch& s, const WindowTree& t,
                                      std::mt19937& rng, Figures& f, int run) {
    // Starts from an aware spot, whatever the cursor was.
    x.Move(t.Aware()[0].x, t.Aware()[0].y);
    s.Settle(100);
    std::map<uint32_t, bool> kinds;
    int missed = 0;
    for (int i = 0; i < kMovesPerRun; ++i) {
        const bool aware = i % 2 == 1;
        const std::vector<TreeProbe>& set = aware ? t.Aware() : t.Unaware();
        const TreeProbe p = set[rng() % set.size()];
        const size_t before = s.cursors.size();
        const double ms = s.MoveToCursorChange(p.x, p.y);
        if (ms < 0) {
            ++missed;
            continue;
        }
        f.moves.push_back(ms);
        kinds[s.cursors[before].serial] = aware;
        ++(aware ? f.awareImages : f.unawareImages)[x.CursorImage()];
    }
    if (missed)
        Fail(f, run, std::to_string(missed) + " moves showed no cursor change within 1 s");
    return kinds;
}

// Every URI must name an extracted file under the run's UnZip Path.
// Returns how many files the list names.
int CheckUris(const EventWatch& s, const QString& out, Figures& f, int run) {
    // Empty when the run made no destination: then no file can be in it.
    const QString dest = QFileInfo(out).canonicalFilePath();
    int files = 0, missing = 0;
    for (const QString& line : QString::fromUtf8(s.uris).split(QStringLiteral("\r\n"))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        ++files;
        const QUrl url(line);
        const QFileInfo file(url.toLocalFile());
        if (!url.isLocalFile() || !file.isFile() || dest.isEmpty() ||
            !file.canonicalFilePath().startsWith(dest + '/')) {
            ++missing;
            Fail(f, run, "the list names no extracted file: " + line.toStdString());
        }
    }
    if (files == 0)
        Fail(f, run, "the drop carried no files");
    f.files += files;
    f.missingFiles += missing;
    return files;
}

// Releases over the target, accepts the options and times the drop from the meter's close;
// false on a fault, else files holds the number of files delivered.
bool MeasureDelivery(BenchDisplay& x, EventWatch& s, const WindowTree& t, const QString& out,
                     Figures& f, int run, int* files) {
    x.Move(t.Release().x, t.Release().y);
    s.Settle(100);
    x.Button(false);
    if (!s.Until([&] { return s.Mapped("UnZip Options"); }, 10000))
        return Fail(f, run, "no UnZip Options dialog after the release over the target");
    s.Settle(300);
    // The key goes where the focus is; without a window manager that may follow the pointer.
    auto g = OwnReply(
        xcb_get_geometry_reply(x.Conn(), xcb_get_geometry(x.Conn(), s.Find("UnZip Options")), 0));
    if (g)
        x.Move(g->x + g->width / 2, g->y + 8);
    x.Key(BenchDisplay::kReturn);
    if (!s.Until([&] { return s.dataAt >= 0 || !s.problem.empty(); }, 120000))
        return Fail(f, run, "no drop arrived within 120 s of accepting the dialog");
    if (!s.problem.empty())
        return Fail(f, run, s.problem);
    if (s.dropWindow != t.Target() || s.version != 5)
        return Fail(f, run, "the drop went to another window or spoke another XDND version");
    if (s.positionX != t.Release().x || s.positionY != t.Release().y)
        return Fail(f, run, "the drop's position is not the release point");
    if (!s.unmappedAt.count("UnZip Status"))
        return Fail(f, run, "no UnZip Status window was seen closing before the drop");
    const double closed = s.unmappedAt["UnZip Status"];
    if (closed > s.dropAt)
        return Fail(f, run, "the drop came before the UnZip Status window closed");
    f.drop.push_back(s.dropAt - closed);
    f.data.push_back(s.dataAt - closed);
    *files = CheckUris(s, out, f, run);
    return true;
}

// Selects every row (keypad plus) or only the row under the point (a click, then a pause longer
// than a double click so that the next press starts no open).
void SelectRows(BenchDisplay& x, EventWatch& s, int px, int py, bool oneRow) {
    x.Move(px, py);
    s.Settle(200);
    if (oneRow) {
        x.Button(true);
        x.Button(false);
        s.Settle(900);
    } else {
        x.Key(BenchDisplay::kKeypadPlus);
        s.Settle(500);
    }
}

void Stop(QProcess& program) {
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
    }
}

// The step of a drag that starts straight onto a target, and the cursor changes that followed.
struct FarStep {
    double sent = 0;
    size_t from = 0, to = 0;
};

void PressOnRow(BenchDisplay& x, EventWatch& s, int px, int py) {
    x.Move(px, py);
    s.Settle(100);
    x.Button(true);
    s.Settle(150);
}

// Two drags: a short step that stays over the list, released over an unaware window (where
// nothing may follow), then a long step straight onto an aware window, left held.
bool StartDrags(BenchDisplay& x, EventWatch& s, const WindowTree& t, int px, int py, Figures& f,
                int run, FarStep* far) {
    PressOnRow(x, s, px, py);
    const double near = s.MoveToCursorChange(px + 20, py);
    if (near < 0) {
        x.Button(false);
        return Fail(f, run, "no cursor change within 1 s of a short step out of the square");
    }
    f.start.push_back(near);
    f.startImages.push_back(x.CursorImage());
    x.Move(t.Unaware()[0].x, t.Unaware()[0].y);
    s.Settle(100);
    x.Button(false);
    if (s.Until([&] { return s.Mapped("UnZip Options"); }, 1000))
        return Fail(f, run, "a release over no drop target showed UnZip Options");
    PressOnRow(x, s, px, py);
    far->from = s.cursors.size();
    far->sent = x.Move(t.Aware()[1].x, t.Aware()[1].y);
    // Which of the changes is the drop cursor is known once the moves have shown the serials.
    s.Settle(1000);
    far->to = s.cursors.size();
    std::printf("  run %d (%s): first cursor %.2f ms after a short step\n", run + 1,
                run % 2 == 1 ? "one row" : "every row", near);
    return true;
}

// The delay from the step onto a target to the first change to a cursor shown over aware
// windows (kinds from the moves).
void DropCursorOnTarget(const EventWatch& s, const FarStep& far,
                        const std::map<uint32_t, bool>& kinds, Figures& f, int run) {
    for (size_t i = far.from; i < far.to; ++i) {
        const auto kind = kinds.find(s.cursors[i].serial);
        if (kind != kinds.end() && kind->second) {
            f.onTarget.push_back(s.cursors[i].at - far.sent);
            std::printf("  run %d: the drop cursor %.2f ms after a step onto a target\n", run + 1,
                        f.onTarget.back());
            return;
        }
    }
    Fail(f, run, "no drop cursor within 1 s of a step onto a target");
}

// The program runs on our display with a home of its own: it never touches the real one.
QProcessEnvironment ProgramEnvironment(const QString& dir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QUILLBOX_CONFIG_DIR"), dir + QStringLiteral("/config"));
    env.insert(QStringLiteral("HOME"), dir + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir + QStringLiteral("/home/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir + QStringLiteral("/home/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir + QStringLiteral("/home/.cache"));
    return env;
}

// A failed run shows the end of what the program wrote to its error output.
void ShowLog(const QString& path) {
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly))
        return;
    const QByteArray text = log.readAll();
    std::printf("  the program's last output:\n%s\n", text.right(1500).constData());
}

// Drives one started program: the two drag starts, the moves, the delivery.
void DriveRun(BenchDisplay& x, const WindowTree& t, QProcess& program, const QString& out, int run,
              Figures& f, std::mt19937& rng) {
    EventWatch s(x);
    int px = 0, py = 0;
    if (!WaitForList(x, s, program, &px, &py)) {
        Fail(f, run, "the program showed no list of drag.zip");
        return;
    }
    SelectRows(x, s, px, py, run % 2 == 1);
    FarStep far;
    if (!StartDrags(x, s, t, px, py, f, run, &far))
        return;
    DropCursorOnTarget(s, far, MeasureMoves(x, s, t, rng, f, run), f, run);
    int files = 0;
    if (MeasureDelivery(x, s, t, out, f, run, &files))
        std::printf("  run %d: delivery %.2f ms to the drop, %.2f ms to the data (%d files)\n",
                    run + 1, f.drop.back(), f.data.back(), files);
}

// One fresh program on the archive, its settings written anew, ended after the run.
void OneRun(BenchDisplay& x, const WindowTree& t, const QString& exe, const QString& dir, int run,
            Figures& f, std::mt19937& rng) {
    const QString out = QStringLiteral("%1/out%2").arg(dir).arg(run);
    WriteSettings(dir + QStringLiteral("/config"), out);
    QProcess program;
    program.setProcessEnvironment(ProgramEnvironment(dir));
    program.setStandardOutputFile(QProcess::nullDevice());
    const QString log = QStringLiteral("%1/program%2.log").arg(dir).arg(run);
    program.setStandardErrorFile(log);
    const size_t faults = f.failures.size();
    program.start(exe, {dir + QStringLiteral("/drag.zip")});
    if (program.waitForStarted(10000))
        DriveRun(x, t, program, out, run, f, rng);
    else
        Fail(f, run, "the program did not start");
    Stop(program);
    if (f.failures.size() > faults)
        ShowLog(log);
    std::fflush(stdout);
}

double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

bool Report(const char* what, const std::vector<double>& v, double target) {
    if (v.empty()) {
        std::printf("%-44s no figures (target <= %.1f ms) MISS\n", what, target);
        return false;
    }
    const double worst = Quantile(v, 1);
    const bool ok = worst <= target;
    std::printf("%-44s median %7.2f ms  p95 %7.2f ms  worst %7.2f ms  (%zu; target <= %.1f ms, "
                "each) %s\n",
                what, Quantile(v, 0.5), Quantile(v, 0.95), worst, v.size(), target,
                ok ? "OK" : "MISS");
    if (!ok)
        std::printf("%-44s MISS: %ld of %zu over %.1f ms\n", "",
                    long(std::count_if(v.begin(), v.end(), [&](double d) { return d > target; })),
                    v.size(), target);
    return ok;
}

// The aware cursor and the other one must never show the same image.
// The aware cursor and the other one never show the same image; the first cursor of a drag is
// one of the two (over the list it starts from, the program decides which).
bool ReportImages(const Figures& f) {
    int shared = 0, nearKnown = 0;
    for (const auto& [image, n] : f.awareImages)
        shared += f.unawareImages.count(image) ? n : 0;
    for (const uint64_t image : f.startImages)
        nearKnown += f.awareImages.count(image) || f.unawareImages.count(image) ? 1 : 0;
    const bool ok = shared == 0 && !f.awareImages.empty() && !f.unawareImages.empty();
    std::printf("cursor images over aware windows: %zu distinct, elsewhere: %zu distinct, "
                "shared: %d moves %s\n",
                f.awareImages.size(), f.unawareImages.size(), shared, ok ? "OK" : "MISS");
    const bool near = nearKnown == int(f.startImages.size()) && nearKnown > 0;
    std::printf("first cursor after a short step one of the two: %d of %zu %s\n", nearKnown,
                f.startImages.size(), near ? "OK" : "MISS");
    return ok && near;
}

bool MakeArchive(const QString& path) {
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(kMakeArchive), path});
    if (python.waitForFinished(60000) && python.exitCode() == 0)
        return true;
    std::printf("cannot make the archive: %s\n", python.readAllStandardError().constData());
    return false;
}

bool Summary(const Figures& f) {
    std::printf("drag-out, %d program starts, %d moves each:\n", kRuns, kMovesPerRun);
    bool ok = Report("first drag cursor after a short step out", f.start, kFrameMs);
    ok &= Report("drop cursor after a step out onto a target", f.onTarget, kFrameMs);
    ok &= Report("cursor change after a move over the tree", f.moves, kCursorMs);
    ok &= ReportImages(f);
    ok &= Report("UnZip Status closed to XdndDrop", f.drop, kDeliveryMs);
    ok &= Report("UnZip Status closed to the data received", f.data, kDeliveryMs);
    const bool files = f.files && !f.missingFiles;
    std::printf("files named by the drops: %d, of them missing: %d %s\n", f.files, f.missingFiles,
                files ? "OK" : "MISS");
    if (!f.failures.empty())
        std::printf("MISS: %zu faults in the runs (listed above)\n", f.failures.size());
    return ok && files && f.failures.empty();
}

int Bench(const QString& exe) {
    BenchDisplay x;
    if (!x.Open()) {
        std::printf("no X server with XFixes and XTest (DISPLAY=%s)\n", std::getenv("DISPLAY"));
        return 1;
    }
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/qbx-drag-bench-XXXXXX"));
    if (!MakeArchive(dir.filePath(QStringLiteral("drag.zip"))))
        return 1;
    const WindowTree tree(x, 660);
    const long aware = std::count_if(tree.Nodes().begin(), tree.Nodes().end(),
                                     [](const TreeNode& n) { return n.aware; });
    std::printf("program %s; %zu windows beside its frame, %ld with XdndAware (%zu spots over a "
                "target, %zu elsewhere)\n",
                qPrintable(exe), tree.Nodes().size(), aware, tree.Aware().size(),
                tree.Unaware().size());
    std::mt19937 rng(13);
    Figures f;
    for (int run = 0; run < kRuns; ++run)
        OneRun(x, tree, exe, dir.path(), run, f, rng);
    return Summary(f) ? 0 : 1;
}

// Runs the bench again under xvfb-run, on a display of its own with the size the layout needs.
int UnderXvfb(int argc, char** argv) {
    std::vector<char*> args = {const_cast<char*>("xvfb-run"),
                               const_cast<char*>("-a"),
                               const_cast<char*>("-s"),
                               const_cast<char*>(kScreen),
                               argv[0],
                               const_cast<char*>("--here")};
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execvp("xvfb-run", args.data());
    std::printf("cannot run xvfb-run: %s\n", std::strerror(errno));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    bool here = false;
    QString exe = qEnvironmentVariable("QBX_PROGRAM", QStringLiteral(QBX_DEFAULT_PROGRAM));
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--here") == 0)
            here = true;
        else
            exe = QString::fromLocal8Bit(argv[i]);
    }
    if (!here)
        return UnderXvfb(argc, argv);
    QCoreApplication app(argc, argv);
    if (!QFileInfo(exe).isExecutable()) {
        std::printf("no program at %s\n", qPrintable(exe));
        return 1;
    }
    return Bench(exe);
}
