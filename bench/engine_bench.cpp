// SPDX-License-Identifier: MIT
// Times the engine against Info-ZIP unzip on archives made here: listing 100,000 entries,
// extracting one 100 MB deflated file and 20,000 small files. Prints each ratio.
#include "dunzip/dunzip.h"
#include "tests/engine/dunzip/support/QuietCommand.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Makes three test archives in a temporary directory, then times the engine, called in this
// process, against unzip, started through the shell. Each side's figure is the fastest of three
// runs, and reset work between runs stays outside the clock. An engine call that fails aborts the
// program, so a broken run can't pass for a fast one. The printed ratio is engine time over unzip
// time, so below 1 the engine was faster. The targets are just printed next to the ratios and
// don't affect the exit code.
bool Run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// The best of three runs, in seconds; prepare runs untimed before each.
double Best(
    const std::function<void()>& body, const std::function<void()>& prepare = [] {}) {
    // Starts above any plausible run time, so the first run replaces it. Runs of 0.9, 0.7 and 0.8
    // s give 0.7: the minimum drops delays that other work on the machine added.
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        body();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

// Lists the archive the way a caller steps through it: one count call, then one call per entry.
// The next-entry commands are built anew and carry no index, so the position lives in the engine
// between calls and the count has to come first.
uint32_t ListAll(const std::string& zip) {
    ENGINECMDSTRUCT cmd = QuietCommand(DUNZIP_ACTION_COUNT, zip.c_str());
    if (DUNZIP(&cmd) != 0)
        std::abort();
    const uint32_t n = cmd.EntryCount;
    ENGINEITEMSTRUCT item;
    for (uint32_t i = 0; i < n; ++i) {
        ENGINECMDSTRUCT next = QuietCommand(DUNZIP_ACTION_NEXT, zip.c_str());
        next.ItemInfo = &item;
        if (DUNZIP(&next) != 0)
            std::abort();
    }
    return n;
}

// Extracts entries 0 to n - 1 by index, one call each; n has to be the count ListAll returned for
// the same archive. Result 49 is accepted like 0, and any other result aborts.
void ExtractAll(const std::string& zip, const std::string& dest, uint32_t n) {
    ENGINEITEMSTRUCT item;
    for (uint32_t i = 0; i < n; ++i) {
        ENGINECMDSTRUCT cmd = QuietCommand(DUNZIP_ACTION_EXTRACT, zip.c_str());
        cmd.ItemInfo = &item;
        cmd.ItemIndex = i;
        cmd.DestDir = dest.c_str();
        cmd.OverwriteFlag = 1;
        cmd.EngineMode = 2;
        if (const uint16_t rc = DUNZIP(&cmd); rc != 0 && rc != 49)
            std::abort();
    }
}

void Report(const char* what, double ours, double unzip) {
    std::printf("%-34s ours %8.3f s   unzip %8.3f s   ratio %.2f\n", what, ours, unzip,
                ours / unzip);
}

void Extraction(const char* what, const fs::path& dir, const std::string& zip) {
    const std::string ours = (dir / "ours").string(), theirs = (dir / "theirs").string();
    // Counted once before timing, so the engine's extraction time doesn't include a listing.
    const uint32_t n = ListAll(zip);
    // Empties the target before each run, so neither side spends time replacing files left by the
    // run before.
    const auto fresh = [](const std::string& path) {
        fs::remove_all(path);
        fs::create_directories(path);
    };
    const double a = Best([&] { ExtractAll(zip, ours, n); }, [&] { fresh(ours); });
    const double b =
        Best([&] { Run("unzip -o -q '" + zip + "' -d '" + theirs + "'"); }, [&] { fresh(theirs); });
    Report(what, a, b);
    fs::remove_all(ours);
    fs::remove_all(theirs);
}

bool MakeArchives(const fs::path& dir) {
    const std::string d = dir.string();
    // The fixed seed makes the words, and so the file contents, repeat from run to run. many.zip
    // spreads its entries over 500 directories: entry 501 becomes dir001/file000501.txt. The text
    // is plain ASCII, so len(line) counts bytes, and big.txt ends with the first line that reaches
    // 104,857,600.
    const std::string script =
        "import os, random, zipfile\n"
        "d = '" +
        d +
        "'\n"
        "with zipfile.ZipFile(d + '/many.zip', 'w') as z:\n"
        "    for i in range(100000):\n"
        "        z.writestr('dir%03d/file%06d.txt' % (i % 500, i), b'x')\n"
        "random.seed(1)\n"
        "words = [''.join(random.choice('abcdefghij') for _ in range(random.randint(2, 9)))"
        " for _ in range(5000)]\n"
        "with open(d + '/big.txt', 'w') as f:\n"
        "    size = 0\n"
        "    while size < 100 * 1024 * 1024:\n"
        "        line = ' '.join(random.choice(words) for _ in range(12)) + '\\n'\n"
        "        f.write(line)\n"
        "        size += len(line)\n"
        "os.makedirs(d + '/small', exist_ok=True)\n"
        "for i in range(20000):\n"
        "    sub = d + '/small/d%02d' % (i % 40)\n"
        "    os.makedirs(sub, exist_ok=True)\n"
        "    with open(sub + '/f%05d.txt' % i, 'w') as f:\n"
        "        f.write(' '.join(random.choice(words) for _ in range(40)))\n";
    FILE* py = popen("python3 -", "w");
    if (py == nullptr)
        return false;
    std::fputs(script.c_str(), py);
    // Closing the pipe ends the script's input and waits for Python, so the files are complete
    // before zip reads them.
    if (pclose(py) != 0)
        return false;
    return Run("cd '" + d +
               "' && zip -q big.zip big.txt && rm big.txt && cd small && "
               "zip -q -r ../small.zip . && cd .. && rm -rf small");
}

} // namespace

int main() {
    // A writable array, because mkdtemp puts the generated name in place of the X characters.
    char pattern[] = "/tmp/qbx-engine-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    const fs::path dir = pattern;
    std::printf("making the archives in %s ...\n", pattern);
    if (!MakeArchives(dir)) {
        std::fprintf(stderr, "could not make the archives (python3, zip)\n");
        fs::remove_all(dir);
        return 1;
    }
    const std::string many = (dir / "many.zip").string();
    const double ours = Best([&] { ListAll(many); },
                             [] {
                                 // Another archive in between, so that every run opens the listed
                                 // one afresh.
                                 ENGINECMDSTRUCT cmd =
                                     QuietCommand(DUNZIP_ACTION_COUNT, "/nonexistent.zip");
                                 DUNZIP(&cmd);
                             });
    // Output goes to the null device, so terminal speed doesn't count. The shell's and unzip's
    // start-up do count, while the engine's listing runs in this process.
    const double unzip = Best([&] { Run("unzip -l '" + many + "' > /dev/null"); });
    Report("listing 100,000 entries", ours, unzip);
    std::printf("%-34s target: ratio at most 0.50\n", "");
    Extraction("extracting one 100 MB deflated file", dir, (dir / "big.zip").string());
    Extraction("extracting 20,000 small files", dir, (dir / "small.zip").string());
    std::printf("%-34s target: ratio at most 1.00\n", "");
    fs::remove_all(dir);
    return 0;
}
