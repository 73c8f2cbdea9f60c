// SPDX-License-Identifier: MIT
// The whole corpus extracted by the program's command line (`--extract-to DIR ARCHIVE`, no
// display) and by the engine alone, against `7z x`: whole processes, cold, each archive in turn,
// per folder and in total; and the tree each leaves compared with 7z's and unzip's.
//   bench_corpus_extraction_bench [CORPUS [PROGRAM]]   (default: $QUILLBOX_TESTDATA, the build's)
#include "bench/ChildProcess.h"
#include "bench/EngineRun.h"
#include "bench/PrivateHome.h"
#include "bench/TreeListing.h"
#include "tests/engine/dunzip/decoders/CorpusManifest.h"
#include "tests/engine/dunzip/support/QuietCommand.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using dunzip::test::CorpusManifest;
using dunzip::test::ManifestRow;

namespace {

constexpr int kRounds = 5;
constexpr double kTarget = 0.5; // of `7z x`'s time

// The extractors, in the order each round runs them on an archive; unzip is compared, not timed.
enum Who { kProgram, kEngine, kSevenZip, kUnzip, kWhoCount };
constexpr int kTimed = kUnzip;
const char* const kWhoName[kWhoCount] = {"program", "engine alone", "7z x", "unzip"};

// The child that extracts as the program's run does: the listing, the run announced with the
// password, every entry (going on past one that fails), the run's end. Exits 1 when any failed.
int EngineChild(const char* zip, const char* dest, const char* password) {
    bench::EngineRunOptions options;
    options.Messages = &QuietMessages;
    options.Password = password;
    const int failed = bench::ExtractAll(zip, dest, options, true, false);
    return failed == 0 ? 0 : failed < 0 ? 3 : 1;
}

// Runs argv with a terminal of its own as standard input and error (standard output on the null
// device) and types password once the terminal stops echoing, as a hidden prompt makes it.
ProcessRun RunOnTerminal(const std::vector<std::string>& argv, const std::string& password) {
    ProcessRun run;
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        if (master >= 0)
            close(master);
        return run;
    }
    const std::string terminal = ptsname(master);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = SpawnChild(argv, "/dev/null", terminal.c_str(), terminal.c_str());
    const int ended = pid > 0 ? int(syscall(SYS_pidfd_open, pid, 0)) : -1;
    bool typed = false;
    for (pollfd fds[2] = {{master, POLLIN, 0}, {ended, POLLIN, 0}}; ended >= 0;) {
        const timespec tick{0, 100000};
        ppoll(fds, 2, typed ? nullptr : &tick, nullptr);
        char out[4096];
        if ((fds[0].revents & POLLIN) != 0 && read(master, out, sizeof out) <= 0)
            fds[0].fd = -1;
        else if ((fds[0].revents & (POLLHUP | POLLERR)) != 0)
            fds[0].fd = -1;
        if ((fds[1].revents & POLLIN) != 0)
            break;
        termios mode{};
        if (!typed && tcgetattr(master, &mode) == 0 && (mode.c_lflag & ECHO) == 0) {
            const std::string line = password + "\n";
            typed = write(master, line.data(), line.size()) == ssize_t(line.size());
        }
    }
    run = Reap(pid, start);
    if (ended >= 0)
        close(ended);
    close(master);
    return run;
}

struct Setup {
    std::string Self, Program;
    fs::path Scratch;
};

struct Archive {
    ManifestRow Row;
    fs::path Zip;
    int Exit[kWhoCount] = {-1, -1, -1, -1};
    std::vector<double> Times[kTimed];
};

// One extraction by who into dest, emptied first, with the archive cold.
ProcessRun Extract(const Setup& s, Who who, const Archive& a, const fs::path& dest) {
    fs::remove_all(dest);
    fs::create_directories(dest);
    sync();
    Evict(a.Zip.string());
    const std::string& pw = a.Row.Password;
    switch (who) {
    case kProgram:
        if (!pw.empty())
            return RunOnTerminal({s.Program, "--extract-to", dest, a.Zip}, pw);
        return RunProcess({s.Program, "--extract-to", dest, a.Zip});
    case kEngine:
        return RunProcess({s.Self, "--engine", a.Zip, dest, pw});
    case kSevenZip:
        return RunProcess({"7z", "x", "-y", "-p" + pw, "-o" + dest.string(), a.Zip});
    default:
        if (!pw.empty())
            return RunProcess({"unzip", "-o", "-q", "-P", pw, a.Zip, "-d", dest});
        return RunProcess({"unzip", "-o", "-q", a.Zip, "-d", dest});
    }
}

// What an item holds without its name: a file's CRC and size, a link's target, or a folder.
std::string Content(const std::string& item) {
    if (!item.empty() && item.back() == '/')
        return "/";
    const size_t mark = item.find_last_of("=@");
    return mark == std::string::npos ? item : item.substr(mark);
}

// The items only one of two trees holds, a few of each, as "only ours: ...; only theirs: ...",
// and whether the two differ in names alone (the same contents under other names); empty when
// the trees are the same.
std::string Difference(const std::vector<std::string>& ours, const std::vector<std::string>& theirs,
                       bool& namesOnly) {
    std::vector<std::string> mine, other;
    std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(),
                        std::back_inserter(mine));
    std::set_difference(theirs.begin(), theirs.end(), ours.begin(), ours.end(),
                        std::back_inserter(other));
    const auto few = [](const std::vector<std::string>& items) {
        std::string text;
        for (size_t i = 0; i < items.size() && i < 3; ++i)
            text += (i ? ", " : "") + items[i];
        return items.size() > 3 ? text + " (+" + std::to_string(items.size() - 3) + ")" : text;
    };
    const auto contents = [](const std::vector<std::string>& items) {
        std::vector<std::string> c;
        for (const std::string& item : items)
            if (Content(item) != "/")
                c.push_back(Content(item));
        std::sort(c.begin(), c.end());
        return c;
    };
    namesOnly = contents(mine) == contents(other);
    if (mine.empty() && other.empty())
        return {};
    return "only ours: " + few(mine) + "; only theirs: " + few(other);
}

// Why an archive is left out of the timing before anything runs; empty when it is not.
std::string LeftOutByRule(const ManifestRow& row, const fs::path& zip) {
    if (row.Folder == "hostile")
        return "hostile set: made to attack extractors (names and links out of the destination, "
               "bombs); as root, 7z is not let loose on them";
    if (row.Segment())
        return "a segment of a split set (extracted through its .zip)";
    if (!fs::exists(zip))
        return "missing";
    return {};
}

// The untimed first run of each extractor: its exit and the tree it left; says whether the
// archive extracts (program and 7z both whole), and prints and counts (names only, in contents)
// any difference between the trees.
bool Trial(const Setup& s, Archive& a, int (&differences)[2]) {
    std::vector<std::string> trees[kWhoCount];
    for (int who = 0; who < kWhoCount; ++who) {
        const fs::path dest = s.Scratch / "out";
        a.Exit[who] = Extract(s, Who(who), a, dest).Exit;
        trees[who] = bench::LandedItems(dest);
    }
    const std::string label = a.Row.Folder + "/" + a.Row.File;
    const bool extracts = a.Exit[kProgram] == 0 && a.Exit[kSevenZip] == 0;
    if (!extracts) {
        std::printf("  left out %-52s program exit %d, 7z exit %d (engine %d, unzip %d)\n",
                    label.c_str(), a.Exit[kProgram], a.Exit[kSevenZip], a.Exit[kEngine],
                    a.Exit[kUnzip]);
        return false;
    }
    for (const Who peer : {kEngine, kSevenZip, kUnzip}) {
        if (a.Exit[peer] != 0)
            continue;
        bool namesOnly = false;
        const std::string diff = Difference(trees[kProgram], trees[peer], namesOnly);
        if (!diff.empty()) {
            ++differences[namesOnly ? 0 : 1];
            std::printf("  DIFFERS %-53s from %s, %s: %s\n", label.c_str(), kWhoName[peer],
                        namesOnly ? "names only" : "IN CONTENTS", diff.c_str());
        }
    }
    return true;
}

// The load averages of the last 1, 5 and 15 minutes.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The sum of the archives' medians and the median of the rounds' ratios, for one group.
struct Group {
    int Archives = 0;
    double Sum[kTimed] = {};
    std::vector<double> RoundSum[kTimed];
};

void Add(Group& g, const Archive& a) {
    ++g.Archives;
    for (int who = 0; who < kTimed; ++who) {
        g.Sum[who] += Median(a.Times[who]);
        g.RoundSum[who].resize(kRounds);
        for (int r = 0; r < kRounds; ++r)
            g.RoundSum[who][size_t(r)] += a.Times[who][size_t(r)];
    }
}

double RoundRatio(const Group& g, Who who) {
    std::vector<double> ratios;
    for (int r = 0; r < kRounds; ++r)
        ratios.push_back(g.RoundSum[who][size_t(r)] / g.RoundSum[kSevenZip][size_t(r)]);
    return Median(ratios);
}

bool PrintGroup(const char* name, const Group& g) {
    const double program = RoundRatio(g, kProgram), engine = RoundRatio(g, kEngine);
    const bool met = program <= kTarget;
    std::printf("  %-12s %4d %10.1f %10.1f %10.1f %9.2f %9.2f   (target <= %.2f) %s\n", name,
                g.Archives, 1e3 * g.Sum[kProgram], 1e3 * g.Sum[kEngine], 1e3 * g.Sum[kSevenZip],
                program, engine, kTarget, met ? "met" : "MISSED");
    return met;
}

// What a process costs before it extracts anything: each extractor on an archive that is not
// there, cold as the rest.
void PrintFloor(const Setup& s) {
    Archive none;
    none.Zip = s.Scratch / "none.zip";
    std::vector<double> times[kTimed];
    for (int r = 0; r < kRounds; ++r)
        for (int who = 0; who < kTimed; ++who)
            times[who].push_back(Extract(s, Who(who), none, s.Scratch / "out").Seconds);
    std::printf("  %-12s %4s %10.1f %10.1f %10.1f %9.2f %9.2f   (no archive: each process's "
                "start and end)\n",
                "floor", "-", 1e3 * Median(times[kProgram]), 1e3 * Median(times[kEngine]),
                1e3 * Median(times[kSevenZip]), Median(times[kProgram]) / Median(times[kSevenZip]),
                Median(times[kEngine]) / Median(times[kSevenZip]));
}

std::vector<Archive> Candidates(const fs::path& corpus) {
    std::vector<Archive> all;
    for (const ManifestRow& row : CorpusManifest::Load((corpus / "MANIFEST.md").string())) {
        Archive a;
        a.Row = row;
        a.Zip = corpus / row.Folder / row.File;
        const std::string rule = LeftOutByRule(row, a.Zip);
        if (rule.empty())
            all.push_back(a);
        else if (row.Folder != "hostile")
            std::printf("  left out %-52s %s\n", (row.Folder + "/" + row.File).c_str(),
                        rule.c_str());
    }
    return all;
}

int Measure(const Setup& s, const fs::path& corpus) {
    std::printf("deciding what extracts (program and 7z both exit 0); the hostile set is left "
                "out whole: %s\n",
                LeftOutByRule(ManifestRow{"hostile", "", "", "", "", "", ""}, "").c_str());
    std::vector<Archive> archives;
    int differences[2] = {0, 0};
    for (Archive& a : Candidates(corpus))
        if (Trial(s, a, differences))
            archives.push_back(a);
    if (archives.empty()) {
        std::printf("skipped: no archive of the corpus under %s extracts\n", corpus.c_str());
        return 0;
    }
    for (int r = 0; r < kRounds; ++r)
        for (Archive& a : archives)
            for (int who = 0; who < kTimed; ++who)
                a.Times[who].push_back(Extract(s, Who(who), a, s.Scratch / "out").Seconds);
    std::map<std::string, Group> groups;
    Group total;
    for (const Archive& a : archives) {
        Add(groups[a.Row.Folder], a);
        Add(total, a);
    }
    std::printf("%zu archives extract; trees differing from a peer's: %d in names only, %d in "
                "contents (DIFFERS above). Whole processes, "
                "cold, median of %d rounds, each archive by the three in turn; ratio = median "
                "of the rounds' totals' ratios (load %s)\n",
                archives.size(), differences[0], differences[1], kRounds, LoadAverage().c_str());
    std::printf("  %-12s %4s %10s %10s %10s %9s %9s\n", "folder", "n", "program ms", "engine ms",
                "7z x ms", "prog/7z", "eng/7z");
    bool ok = true;
    for (const auto& [name, group] : groups)
        ok &= PrintGroup(name.c_str(), group);
    ok &= PrintGroup("all", total);
    PrintFloor(s);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--engine") == 0)
        return EngineChild(argv[2], argv[3], argv[4]);
    const char* env = std::getenv("QUILLBOX_TESTDATA");
    const fs::path corpus = argc > 1 ? fs::path(argv[1])
                            : env    ? fs::path(env)
                                     : fs::path(__FILE__).parent_path() / "../../shared/testdata";
    Setup s;
    s.Self = fs::read_symlink("/proc/self/exe").string();
    s.Program = argc > 2 ? argv[2] : QBX_PROGRAM;
    std::string pattern = (fs::temp_directory_path() / "qbx-corpus-bench-XXXXXX").string();
    if (!fs::exists(corpus / "MANIFEST.md") || mkdtemp(pattern.data()) == nullptr) {
        std::printf("skipped: no corpus at %s\n", corpus.c_str());
        return 0;
    }
    s.Scratch = pattern;
    bench::UsePrivateHome(s.Scratch);
    bench::WriteUnZipSettings();
    // The command line's quiet run: no display of any kind.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        unsetenv(name);
    const int status = Measure(s, corpus);
    fs::remove_all(s.Scratch);
    return status;
}
