// SPDX-License-Identifier: MIT
// The extraction run against the engine alone, each in fresh processes: 20,000 small files and
// one 200 MB entry; the meter's repaint gaps; Cancel inside a 1 GB entry.
#include "bench/ExtractionRounds.h"
#include "dunzip/dunzip.h"
#include "engine/ZUnZipDlg.h"
#include "platform/DialogBuilder.h"
#include "platform/MessageBox.h"
#include "platform/MessageBoxResponderScope.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

using bench::ChildRun;
using bench::Files;
using bench::Median;
using bench::RunChild;
using bench::Value;

constexpr int kRuns = 5;
constexpr int kCancelRuns = 3;
constexpr int kCancelAfterMs = 700;

// Small files over 40 directories; one 200 MB text entry; one 1 GB entry that inflates fast.
const char* const kMakeArchives = R"(
import os, sys, random, zipfile
d = sys.argv[1]
random.seed(1)
words = [''.join(random.choice('abcdefghij') for _ in range(random.randint(2, 9)))
         for _ in range(5000)]
with zipfile.ZipFile(d + '/small.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    for i in range(20000):
        z.writestr('d%02d/f%05d.txt' % (i % 40, i), ' '.join(random.choice(words) for _ in range(40)))
block = ('\n'.join(' '.join(random.choice(words) for _ in range(12)) for _ in range(16000))).encode()
def big(name, mb, level):
    with zipfile.ZipFile(d + '/' + name, 'w', zipfile.ZIP_DEFLATED, compresslevel=level) as z:
        with z.open('big.txt', 'w', force_zip64=True) as f:
            written, n = 0, 0
            while written < mb * 1024 * 1024:
                chunk = (b'%08d ' % n) + block
                f.write(chunk)
                written += len(chunk)
                n += 1
big('big200.zip', 200, 6)
big('big1g.zip', 1024, 1)
)";

// The archive's entries through the engine, as the list would hold them.
std::vector<ExtractionEntry> ListEntries(const QByteArray& archive) {
    std::vector<ExtractionEntry> rows;
    ENGINECMDSTRUCT cmd{};
    cmd.StructSize = sizeof cmd;
    cmd.EngineAction = DUNZIP_ACTION_COUNT;
    cmd.ZipFileName = archive.constData();
    if (DUNZIP(&cmd) != 0)
        return rows;
    const uint32_t n = cmd.EntryCount;
    for (uint32_t i = 0; i < n; ++i) {
        ENGINEITEMSTRUCT item;
        cmd.EngineAction = DUNZIP_ACTION_NEXT;
        cmd.ItemInfo = &item;
        if (DUNZIP(&cmd) != 0)
            break;
        const QString stored = QString::fromUtf8(item.StoredName);
        const qsizetype slash = stored.lastIndexOf(QLatin1Char('/'));
        rows.push_back(
            {item.Index, slash < 0 ? QString() : stored.left(slash), stored.mid(slash + 1)});
    }
    return rows;
}

class ListedSource : public ExtractionSource {
public:
    QString archive;
    std::vector<ExtractionEntry> rows;
    QString ArchivePath() const override { return archive; }
    std::vector<ExtractionEntry> SelectedEntries() const override { return rows; }
};

// Ours: the run in its dialog, offscreen. With cancel, Cancel is clicked after a while.
int DialogChild(int argc, char** argv, const QByteArray& archive, const QString& dest,
                bool cancel) {
    QApplication app(argc, argv);
    const MessageBoxResponderScope answers([](const MessageBoxCall& call) {
        std::fprintf(stderr, "engine message: %s\n", qPrintable(call.text));
        return mb::IDOK;
    });
    ListedSource source;
    source.archive = QFile::decodeName(archive);
    source.rows = ListEntries(archive);
    UNZIPOPTIONSSTRUCT options;
    options.ExtractBox = 1;
    options.RestoreBox = 1;
    options.OverwriteBox = 1;
    options.PathText = dest;
    QWidget parent;
    parent.show();
    QElapsedTimer t;
    t.start();
    const EngineSessions engine;
    ZUnZipDlg dlg(&parent, &source, 20300, options, engine);
    // The meter's paints: the longest gap between two of them.
    bench::EventClock paints([](QObject* watched, QEvent* event) {
        return event->type() == QEvent::Paint && watched->isWidgetType();
    });
    app.installEventFilter(&paints);
    QElapsedTimer clicked;
    if (cancel)
        QTimer::singleShot(kCancelAfterMs, &dlg, [&] {
            clicked.start();
            auto* button = qobject_cast<QPushButton*>(DialogBuilder::Control(&dlg, 2));
            button->click();
        });
    const int result = dlg.exec();
    const double runSeconds = double(t.nsecsElapsed()) / 1e9;
    const double latency = clicked.isValid() ? double(clicked.nsecsElapsed()) / 1e6 : -1;
    app.removeEventFilter(&paints);
    std::printf("run-s %.4f result %d paints %d longest-gap-ms %.1f cancel-ms %.1f files-left %d\n",
                runSeconds, result, paints.events, double(paints.longest) / 1e6, latency,
                cancel ? Files(dest) : -1);
    return (result == 1) != cancel ? 0 : 1;
}

bool Report(const char* what, double value, double limit, const char* unit) {
    return bench::Report(what, value, limit, unit, 44, 3);
}

// Ours and the peer in turns, each a fresh process into an empty destination: the whole
// processes (ours with Qt's start) and the runs inside them.
bool Compare(const char* what, const QString& archive, const QString& dest, double limit,
             double* longestGapMs) {
    std::vector<double> ours, peer, oursRun, peerRun;
    for (int run = 0; run < kRuns; ++run) {
        const ChildRun p = RunChild(QStringLiteral("--engine"), archive, dest, false);
        const ChildRun o = RunChild(QStringLiteral("--dialog"), archive, dest, false);
        if (!p.ok || !o.ok) {
            std::printf("%s: a run failed (engine %d, dialog %d)\n", what, p.ok, o.ok);
            return false;
        }
        peer.push_back(p.seconds);
        ours.push_back(o.seconds);
        peerRun.push_back(Value(p.out, "run-s"));
        oursRun.push_back(Value(o.out, "run-s"));
        *longestGapMs = std::max(*longestGapMs, Value(o.out, "longest-gap-ms"));
    }
    std::printf("%s, medians of %d runs each:\n", what, kRuns);
    std::printf("  whole process: engine alone %.3f s, ZUnZipDlg %.3f s\n", Median(peer),
                Median(ours));
    std::printf("  the run alone: engine alone %.3f s, ZUnZipDlg %.3f s\n", Median(peerRun),
                Median(oursRun));
    bool ok = Report("  ratio of the runs", Median(oursRun) / Median(peerRun), limit, "x");
    ok &= Report("  ratio of the whole processes", Median(ours) / Median(peer), limit, "x");
    return ok;
}

bool Cancel(const QString& archive, const QString& dest, double* longestGapMs) {
    double worst = 0;
    int left = 0;
    for (int run = 0; run < kCancelRuns; ++run) {
        const ChildRun c = RunChild(QStringLiteral("--cancel"), archive, dest, false);
        const double ms = Value(c.out, "cancel-ms");
        if (!c.ok || ms < 0) {
            std::printf("cancel run %d failed: %s\n", run, c.out.constData());
            return false;
        }
        worst = std::max(worst, ms);
        left += int(Value(c.out, "files-left"));
        *longestGapMs = std::max(*longestGapMs, Value(c.out, "longest-gap-ms"));
    }
    bool ok = Report("Cancel in a 1 GB entry to the run's end (worst)", worst, 200, "ms");
    ok &= Report("  files left after the cancels", left, 0, "");
    return ok;
}

int Parent() {
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/qbx-extraction-bench-XXXXXX"));
    std::printf("making the archives in %s ...\n", qPrintable(dir.path()));
    std::fflush(stdout);
    if (!MakeArchive(kMakeArchives, {QFile::encodeName(dir.path()).toStdString()}))
        return 1;
    const QString dest = dir.filePath(QStringLiteral("out"));
    double gapSmall = 0, gapBig = 0, gapCancel = 0;
    bool ok = Compare("20,000 small files", dir.filePath(QStringLiteral("small.zip")), dest, 1.10,
                      &gapSmall);
    ok &= Compare("one 200 MB entry", dir.filePath(QStringLiteral("big200.zip")), dest, 1.05,
                  &gapBig);
    ok &= Cancel(dir.filePath(QStringLiteral("big1g.zip")), dest, &gapCancel);
    ok &= Report("longest gap between meter paints, small files", gapSmall, 100, "ms");
    ok &= Report("longest gap between meter paints, 200 MB", gapBig, 100, "ms");
    ok &= Report("longest gap between meter paints, 1 GB", gapCancel, 100, "ms");
    QDir(dest).removeRecursively();
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--engine") == 0)
        return bench::EngineChild(argv[2], argv[3]);
    if (argc == 4 &&
        (std::strcmp(argv[1], "--dialog") == 0 || std::strcmp(argv[1], "--cancel") == 0)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        int childArgc = 1;
        return DialogChild(childArgc, argv, QFile::encodeName(QString::fromLocal8Bit(argv[2])),
                           QString::fromLocal8Bit(argv[3]), std::strcmp(argv[1], "--cancel") == 0);
    }
    QCoreApplication app(argc, argv);
    return Parent();
}
