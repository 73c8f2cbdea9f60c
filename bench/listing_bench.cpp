// SPDX-License-Identifier: MIT
// Reading a 100,000-entry archive into a list against `unzip -l`, re-sorts, bytes per entry.
#include "bench/ChildProcess.h"
#include "engine/ZReadDlg.h"
#include "platform/MessageBox.h"
#include "platform/MessageBoxResponderScope.h"
#include "settings/ZINISettings.h"
#include "view/SortOrder.h"
#include "view/ZReadSort.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <malloc.h>

namespace {

constexpr int kEntries = 100000;
constexpr int kRuns = 3;

// Names spread over 1,000 directories, several extensions, mixed case; a few sizes past 2 GiB
// would need real data, so the sizes stay small and vary.
const char* const kMakeArchive = R"(
import sys, zipfile, random
random.seed(5)
exts = ['.txt', '.C', '.doc', '', '.tar.gz', '.Html']
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for i in range(int(sys.argv[2])):
        name = 'dir%03d/%s%06d%s' % (i % 1000, random.choice(['file', 'Data', 'zz', 'Readme']),
                                      random.randrange(10**6), random.choice(exts))
        info = zipfile.ZipInfo(name, (1980 + i % 40, 1 + i % 12, 1 + i % 28, i % 24, i % 60, 0))
        z.writestr(info, b'x' * (i % 37), compress_type=zipfile.ZIP_STORED)
)";

double Seconds(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e9;
}

size_t HeapInUse() {
    return mallinfo2().uordblks;
}

double UnzipListTime(const QString& archive) {
    const double best = BestTime({"unzip", "-l", QFile::encodeName(archive).toStdString()}, kRuns);
    if (best < 0)
        std::printf("unzip -l failed\n");
    return best;
}

bool Report(const char* what, double value, double limit, const char* unit) {
    const bool ok = value <= limit;
    std::printf("%-34s %10.3f %-5s (target <= %.3f) %s\n", what, value, unit, limit,
                ok ? "ok" : "MISSED");
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const MessageBoxResponderScope answers([](const MessageBoxCall& call) {
        std::printf("engine message: %s\n", qPrintable(call.text));
        return mb::IDOK;
    });
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("many.zip"));
    // The list's settings, gadgets and engine, made before any heap is measured; the settings
    // write their file association into a home of the bench's own.
    const QString home = dir.filePath(QStringLiteral("home"));
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/.config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/.local/share"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + "/.cache"));
    ZINISettings settings(home);
    QLabel selected, total;
    EngineSessions engine;
    const ViewContext context{settings, selected, total, engine};
    if (!MakeArchive(kMakeArchive,
                     {QFile::encodeName(archive).toStdString(), std::to_string(kEntries)}))
        return 1;

    const double unzipTime = UnzipListTime(archive);
    bool ok = true;
    double readTime = 1e9;
    size_t heapPerEntry = 0;
    for (int run = 0; run < kRuns; ++run) {
        const size_t before = HeapInUse();
        auto* list = new ZReadSort(nullptr, 1000, archive, nullptr, context);
        list->SetSortCode(sortcode::Code::Index);
        QElapsedTimer t;
        t.start();
        const int result = list->ReadArchive();
        readTime = std::min(readTime, Seconds(t));
        if (result != 1 || list->Count() != kEntries) {
            std::printf("reading failed: result %d, %d rows\n", result, list->Count());
            return 1;
        }
        if (run + 1 < kRuns) {
            delete list;
            continue;
        }
        std::printf("%-34s %10.3f s\n", "unzip -l (best of 3)", unzipTime);
        heapPerEntry = (HeapInUse() - before) / kEntries;
        ok &= Report("heap kept per entry after reading", double(heapPerEntry), 400, "bytes");
        ok &= Report("read through ZReadDlg (best of 3)", readTime, unzipTime, "s");
        for (int16_t code = 1; code <= 10; ++code) {
            QElapsedTimer s;
            s.start();
            list->SortList(sortcode::FromNumber(code));
            char what[64];
            std::snprintf(what, sizeof what, "re-sort under code %d", code);
            ok &= Report(what, Seconds(s), 0.25, "s");
            heapPerEntry = std::max(heapPerEntry, (HeapInUse() - before) / kEntries);
        }
        // The collation keys of the code in force stay with the list for later adds.
        ok &= Report("heap kept per entry, any code", double(heapPerEntry), 400, "bytes");
        // While rows are placed the keys of the code in force exist too (dropped afterwards);
        // measured here with a comparison object of the bench's own on the list's records.
        for (int16_t code : {2, 10}) {
            const size_t base = HeapInUse();
            SortOrder probe(list->Rows(), sortcode::FromNumber(code));
            probe.Compare(list->ItemDataAt(0), list->ItemDataAt(1));
            const double peak = double(heapPerEntry + (HeapInUse() - base) / kEntries);
            char what[64];
            std::snprintf(what, sizeof what, "heap per entry with code %d keys", code);
            ok &= Report(what, peak, 400, "bytes");
        }
        delete list;
    }
    return ok ? 0 : 1;
}
