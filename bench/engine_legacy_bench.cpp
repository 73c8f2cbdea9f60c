// SPDX-License-Identifier: MIT
// Whole processes, warm: extracting each legacy archive of the corpus (shrink, reduce, implode)
// with our engine and with `unzip -o -q`, in turn, five rounds; prints each ratio and its target.
#include "dunzip/dunzip.h"
#include "tests/engine/dunzip/support/QuietCommand.h"

#include "bench/ChildProcess.h"
#include "bench/EngineRun.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 5;
constexpr double kTarget = 1.0;        // of `unzip -o -q`'s time
constexpr double kRoundSeconds = 0.05; // the least time a round spends on each process

// unzip cannot decode reduce: for a reduced archive it is also timed on the archive of the same
// files shrunk, which gives the same output bytes.
const std::map<std::string, std::string> kShrunkTwin = {
    {"d2-pkz90-reduce1.zip", "d2-pkz080-shrink.zip"},
    {"d2-pkz90-reduce2.zip", "d2-pkz080-shrink.zip"},
    {"d2-pkz90-reduce3.zip", "d2-pkz080-shrink.zip"},
    {"d2-pkz90-reduce4.zip", "d2-pkz080-shrink.zip"},
    {"sc-reduce1.zip", "sc-shrink.zip"},
    {"sc-reduce2.zip", "sc-shrink.zip"},
    {"sc-reduce3.zip", "sc-shrink.zip"},
    {"sc-reduce4.zip", "sc-shrink.zip"},
    {"d2-hwreduce4.zip", "d2-hwshrink.zip"},
    {"zr-reduce4.zip", "zr-shrink.zip"},
};

// The child that extracts every entry, one call each, the run not announced (each entry decoded
// in its call). Goes on past an entry that fails (as unzip does); exits 2 when any did.
int ChildExtract(const char* zip, const char* dest) {
    bench::EngineRunOptions options;
    options.Messages = &QuietMessages;
    options.Planned = false;
    const int failed = bench::ExtractAll(zip, dest, options, false, false);
    return failed == 0 ? 0 : failed < 0 ? 1 : 2;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Fresh(const std::string& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
}

struct Runs {
    std::vector<double> Ours, Unzip;
    int OursExit = 0, UnzipExit = 0;
};

// One untimed warm-up each, then kRounds rounds of ours and unzip in turn, each into a fresh
// destination (made untimed). A round repeats each process until it took about kRoundSeconds,
// so that a few milliseconds of scheduling noise do not decide a ratio; the figures are per run.
Runs TimePair(const std::vector<std::string>& ours, const std::vector<std::string>& unzip,
              const std::string& oursDest, const std::string& unzipDest) {
    Runs r;
    int repeats = 1;
    for (int round = -1; round < kRounds; ++round) {
        double a = 0, b = 0;
        for (int i = 0; i < repeats; ++i) {
            Fresh(oursDest);
            const ProcessRun one = RunProcess(ours);
            Fresh(unzipDest);
            const ProcessRun other = RunProcess(unzip);
            a += one.Seconds;
            b += other.Seconds;
            r.OursExit = one.Exit;
            r.UnzipExit = other.Exit;
        }
        if (round < 0) {
            repeats = std::clamp(static_cast<int>(kRoundSeconds / std::max(a, b)) + 1, 1, 25);
            continue;
        }
        r.Ours.push_back(a / repeats);
        r.Unzip.push_back(b / repeats);
    }
    return r;
}

// Within a round the two ran one right after the other: the median of those ratios is steadier
// on a loaded machine than the ratio of the medians.
double PairedRatio(const Runs& r) {
    std::vector<double> ratios;
    for (size_t i = 0; i < r.Ours.size(); ++i)
        ratios.push_back(r.Ours[i] / r.Unzip[i]);
    return Median(ratios);
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether every file unzip wrote is there in ours with the same bytes (names compared without
// case: the archives come from systems that did not keep it). Counts the files.
bool SameOutput(const fs::path& ours, const fs::path& unzip, int& files) {
    std::map<std::string, fs::path> byName;
    const auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    for (const auto& e : fs::recursive_directory_iterator(ours))
        if (e.is_regular_file())
            byName[lower(fs::relative(e.path(), ours).string())] = e.path();
    files = 0;
    for (const auto& e : fs::recursive_directory_iterator(unzip)) {
        if (!e.is_regular_file())
            continue;
        ++files;
        const auto it = byName.find(lower(fs::relative(e.path(), unzip).string()));
        if (it == byName.end() || ReadAll(it->second) != ReadAll(e.path()))
            return false;
    }
    return true;
}

struct Total {
    double Ours = 0, Unzip = 0;
    int Met = 0, Missed = 0;
};

std::vector<std::string> Unzip(const fs::path& zip, const std::string& dest) {
    return {"unzip", "-o", "-q", zip.string(), "-d", dest};
}

// What a process costs before it decodes anything: ours and unzip on an archive that does not
// exist. Returns the two medians.
std::pair<double, double> Floor(const std::string& self, const fs::path& dir) {
    const std::string ours = (dir / "ours").string(), theirs = (dir / "unzip").string();
    const Runs r = TimePair({self, "--extract", "/nonexistent.zip", ours},
                            Unzip("/nonexistent.zip", theirs), ours, theirs);
    std::printf("%-34s %7.1f %7.1f  %6.2f  (no archive: the start-up floor of each process)\n",
                "(none)", 1e3 * Median(r.Ours), 1e3 * Median(r.Unzip), PairedRatio(r));
    return {Median(r.Ours), Median(r.Unzip)};
}

void Archive(const std::string& self, const fs::path& zip, const fs::path& dir,
             std::pair<double, double> floor, Total& total) {
    const std::string name = zip.filename().string();
    const std::string ours = (dir / "ours").string(), theirs = (dir / "unzip").string();
    const Runs r =
        TimePair({self, "--extract", zip.string(), ours}, Unzip(zip, theirs), ours, theirs);
    int files = 0;
    const bool same = SameOutput(ours, theirs, files);
    const double ratio = PairedRatio(r);
    const bool ok = ratio <= kTarget;
    ++(ok ? total.Met : total.Missed);
    total.Ours += Median(r.Ours);
    total.Unzip += Median(r.Unzip);
    std::printf("%-34s %7.1f %7.1f  %6.2f  (target <= %.2f)  %s", name.c_str(),
                1e3 * Median(r.Ours), 1e3 * Median(r.Unzip), ratio, kTarget, ok ? "OK" : "MISS");
    // What each spent above its start-up floor, where unzip's share is large enough to divide by.
    const double above = Median(r.Unzip) - floor.second;
    if (above >= 0.0005)
        std::printf("  above the floors %.2f", (Median(r.Ours) - floor.first) / above);
    std::printf("\n");
    if (r.OursExit != 0 || r.UnzipExit != 0)
        std::printf("%-34s exit: ours %d, unzip %d%s\n", "", r.OursExit, r.UnzipExit,
                    r.UnzipExit == 81 ? " (unzip skipped what it cannot decode)" : "");
    if (!same)
        std::printf("%-34s OUTPUT DIFFERS from unzip's (%d files compared)\n", "", files);
    const auto twin = kShrunkTwin.find(name);
    if (twin == kShrunkTwin.end() || !fs::exists(zip.parent_path() / twin->second))
        return;
    const Runs t = TimePair({self, "--extract", zip.string(), ours},
                            Unzip(zip.parent_path() / twin->second, theirs), ours, theirs);
    const bool twinSame = SameOutput(ours, theirs, files);
    const double twinRatio = PairedRatio(t);
    std::printf("%-34s %7.1f %7.1f  %6.2f  (target <= %.2f)  %s  against unzip on %s, the same "
                "%d files shrunk%s\n",
                "", 1e3 * Median(t.Ours), 1e3 * Median(t.Unzip), twinRatio, kTarget,
                twinRatio <= kTarget ? "OK" : "MISS", twin->second.c_str(), files,
                twinSame ? "" : "; OUTPUT DIFFERS");
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--extract") == 0)
        return ChildExtract(argv[2], argv[3]);
    const char* env = std::getenv("QUILLBOX_TESTDATA");
    const fs::path corpus = argc > 1 ? fs::path(argv[1])
                            : env    ? fs::path(env)
                                     : fs::path(__FILE__).parent_path() / "../../shared/testdata";
    std::vector<fs::path> archives;
    if (fs::is_directory(corpus / "legacy"))
        for (const auto& e : fs::directory_iterator(corpus / "legacy"))
            if (e.is_regular_file() && e.path().extension() == ".zip")
                archives.push_back(e.path());
    if (archives.empty()) {
        std::printf("skipped: no legacy archives under %s\n", corpus.c_str());
        return 0;
    }
    std::sort(archives.begin(), archives.end());
    char pattern[] = "/tmp/qbx-legacy-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    const fs::path dir = pattern;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::printf("extracting each legacy archive into a fresh directory, whole processes, warm: "
                "median of %d rounds, each of ours and unzip -o -q in turn, repeated to %.0f ms; "
                "ratio = median of the rounds' ratios\n",
                kRounds, 1e3 * kRoundSeconds);
    std::printf("%-34s %7s %7s  %6s\n", "archive", "ours ms", "unzip", "ratio");
    const std::pair<double, double> floor = Floor(self, dir);
    Total total;
    for (const fs::path& zip : archives)
        Archive(self, zip, dir, floor, total);
    fs::remove_all(dir);
    std::printf("%-34s %7.1f %7.1f  %6.2f  (sum of the medians)\n", "all legacy archives",
                1e3 * total.Ours, 1e3 * total.Unzip, total.Ours / total.Unzip);
    std::printf("%d of %d archives at most %.2f x unzip; %s\n", total.Met, total.Met + total.Missed,
                kTarget, total.Missed == 0 ? "all targets met" : "targets missed (MISS above)");
    return total.Missed == 0 ? 0 : 1;
}
