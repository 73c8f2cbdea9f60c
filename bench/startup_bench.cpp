// SPDX-License-Identifier: MIT
// Start-up to the first painted frame: the program and a minimal Qt window with the same bars
// started in turn, a fresh process each run, each timed from its start until its frame has been
// painted (a preloaded watcher reports it). Warm runs, then cold ones with every file the
// processes map dropped from the page cache first, then first starts in an empty home. Targets:
// the program within 1.1 x the minimal window's time, and under 300 ms.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWarmRuns = 21;
constexpr int kColdRuns = 7;
constexpr double kTargetRatio = 1.1;
constexpr double kTargetMs = 300;

struct Subject {
    const char* name;
    QString program;
};

QProcessEnvironment Environment(const QTemporaryDir& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Neither program may touch the real home: the settings and the file association go here.
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
    env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
    env.insert("XDG_CACHE_HOME", home.path() + "/.cache");
    env.insert("QUILLBOX_CONFIG_DIR", home.path() + "/.config/quillbox");
    env.insert("LD_PRELOAD", QStringLiteral(QBX_PAINT_REPORT));
    if (!env.contains("QT_QPA_PLATFORM"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
    // Offscreen needs no display: a name of our own keeps a running program out of it.
    if (env.value("QT_QPA_PLATFORM") == QLatin1String("offscreen"))
        env.insert("DISPLAY", QStringLiteral("qbx-bench-%1").arg(::getpid()));
    return env;
}

// One start; its time to the painted frame in ms, and what it printed.
std::optional<double> Start(const Subject& subject, QProcessEnvironment env, QByteArray* output) {
    QProcess child;
    child.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    child.start(subject.program, {});
    QByteArray seen;
    double ms = -1;
    while (child.waitForReadyRead(10000)) {
        seen += child.readAll();
        if (ms < 0 && seen.contains("painted"))
            ms = clock.nsecsElapsed() / 1e6;
    }
    child.waitForFinished(10000);
    if (output)
        *output = seen;
    if (ms < 0)
        return std::nullopt;
    return ms;
}

// The files a start of subject maps.
std::set<std::string> MappedFiles(const Subject& subject, QProcessEnvironment env) {
    env.insert("QBX_PAINT_MAPS", "1");
    QByteArray output;
    Start(subject, env, &output);
    std::set<std::string> files;
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("mapped "))
            files.insert(line.mid(7).toStdString());
    return files;
}

void DropFromPageCache(const std::set<std::string>& files) {
    for (const std::string& file : files) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// How the starts of a comparison find the machine.
struct Conditions {
    // Dropped from the page cache before each start; null for none.
    const std::set<std::string>* evict = nullptr;
    // Each start in a home of its own, with no settings or association written yet.
    bool firstStart = false;
};

// Runs both in turn, runs times; the median ratio of each pair and both medians, or nothing
// when a frame was never painted.
std::optional<double> Compare(const char* kind, int runs, const Subject& ours,
                              const Subject& yardstick, const QProcessEnvironment& env,
                              Conditions conditions) {
    std::vector<double> a, b, ratio;
    for (int run = 0; run < runs; ++run) {
        std::optional<double> times[2];
        const Subject* subjects[2] = {&ours, &yardstick};
        for (int i = 0; i < 2; ++i) {
            if (conditions.evict)
                DropFromPageCache(*conditions.evict);
            QTemporaryDir fresh;
            const QProcessEnvironment startEnv = conditions.firstStart ? Environment(fresh) : env;
            times[i] = Start(*subjects[i], startEnv, nullptr);
            if (!times[i]) {
                std::printf("%s run %d: %s never painted its frame\n", kind, run,
                            subjects[i]->name);
                return std::nullopt;
            }
        }
        a.push_back(*times[0]);
        b.push_back(*times[1]);
        ratio.push_back(*times[0] / *times[1]);
    }
    const double r = Median(ratio);
    std::printf("start-up to first painted frame (%s, %s, %d runs each): %s median %.1f ms "
                "(best %.1f, worst %.1f; target < %.0f ms), %s median %.1f ms: %.2f x "
                "(target <= %.2f x)\n",
                qPrintable(env.value("QT_QPA_PLATFORM")), kind, runs, ours.name, Median(a),
                *std::min_element(a.begin(), a.end()), *std::max_element(a.begin(), a.end()),
                kTargetMs, yardstick.name, Median(b), r, kTargetRatio);
    std::fflush(stdout);
    if (Median(a) >= kTargetMs)
        return std::nullopt;
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    const QProcessEnvironment env = Environment(home);
    const Subject ours{"program", QStringLiteral(QBX_PROGRAM)};
    const Subject yardstick{"minimal Qt window", QStringLiteral(QBX_MINIMAL_WINDOW)};
    // The first start of each writes what later starts find (settings, association, caches).
    std::set<std::string> files = MappedFiles(ours, env);
    files.merge(MappedFiles(yardstick, env));
    if (files.empty()) {
        std::printf("the paint watcher reported no start\n");
        return 1;
    }
    const auto warm = Compare("warm", kWarmRuns, ours, yardstick, env, {});
    const auto cold = Compare("cold", kColdRuns, ours, yardstick, env, {&files, false});
    const auto first = Compare("first start", kColdRuns, ours, yardstick, env, {nullptr, true});
    return warm && cold && first && *warm <= kTargetRatio ? 0 : 1;
}
