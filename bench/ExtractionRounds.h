// SPDX-License-Identifier: MIT
// What the extraction benchmarks on Qt share: the engine-alone child, fresh child processes of
// the benchmark itself, the figures they print and the medians taken of them.
#pragma once

#include "bench/ChildProcess.h"
#include "bench/EngineRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <utility>
#include <vector>

namespace bench {

inline int NoStatus(const char*, int32_t, void*) {
    return 0;
}

// Every engine message on standard error, answered OK.
inline int PrintMessage(uint16_t kind, uint16_t, int16_t a, int16_t, const char* text,
                        char* caption, void*) {
    caption[0] = '\0';
    std::fprintf(stderr, "engine message kind %d code %d: %s\n", kind, a, text ? text : "");
    return 1;
}

// The engine alone, as the program drives it: the listing (count, every entry), then the run
// announced, one call per entry with a status callback, the run's end. Prints the run's seconds
// ("run-s"); fails at the first entry that fails.
inline int EngineChild(const char* zip, const char* dest) {
    EngineRunOptions options;
    options.Messages = &PrintMessage;
    options.Status = &NoStatus;
    std::vector<uint32_t> indexes;
    if (!ListedIndexes(zip, options, indexes))
        return 1;
    QElapsedTimer t;
    t.start();
    if (ExtractIndexes(zip, dest, indexes, options, true) != 0)
        return 1;
    std::printf("run-s %.4f\n", double(t.nsecsElapsed()) / 1e9);
    return 0;
}

// An application's event filter that counts the events counted() picks (from the clock's start)
// and keeps the longest time between two of them.
class EventClock : public QObject {
public:
    explicit EventClock(std::function<bool(QObject*, QEvent*)> counted)
        : counted_(std::move(counted)) {
        clock.start();
    }
    QElapsedTimer clock;
    qint64 last = -1;
    qint64 longest = 0; // ns
    int events = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (counted_(watched, event)) {
            const qint64 now = clock.nsecsElapsed();
            if (last >= 0)
                longest = std::max(longest, now - last);
            last = now;
            ++events;
        }
        return false;
    }

private:
    std::function<bool(QObject*, QEvent*)> counted_;
};

// The files below dir, hidden ones included.
inline int Files(const QString& dir) {
    int n = 0;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

struct ChildRun {
    double seconds = 0; // the whole process
    QByteArray out;     // its standard output, trimmed
    bool ok = false;
    int files = 0; // what it left in the destination
};

// program with args to its end, into an empty destination, with the archive's pages dropped from
// the page cache first when cold; its standard error stays ours.
inline ChildRun RunProgram(const QString& program, const QStringList& args, const QString& archive,
                           const QString& dest, bool cold) {
    QDir(dest).removeRecursively();
    QDir().mkpath(dest);
    ::sync();
    if (cold)
        Evict(QFile::encodeName(archive).toStdString());
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    child.start(program, args);
    const bool finished = child.waitForFinished(-1);
    ChildRun run;
    run.seconds = double(t.nsecsElapsed()) / 1e9;
    run.out = child.readAllStandardOutput().trimmed();
    run.ok = finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    run.files = Files(dest);
    return run;
}

// This benchmark's program again, as "SELF mode archive dest".
inline ChildRun RunChild(const QString& mode, const QString& archive, const QString& dest,
                         bool cold) {
    return RunProgram(QCoreApplication::applicationFilePath(), {mode, archive, dest}, archive, dest,
                      cold);
}

// The number after key in a child's line; -1 when it is not there.
inline double Value(const QByteArray& line, const char* key) {
    const QList<QByteArray> words = line.split(' ');
    for (qsizetype i = 0; i + 1 < words.size(); ++i)
        if (words[i] == key)
            return words[i + 1].toDouble();
    return -1;
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One figure against its target, "what value unit (target <= limit) ok|MISSED", the columns as
// wide as given; returns whether the target was met.
inline bool Report(const char* what, double value, double limit, const char* unit, int whatWidth,
                   int unitWidth) {
    const bool ok = value <= limit;
    std::printf("%-*s %9.3f %-*s (target <= %.2f) %s\n", whatWidth, what, value, unitWidth, unit,
                limit, ok ? "ok" : "MISSED");
    return ok;
}

} // namespace bench
