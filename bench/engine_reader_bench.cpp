// SPDX-License-Identifier: MIT
// The engine's own reader, in whole processes against the peers in the same run: one entry out of
// a 1,000,000-entry archive (with the list open, as the program has it, and from a fresh
// process), one 1 GiB deflated member against unzip and bsdtar, and one 1 GiB stored member
// against cp of a file of the same bytes. Prints each target beside its figure. Big files go below
// $QBX_BENCH_DIR (default /tmp).
//   bench_engine_reader_bench [one|big|stored]
#include "dunzip/dunzip.h"
#include "engine/dunzip/Engine.h"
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
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 5;
constexpr int kEntries = 1000000;
constexpr uint32_t kPicked = 654321; // the one entry extracted
constexpr double kOneSeconds = 0.1;  // one entry with the list open
constexpr double kOneMiB = 20;       // its peak memory above the open list
constexpr double kBigVsBsdtar = 0.5, kBigVsUnzip = 0.25;
constexpr double kStoredVsCp = 1.2;

// One stored member of 1 GiB of random bytes, and beside it the same bytes as a plain file; with
// "aligned" its data starts on a page (an extra field of padding), as some archivers lay it out.
const char* const kStoredArchive = R"(
import os, struct, sys, zipfile
with open(sys.argv[2], 'wb') as f:
    left = int(sys.argv[3])
    while left > 0:
        f.write(os.urandom(min(left, 1 << 24)))
        left -= 1 << 24
info = zipfile.ZipInfo('big.bin', (2020, 1, 2, 3, 4, 6))
if sys.argv[4] == 'aligned':
    pad = 4096 - 30 - len(info.filename) - 4 - 20
    info.extra = struct.pack('<HH', 0xD935, pad) + bytes(pad)
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED, allowZip64=True) as z:
    with z.open(info, 'w', force_zip64=True) as out, open(sys.argv[2], 'rb') as f:
        while block := f.read(1 << 24):
            out.write(block)
)";

// One member of 1 GiB: text with some repetition, deflated by zlib at level 6.
const char* const kBigArchive = R"(
import sys, zipfile, random
random.seed(9)
words = [''.join(random.choice('abcdefghijklmnop') for _ in range(random.randint(2, 12)))
         for _ in range(5000)]
block = ' '.join(random.choice(words) for _ in range(200000)).encode()
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    with z.open('big.txt', 'w', force_zip64=True) as f:
        left = int(sys.argv[2])
        while left > 0:
            f.write(block[:left])
            left -= len(block)
)";

long StatusKiB(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key));
    return -1;
}

uint16_t Extract(const char* zip, uint32_t index, const char* dest) {
    ENGINEITEMSTRUCT item;
    ENGINECMDSTRUCT cmd = QuietCommand(DUNZIP_ACTION_EXTRACT, zip);
    cmd.ItemInfo = &item;
    cmd.ItemIndex = index;
    cmd.DestDir = dest;
    cmd.OverwriteFlag = 1;
    cmd.EngineMode = 2;
    return DUNZIP(&cmd);
}

// The child with the list open: counts and lists every entry as the list window does, then
// extracts one; prints the extraction's seconds and its peak memory above the open list (KiB).
int ChildOpenList(const char* zip, uint32_t index, const char* dest) {
    bench::EngineRunOptions options;
    options.Messages = &QuietMessages;
    if (!bench::ListEntries(zip, options, [](const ENGINEITEMSTRUCT&) {}))
        return 1;
    const long rss = StatusKiB("VmRSS:");
    // Resets the peak to what is resident now (Linux 4.0 on).
    std::ofstream("/proc/self/clear_refs") << "5";
    const auto start = std::chrono::steady_clock::now();
    if (Extract(zip, index, dest) != 0)
        return 1;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "%.6f %ld\n", took.count(), StatusKiB("VmHWM:") - rss);
    return 0;
}

// The fresh process: opens the archive and extracts one entry by its number.
int ChildOne(const char* zip, uint32_t index, const char* dest) {
    ENGINECMDSTRUCT count = QuietCommand(DUNZIP_ACTION_COUNT, zip);
    if (DUNZIP(&count) != 0)
        return 1;
    return Extract(zip, index, dest) == 0 ? 0 : 1;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool Verdict(const char* what, double value, double target, const char* unit = "") {
    const bool ok = value <= target;
    std::printf("  %-44s %9.3f%s  (target <= %.2f%s)  %s\n", what, value, unit, target, unit,
                ok ? "OK" : "MISS");
    return ok;
}

struct Peer {
    const char* Name;
    std::vector<std::string> Argv;
    std::string Dest;
};

// Runs every peer kRuns rounds, cold (every file of cold evicted before each run), each into a
// fresh destination; the medians per peer.
std::vector<double> Race(const std::vector<std::string>& cold, const std::vector<Peer>& peers) {
    std::vector<std::vector<double>> times(peers.size());
    for (int run = 0; run < kRuns; ++run)
        for (size_t p = 0; p < peers.size(); ++p) {
            fs::remove_all(peers[p].Dest);
            fs::create_directories(peers[p].Dest);
            sync();
            for (const std::string& file : cold)
                Evict(file);
            times[p].push_back(TimeProcess(peers[p].Argv));
        }
    std::vector<double> medians;
    for (size_t p = 0; p < peers.size(); ++p) {
        medians.push_back(Median(times[p]));
        std::printf("  %-10s %8.3f s  (%.3f ... %.3f)\n", peers[p].Name, medians.back(),
                    *std::min_element(times[p].begin(), times[p].end()),
                    *std::max_element(times[p].begin(), times[p].end()));
    }
    return medians;
}

// The name of entry index as the engine lists it.
std::string NameOf(const std::string& zip, uint32_t index) {
    ENGINECMDSTRUCT count = QuietCommand(DUNZIP_ACTION_COUNT, zip.c_str());
    DUNZIP(&count);
    ENGINEITEMSTRUCT item;
    std::string name;
    for (uint32_t i = 0; i <= index; ++i) {
        ENGINECMDSTRUCT next = QuietCommand(DUNZIP_ACTION_NEXT, zip.c_str());
        next.ItemInfo = &item;
        DUNZIP(&next);
        if (i == index)
            name = item.StoredName;
    }
    ENGINECMDSTRUCT release = QuietCommand(DUNZIP_ACTION_RELEASE, zip.c_str());
    DUNZIP(&release);
    return name;
}

bool OneEntry(const std::string& self, const fs::path& dir) {
    const std::string zip = (dir / "million.zip").string();
    if (TimeProcess({"python3", "-c", kVariedNamesArchive, zip, std::to_string(kEntries)}) < 0)
        return false;
    const std::string dest = (dir / "one").string(), out = (dir / "child.out").string();
    std::vector<double> seconds, kib;
    for (int run = 0; run < kRuns; ++run) {
        fs::remove_all(dest);
        fs::create_directories(dest);
        if (TimeProcess({self, "--open-list", zip, std::to_string(kPicked), dest}, out.c_str()) < 0)
            return false;
        double s = 0, k = 0;
        FILE* f = std::fopen(out.c_str(), "r");
        if (f == nullptr || std::fscanf(f, "%lf %lf", &s, &k) != 2)
            return false;
        std::fclose(f);
        seconds.push_back(s);
        kib.push_back(k);
    }
    std::printf("one entry out of %d (%.1f MB), the list open, median of %d:\n", kEntries,
                double(fs::file_size(zip)) / 1e6, kRuns);
    bool ok = Verdict("seconds to extract it", Median(seconds), kOneSeconds, " s");
    ok &= Verdict("peak memory above the open list", Median(kib) / 1024, kOneMiB, " MiB");
    const std::string name = NameOf(zip, kPicked);
    std::printf("one entry (%s) from a fresh process, cold, median of %d:\n", name.c_str(), kRuns);
    const std::vector<double> t =
        Race({zip}, {{"ours", {self, "--one", zip, std::to_string(kPicked), dest}, dest},
                     {"unzip", {"unzip", "-o", "-q", zip, name, "-d", dest}, dest}});
    std::printf("  %-44s %9.3f\n", "ours / unzip", t[0] / t[1]);
    fs::remove_all(dest);
    fs::remove(zip);
    return ok;
}

bool BigMember(const std::string& self, const fs::path& dir) {
    const std::string zip = (dir / "big.zip").string();
    if (TimeProcess({"python3", "-c", kBigArchive, zip, std::to_string(uint64_t{1} << 30)}) < 0)
        return false;
    const std::string dest = (dir / "big").string();
    std::printf("one 1 GiB deflated member (%.1f MB archive), cold, median of %d:\n",
                double(fs::file_size(zip)) / 1e6, kRuns);
    const std::vector<double> t =
        Race({zip}, {{"ours", {self, "--one", zip, "0", dest}, dest},
                     {"unzip", {"unzip", "-o", "-q", zip, "-d", dest}, dest},
                     {"one loop", {self, "--one-loop", zip, "0", dest}, dest},
                     {"bsdtar", {"bsdtar", "-xf", zip, "-C", dest}, dest}});
    std::printf("  %-44s %9.3f\n", "ours / one loop", t[0] / t[2]);
    bool ok = Verdict("ours / bsdtar", t[0] / t[3], kBigVsBsdtar);
    ok &= Verdict("ours / unzip", t[0] / t[1], kBigVsUnzip);
    fs::remove_all(dest);
    fs::remove(zip);
    return ok;
}

bool StoredMember(const std::string& self, const fs::path& dir, const char* layout) {
    const std::string zip = (dir / "stored.zip").string(), plain = (dir / "big.bin").string();
    if (TimeProcess({"python3", "-c", kStoredArchive, zip, plain, std::to_string(uint64_t{1} << 30),
                     layout}) < 0)
        return false;
    const std::string dest = (dir / "stored").string(), copy = (dir / "cp").string();
    std::printf("one 1 GiB stored member, data %s (%.1f MB archive), cold, median of %d:\n",
                std::strcmp(layout, "aligned") == 0 ? "on a page" : "where zipfile puts it",
                double(fs::file_size(zip)) / 1e6, kRuns);
    const std::vector<double> t =
        Race({zip, plain}, {{"ours", {self, "--one", zip, "0", dest}, dest},
                            {"cp", {"cp", plain, copy + "/big.bin"}, copy},
                            {"one loop", {self, "--one-loop", zip, "0", dest}, dest}});
    std::printf("  %-44s %9.3f\n", "ours / one loop", t[0] / t[2]);
    const bool ok = Verdict("ours / cp", t[0] / t[1], kStoredVsCp);
    fs::remove_all(dest);
    fs::remove_all(copy);
    fs::remove(zip);
    fs::remove(plain);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--one-loop") == 0) {
        // As before the threads: every entry in its call through the one loop.
        dunzip::Engine::Instance().Streaming().StreamFrom = UINT64_MAX;
        dunzip::Engine::Instance().Streaming().CopyFrom = UINT64_MAX;
        return ChildOne(argv[2], static_cast<uint32_t>(std::atol(argv[3])), argv[4]);
    }
    if (argc == 5 && std::strcmp(argv[1], "--open-list") == 0)
        return ChildOpenList(argv[2], static_cast<uint32_t>(std::atol(argv[3])), argv[4]);
    if (argc == 5 && std::strcmp(argv[1], "--one") == 0)
        return ChildOne(argv[2], static_cast<uint32_t>(std::atol(argv[3])), argv[4]);
    const char* base = std::getenv("QBX_BENCH_DIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/qbx-reader-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return 1;
    const fs::path dir = pattern;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const char* only = argc > 1 ? argv[1] : "";
    bool ok = true;
    if (*only == '\0' || std::strcmp(only, "one") == 0)
        ok &= OneEntry(self, dir);
    if (*only == '\0' || std::strcmp(only, "big") == 0)
        ok &= BigMember(self, dir);
    if (*only == '\0' || std::strcmp(only, "stored") == 0)
        ok = StoredMember(self, dir, "plain") & StoredMember(self, dir, "aligned") & ok;
    fs::remove_all(dir);
    std::printf("%s\n", ok ? "all targets met" : "targets missed (MISS above)");
    return ok ? 0 : 1;
}
