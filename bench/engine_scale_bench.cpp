// SPDX-License-Identifier: MIT
// Whole processes, cold, against `unzip` and `7z` in the same run: listing 100,000 and 1,000,000
// entries, the engine's memory per listed entry, extracting 100,000 small files, and the same
// files over 10,000 directories in two orders (system calls counted with strace).
#include "dunzip/dunzip.h"
#include "tests/engine/dunzip/support/QuietCommand.h"

#include "bench/ChildProcess.h"
#include "bench/EngineRun.h"
#include "bench/VariedNames.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kListRuns = 5;
constexpr int kExtractRuns = 5;
constexpr double kListTarget = 0.5;    // of `unzip -l`'s time
constexpr double kBytesTarget = 120;   // engine bytes per entry above the directory's size
constexpr double kExtractTarget = 0.8; // of `unzip`'s time
constexpr int kOrderRuns = 5;
constexpr double kOrderCallsTarget = 1.02; // scattered order's system calls of the grouped one's
constexpr double kOrderTimeTarget = 1.05;  // and its time, each against its own unzip's

const char* const kListArchive = kVariedNamesArchive;

// Small deflated files that alternate between 100 directories.
const char* const kSmallArchive = R"(
import sys, zipfile, random
random.seed(1)
words = [''.join(random.choice('abcdefghij') for _ in range(random.randint(2, 9)))
         for _ in range(2000)]
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for i in range(int(sys.argv[2])):
        z.writestr('d%02d/f%06d.txt' % (i % 100, i),
                   ' '.join(random.choice(words) for _ in range(random.randint(5, 60))))
)";

// Small deflated files in 10,000 directories two levels deep: grouped by directory, or ordered
// by file name, so that consecutive entries sit in different directories.
const char* const kSpreadArchive = R"(
import sys, zipfile, random
random.seed(1)
words = [''.join(random.choice('abcdefghij') for _ in range(random.randint(2, 9)))
         for _ in range(2000)]
n = int(sys.argv[2])
names = ['d%02d/e%02d/f%06d.txt' % (i % 100, i // 100 % 100, i) for i in range(n)]
if sys.argv[3] == 'grouped':
    names.sort()
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for name in names:
        z.writestr(name, ' '.join(random.choice(words) for _ in range(random.randint(5, 60))))
)";

// Every byte malloc hands out, the large blocks it maps of their own included.
size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The child that lists: count and every entry, as the list window asks for them. Prints the
// heap the open listing holds.
int ChildList(const char* zip) {
    ENGINECMDSTRUCT warm = QuietCommand(DUNZIP_ACTION_COUNT, "/nonexistent.zip");
    DUNZIP(&warm); // the engine's own buffers exist from its first call on
    const size_t before = HeapInUse();
    bench::EngineRunOptions options;
    options.Messages = &QuietMessages;
    uint32_t entries = 0;
    const bool listed = bench::ListEntries(zip, options, [&](const ENGINEITEMSTRUCT& item) {
        // A listing's line, as unzip -l prints one (to the null device).
        std::printf("%10lld  %s   %s\n", static_cast<long long>(item.OriginalSize),
                    item.DateTimeText, item.StoredName);
        ++entries;
    });
    if (!listed)
        return 1;
    std::fprintf(stderr, "%u %zu\n", entries, HeapInUse() - before);
    return 0;
}

// The child that extracts every entry, one call each, the run not announced (each entry decoded
// in its call, as before the engine had workers).
int ChildExtract(const char* zip, const char* dest) {
    bench::EngineRunOptions options;
    options.Messages = &QuietMessages;
    options.Planned = false;
    return bench::ExtractAll(zip, dest, options, false, true) == 0 ? 0 : 1;
}

// Share of the file's pages in the page cache.
double Resident(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    struct stat st {};
    fstat(fd, &st);
    void* map = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((size_t(st.st_size) + page - 1) / page);
    mincore(map, size_t(st.st_size), in.data());
    munmap(map, size_t(st.st_size));
    close(fd);
    return double(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; })) /
           double(in.size());
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool Verdict(const char* what, double value, double target) {
    const bool ok = value <= target;
    std::printf("  %-40s %8.3f  (target <= %.2f)  %s\n", what, value, target, ok ? "OK" : "MISS");
    return ok;
}

struct Peer {
    const char* Name;
    std::vector<std::string> Argv;
};

// The central directory's size as its end record (or ZIP64 end record) states it.
uint64_t DirectorySize(const std::string& zip) {
    FILE* f = std::fopen(zip.c_str(), "rb");
    std::vector<unsigned char> tail(98);
    std::fseek(f, -long(tail.size()), SEEK_END);
    const size_t got = std::fread(tail.data(), 1, tail.size(), f);
    std::fclose(f);
    const auto u = [&](size_t at, int bytes) {
        uint64_t v = 0;
        for (int i = bytes; i-- > 0;)
            v = v << 8 | tail[at + size_t(i)];
        return v;
    };
    // Files made here carry no comment: the end record is the last 22 bytes, and a ZIP64 end
    // record of 56 bytes and its locator of 20 come right before it.
    if (got != tail.size())
        return 0;
    const uint64_t plain = u(tail.size() - 22 + 12, 4);
    return plain != 0xFFFFFFFF ? plain : u(40, 8);
}

// The engine's heap while the listing is open, from the child's report, against the directory.
bool Memory(const std::string& zip, const std::string& out, int entries) {
    unsigned listed = 0;
    size_t heap = 0;
    FILE* f = std::fopen(out.c_str(), "r");
    const bool read = f != nullptr && std::fscanf(f, "%u %zu", &listed, &heap) == 2;
    if (f != nullptr)
        std::fclose(f);
    if (!read || listed != unsigned(entries)) {
        std::printf("  the listing child did not report its heap\n");
        return false;
    }
    const uint64_t cd = DirectorySize(zip);
    std::printf("  engine heap %.1f MB, directory %.1f MB (heap counted by malloc, mapped "
                "blocks included)\n",
                double(heap) / 1e6, double(cd) / 1e6);
    return Verdict("engine bytes per entry above directory", (double(heap) - double(cd)) / entries,
                   kBytesTarget);
}

// Times ours and each peer in turn, kListRuns rounds; prints the medians and the ratio.
bool Listing(const std::string& self, const fs::path& dir, int entries) {
    const std::string zip = (dir / ("list" + std::to_string(entries) + ".zip")).string();
    if (!MakeArchive(kListArchive, {zip, std::to_string(entries)}))
        return false;
    const std::string out = (dir / "list.out").string();
    const std::vector<Peer> peers = {{"ours", {self, "--list", zip}},
                                     {"unzip -l", {"unzip", "-l", zip}},
                                     {"7z l", {"7z", "l", zip}}};
    std::vector<std::vector<double>> times(peers.size());
    for (int run = 0; run < kListRuns; ++run)
        for (size_t p = 0; p < peers.size(); ++p) {
            Evict(zip);
            if (run == 0 && p == 0)
                std::printf("  archive resident after eviction: %.1f %%\n", 100 * Resident(zip));
            times[p].push_back(TimeProcess(peers[p].Argv, p == 0 ? out.c_str() : "/dev/null"));
        }
    std::printf("listing %d entries (%.1f MB), median of %d cold runs:\n", entries,
                double(fs::file_size(zip)) / 1e6, kListRuns);
    for (size_t p = 0; p < peers.size(); ++p)
        std::printf("  %-10s %8.3f s  (%.3f ... %.3f)\n", peers[p].Name, Median(times[p]),
                    *std::min_element(times[p].begin(), times[p].end()),
                    *std::max_element(times[p].begin(), times[p].end()));
    bool ok = Verdict("ours / unzip -l", Median(times[0]) / Median(times[1]), kListTarget);
    std::printf("  %-40s %8.3f\n", "ours / 7z l", Median(times[0]) / Median(times[2]));
    ok &= Memory(zip, out, entries);
    fs::remove(zip);
    return ok;
}

// Extracts 100,000 small files with ours, unzip and 7z into fresh directories, cold.
bool Extraction(const std::string& self, const fs::path& dir, int entries) {
    const std::string zip = (dir / "small.zip").string();
    if (!MakeArchive(kSmallArchive, {zip, std::to_string(entries)}))
        return false;
    const std::string dest = (dir / "out").string();
    const std::vector<Peer> peers = {{"ours", {self, "--extract", zip, dest}},
                                     {"unzip", {"unzip", "-q", "-o", zip, "-d", dest}},
                                     {"7z x", {"7z", "x", "-y", "-o" + dest, zip}}};
    std::vector<std::vector<double>> times(peers.size());
    for (int run = 0; run < kExtractRuns; ++run)
        for (size_t p = 0; p < peers.size(); ++p) {
            fs::remove_all(dest);
            fs::create_directories(dest);
            sync(); // the last run's writes are not this run's
            Evict(zip);
            times[p].push_back(TimeProcess(peers[p].Argv));
            const auto files = std::distance(fs::recursive_directory_iterator(dest),
                                             fs::recursive_directory_iterator());
            if (files != entries + 100)
                std::printf("  %s left %ld files and directories\n", peers[p].Name, long(files));
        }
    fs::remove_all(dest);
    fs::remove(zip);
    std::printf("extracting %d small files, median of %d cold runs:\n", entries, kExtractRuns);
    for (size_t p = 0; p < peers.size(); ++p)
        std::printf("  %-10s %8.3f s  (%.3f ... %.3f)\n", peers[p].Name, Median(times[p]),
                    *std::min_element(times[p].begin(), times[p].end()),
                    *std::max_element(times[p].begin(), times[p].end()));
    const bool ok = Verdict("ours / unzip", Median(times[0]) / Median(times[1]), kExtractTarget);
    // The machine's load drifts between rounds: the ratio within each round, where ours and
    // unzip ran one after the other, is the steadier figure.
    std::vector<double> paired;
    for (int run = 0; run < kExtractRuns; ++run)
        paired.push_back(times[0][size_t(run)] / times[1][size_t(run)]);
    std::printf("  %-40s %8.3f\n", "ours / unzip, median of rounds", Median(paired));
    std::printf("  %-40s %8.3f\n", "ours / 7z x", Median(times[0]) / Median(times[2]));
    return ok;
}

// The system calls argv makes (its children's included), from strace's summary; -1 on failure.
long SystemCalls(const std::vector<std::string>& argv, const fs::path& dir) {
    const std::string summary = (dir / "strace.out").string();
    std::vector<std::string> traced = {"strace", "-c", "-f", "-o", summary};
    traced.insert(traced.end(), argv.begin(), argv.end());
    if (TimeProcess(traced) < 0)
        return -1;
    FILE* f = std::fopen(summary.c_str(), "r");
    long calls = -1;
    char line[256];
    while (f != nullptr && std::fgets(line, sizeof line, f) != nullptr) {
        double percent = 0, seconds = 0;
        long perCall = 0, count = 0;
        char name[64];
        // "100.00  1.234  5  1021947  10001 total", the errors column missing when none failed
        if (std::strstr(line, " total") != nullptr &&
            std::sscanf(line, "%lf %lf %ld %ld %63s", &percent, &seconds, &perCall, &count, name) >=
                4)
            calls = count;
    }
    if (f != nullptr)
        std::fclose(f);
    return calls;
}

// One order of the spread archive: its archive, ours and unzip's calls, their times.
struct OrderRun {
    const char* Name;
    std::string Zip;
    long Calls[2] = {-1, -1};
    std::vector<double> Times[2];
};

void FreshDestination(const std::string& dest, const std::string& zip) {
    fs::remove_all(dest);
    fs::create_directories(dest);
    sync();
    Evict(zip);
}

// Extracts 100,000 small files over 10,000 directories, grouped and scattered: system calls per
// file and cold wall times, ours and unzip's, kOrderRuns rounds taking turns.
bool Orders(const std::string& self, const fs::path& dir, int entries) {
    if (TimeProcess({"strace", "-V"}) < 0) {
        std::printf("orders: strace is missing (scripts/install-deps installs it)\n");
        return false;
    }
    OrderRun orders[] = {{"grouped", (dir / "grouped.zip").string(), {-1, -1}, {}},
                         {"scattered", (dir / "scattered.zip").string(), {-1, -1}, {}}};
    const std::string dest = (dir / "out").string();
    const auto argv = [&](const OrderRun& o, int peer) {
        return peer == 0 ? std::vector<std::string>{self, "--extract", o.Zip, dest}
                         : std::vector<std::string>{"unzip", "-o", "-q", o.Zip, "-d", dest};
    };
    for (OrderRun& o : orders) {
        if (!MakeArchive(kSpreadArchive, {o.Zip, std::to_string(entries), o.Name}))
            return false;
        for (int peer = 0; peer < 2; ++peer) {
            FreshDestination(dest, o.Zip);
            o.Calls[peer] = SystemCalls(argv(o, peer), dir);
        }
    }
    for (int run = 0; run < kOrderRuns; ++run)
        for (OrderRun& o : orders)
            for (int peer = 0; peer < 2; ++peer) {
                FreshDestination(dest, o.Zip);
                o.Times[peer].push_back(TimeProcess(argv(o, peer)));
            }
    fs::remove_all(dest);
    std::printf("extracting %d small files in 10,000 directories, median of %d cold runs:\n",
                entries, kOrderRuns);
    for (const OrderRun& o : orders)
        std::printf("  %-10s ours %6.3f s, %5.2f calls a file; unzip -o -q %6.3f s, %5.2f calls "
                    "a file\n",
                    o.Name, Median(o.Times[0]), double(o.Calls[0]) / entries, Median(o.Times[1]),
                    double(o.Calls[1]) / entries);
    bool ok = Verdict("scattered / grouped, our system calls",
                      double(orders[1].Calls[0]) / double(orders[0].Calls[0]), kOrderCallsTarget);
    // The file system's own cost of visiting directories in turn is in unzip's times as well.
    const double ours = Median(orders[1].Times[0]) / Median(orders[0].Times[0]);
    const double theirs = Median(orders[1].Times[1]) / Median(orders[0].Times[1]);
    std::printf("  %-40s %8.3f\n  %-40s %8.3f\n", "scattered / grouped, our time", ours,
                "scattered / grouped, unzip's time", theirs);
    ok &= Verdict("the two, ours over unzip's", ours / theirs, kOrderTimeTarget);
    for (const OrderRun& o : orders) {
        std::printf("  %-40s %8.3f\n", (std::string("ours / unzip, ") + o.Name).c_str(),
                    Median(o.Times[0]) / Median(o.Times[1]));
        fs::remove(o.Zip);
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--list") == 0)
        return ChildList(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "--extract") == 0)
        return ChildExtract(argv[2], argv[3]);
    char pattern[] = "/tmp/qbx-scale-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    const fs::path dir = pattern;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::printf("cold: before every run the archive's pages are written out and dropped from the "
                "page cache (fdatasync, POSIX_FADV_DONTNEED); the programs stay cached\n");
    bool ok = true;
    const char* only = argc > 1 ? argv[1] : "";
    for (const int entries : {100000, 1000000})
        if (*only == '\0' || std::strcmp(only, "list") == 0)
            ok &= Listing(self, dir, entries);
    if (*only == '\0' || std::strcmp(only, "extract") == 0)
        ok &= Extraction(self, dir, 100000);
    if (*only == '\0' || std::strcmp(only, "orders") == 0)
        ok &= Orders(self, dir, 100000);
    fs::remove_all(dir);
    std::printf("%s\n", ok ? "all targets met" : "targets missed (MISS above)");
    return ok ? 0 : 1;
}
