// SPDX-License-Identifier: MIT
// The memory the engine's workers add to an extraction by the program's command line (no
// display): peak resident memory of the whole process with one worker, the default count and 16,
// on 100,000 files of 1-4 KB and on one 1 GiB deflated member; whole processes, cold.
//   bench_worker_memory_bench [PROGRAM]   (scratch in $TMPDIR, on the file system to measure)
#include "bench/ChildProcess.h"
#include "bench/PrivateHome.h"
#include "bench/SmallFilesArchive.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 5;
constexpr int kSmallFiles = 100000;
constexpr long long kBigBytes = 1LL << 30;
constexpr double kAddedMiB = 64; // what the workers may add

// One member of 1 GiB of numbered lines of words, deflated at zlib's default level.
const char* const kBigMember = R"(
import sys, zipfile, random
random.seed(3)
words = ['w%d' % random.randrange(40000) for _ in range(60000)]
block = '\n'.join(' '.join(words[i:i + 11]) for i in range(0, 60000, 11)).encode() * 8
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z, \
        z.open('big.txt', 'w', force_zip64=True) as f:
    left = int(sys.argv[2])
    while left > 0:
        f.write(block[:left])
        left -= len(block)
)";

// A worker setting: QUILLBOX_THREADS's value, empty for unset (the default count).
struct Setting {
    const char* Label;
    const char* Threads;
    std::vector<double> PeakMiB, Seconds;
};

struct Work {
    const char* Label;
    bool Big; // the one member, else the small files
    std::string Zip;
    std::vector<Setting> Settings;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Whether the extraction left what the archive holds: every small file, or the whole member.
bool Whole(const Work& w, const fs::path& dest) {
    if (w.Big)
        return fs::file_size(dest / "big.txt") == uint64_t(kBigBytes);
    long files = 0;
    for (const auto& e : fs::recursive_directory_iterator(dest))
        files += e.is_regular_file() ? 1 : 0;
    return files == kSmallFiles;
}

bool Round(const std::string& program, Work& w, const fs::path& dest) {
    for (Setting& s : w.Settings) {
        fs::remove_all(dest);
        fs::create_directories(dest);
        sync();
        Evict(w.Zip);
        if (*s.Threads == '\0')
            unsetenv("QUILLBOX_THREADS");
        else
            setenv("QUILLBOX_THREADS", s.Threads, 1);
        const ProcessRun run = RunProcess({program, "--extract-to", dest, w.Zip});
        if (run.Exit != 0 || !Whole(w, dest)) {
            std::printf("  %s, %s: exit %d or not whole\n", w.Label, s.Label, run.Exit);
            return false;
        }
        s.PeakMiB.push_back(double(run.PeakKiB) / 1024);
        s.Seconds.push_back(run.Seconds);
    }
    unsetenv("QUILLBOX_THREADS");
    return true;
}

bool Print(const Work& w) {
    std::printf("%s:\n  %-26s %10s %10s %14s\n", w.Label, "QUILLBOX_THREADS", "peak MiB", "wall s",
                "added MiB");
    const double one = Median(w.Settings[0].PeakMiB);
    bool ok = true;
    for (const Setting& s : w.Settings) {
        const double added = Median(s.PeakMiB) - one;
        std::printf("  %-26s %10.1f %10.3f", s.Label, Median(s.PeakMiB), Median(s.Seconds));
        if (&s == &w.Settings[0]) {
            std::printf(" %14s\n", "(baseline)");
            continue;
        }
        const bool met = added <= kAddedMiB;
        ok &= met;
        std::printf(" %14.1f   (target <= %.0f) %s\n", added, kAddedMiB, met ? "met" : "MISSED");
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    const std::string program = argc > 1 ? argv[1] : QBX_PROGRAM;
    std::string pattern = (fs::temp_directory_path() / "qbx-worker-memory-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return 1;
    const fs::path dir = pattern;
    bench::UsePrivateHome(dir);
    bench::WriteUnZipSettings();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        unsetenv(name);
    const std::vector<Setting> settings = {
        {"1", "1", {}, {}}, {"unset (default count)", "", {}, {}}, {"16", "16", {}, {}}};
    std::vector<Work> work = {
        {"100,000 files of 1-4 KB", false, (dir / "small.zip").string(), settings},
        {"1 GiB deflated member", true, (dir / "big.zip").string(), settings}};
    std::printf("making the archives in %s ...\n", dir.c_str());
    std::fflush(stdout);
    bool ok = MakeArchive(kSmallFilesArchive, {work[0].Zip, std::to_string(kSmallFiles)}) &&
              MakeArchive(kBigMember, {work[1].Zip, std::to_string(kBigBytes)});
    for (int round = 0; ok && round < kRounds; ++round)
        for (Work& w : work)
            ok = ok && Round(program, w, dir / "out");
    fs::remove_all(dir / "out");
    if (ok) {
        std::printf("peak resident memory of the whole process (the kernel's count for the "
                    "child), median of %d cold rounds; %ld online CPUs, load %s:\n",
                    kRounds, sysconf(_SC_NPROCESSORS_ONLN), LoadAverage().c_str());
        for (const Work& w : work)
            ok &= Print(w);
    }
    fs::remove_all(dir);
    return ok ? 0 : 1;
}
