// SPDX-License-Identifier: MIT
// Extracting 100,000 small files with the engine's worker threads, in whole processes, cold,
// against `unzip` and `bsdtar` in the same rounds; a table of worker counts against time.
//   bench_engine_threads_bench [DIR]   (DIR: where to work, on the file system to measure)
#include "dunzip/dunzip.h"
#include "tests/engine/dunzip/support/QuietCommand.h"

#include "bench/ChildProcess.h"
#include "bench/EngineRun.h"
#include "bench/SmallFilesArchive.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An odd number of rounds makes Median's middle element a time that was measured with as many
// rounds below it as above.
constexpr int kRounds = 5;
constexpr int kEntries = 100000;
// Upper limits for ratios of median times, so smaller is faster: with unzip at 8 s, 0.25 asks the
// default workers for 2 s or less, and 0.6 asks two workers for 4.8 s or less.
constexpr double kVsUnzip = 0.25, kVsBsdtar = 0.3, kTwoVsUnzip = 0.6;

// The child: lists the archive as the program does, announces the run (unless planned is
// false, the engine as it was before it had workers), extracts every entry, ends the run.
int ChildExtract(const char* zip, const char* dest, bool planned) {
    bench::EngineRunOptions options;
    options.Messages = &QuietMessages;
    options.Planned = planned;
    // The result becomes an exit status, of which the parent sees eight bits; folding it to 0 or 1
    // keeps a failure code such as 256 from reading as success.
    const int rc = bench::ExtractAll(zip, dest, options, true, true) == 0 ? 0 : 1;
    // The calling thread commits every entry: its own time bounds the run.
    if (std::getenv("QBX_BENCH_CALLER_TIME") != nullptr) {
        struct rusage use {};
        // RUSAGE_THREAD leaves the workers' time out; RUSAGE_SELF would add up all threads of the
        // process.
        getrusage(RUSAGE_THREAD, &use);
        std::fprintf(stderr, "calling thread: user %.3f s, system %.3f s\n",
                     double(use.ru_utime.tv_sec) + double(use.ru_utime.tv_usec) / 1e6,
                     double(use.ru_stime.tv_sec) + double(use.ru_stime.tv_usec) / 1e6);
    }
    return rc;
}

// Takes a copy, so sorting leaves the caller's times in round order for the table printed later.
// The vector must not be empty; five times give index 2, and an even count gives the upper of the
// two middle ones.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Contestant {
    std::string Label;
    std::string Threads; // QUILLBOX_THREADS for ours, empty: unset
    std::vector<std::string> Argv;
    std::vector<double> Times;
};

bool Verdict(const char* what, double ratio, double target) {
    const bool met = ratio <= target;
    std::printf("  %-34s %7.3f   target <= %.2f: %s\n", what, ratio, target,
                met ? "met" : "MISSED");
    return met;
}

} // namespace

int main(int argc, char** argv) {
    // The child modes come first and return before any directory or archive is made; the parent
    // takes at most a directory.
    if (argc == 4 && std::strcmp(argv[1], "--extract") == 0)
        return ChildExtract(argv[2], argv[3], true);
    if (argc == 4 && std::strcmp(argv[1], "--unplanned") == 0)
        return ChildExtract(argv[2], argv[3], false);
    // The link names the running binary itself, so the children are this same build whatever
    // argv[0] or the working directory was.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string pattern =
        (argc > 1 ? std::string(argv[1]) : fs::current_path().string()) + "/qbx-threads-XXXXXX";
    // mkdtemp overwrites the six X's in place, so pattern must be writable and holds the real
    // directory name afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        return 1;
    const fs::path dir = pattern;
    const std::string zip = dir / "small.zip", dest = dir / "out";
    if (TimeProcess({"python3", "-c", kSmallFilesArchive, zip, std::to_string(kEntries)}) < 0)
        return 1;
    // The verdicts at the end pick rows by position (0, 1, 2, 6, 7 and 8), so a new row belongs at
    // the end, or those indices must change with it.
    std::vector<Contestant> all = {
        {"ours (default workers)", "", {self, "--extract", zip, dest}, {}},
        {"ours, 1 worker", "1", {self, "--extract", zip, dest}, {}},
        {"ours, 2 workers", "2", {self, "--extract", zip, dest}, {}},
        {"ours, 4 workers", "4", {self, "--extract", zip, dest}, {}},
        {"ours, 8 workers", "8", {self, "--extract", zip, dest}, {}},
        {"ours, 16 workers", "16", {self, "--extract", zip, dest}, {}},
        {"ours, run not announced (before)", "", {self, "--unplanned", zip, dest}, {}},
        {"unzip -o -q", "", {"unzip", "-o", "-q", zip, "-d", dest}, {}},
        {"bsdtar -xf", "", {"bsdtar", "-xf", zip, "-C", dest}, {}},
    };
    // Every contestant runs once in each round, so a change in the machine's load spreads over all
    // of them instead of falling on one.
    for (int round = 0; round < kRounds; ++round) {
        for (Contestant& c : all) {
            fs::remove_all(dest);
            fs::create_directories(dest);
            // Flushes the deletions and the previous contestant's writes before the clock starts,
            // so that this run does not pay for them.
            sync();
            Evict(zip);
            // The variable stays set in this process from row to row: without unsetenv, the
            // unannounced run would inherit the 16 of the row before it.
            if (c.Threads.empty())
                unsetenv("QUILLBOX_THREADS");
            else
                setenv("QUILLBOX_THREADS", c.Threads.c_str(), 1);
            c.Times.push_back(TimeProcess(c.Argv));
        }
    }
    unsetenv("QUILLBOX_THREADS");
    std::printf("extracting %d files of 1-4 KB into %s, cold, median of %d rounds "
                "(%ld online CPUs, a machine shared with others):\n",
                kEntries, dir.c_str(), kRounds, sysconf(_SC_NPROCESSORS_ONLN));
    for (const Contestant& c : all) {
        std::printf("  %-34s %7.3f s   (", c.Label.c_str(), Median(c.Times));
        for (const double t : c.Times)
            std::printf(" %.3f", t);
        std::printf(" )\n");
    }
    const double unzip = Median(all[7].Times), bsdtar = Median(all[8].Times);
    bool ok = Verdict("ours / unzip", Median(all[0].Times) / unzip, kVsUnzip);
    // With &= the right side is evaluated even after a miss, so all four verdicts are printed.
    ok &= Verdict("ours / bsdtar", Median(all[0].Times) / bsdtar, kVsBsdtar);
    ok &= Verdict("ours, 2 workers / unzip", Median(all[2].Times) / unzip, kTwoVsUnzip);
    ok &= Verdict("ours, 1 worker / before", Median(all[1].Times) / Median(all[6].Times), 1.0);
    fs::remove_all(dir);
    // Status 2 means a target was missed, 1 that the setup failed.
    return ok ? 0 : 2;
}
