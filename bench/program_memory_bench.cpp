// SPDX-License-Identifier: MIT
// The whole program's resident memory under a private X server: empty, with a 1,000,000-entry
// archive open, and after its window closed, in bytes per entry.
#include "bench/ChildProcess.h"
#include "bench/PrivateHome.h"
#include "bench/VariedNames.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kEntries = 1000000;
constexpr int kRuns = 3;
constexpr double kOpenTarget = 250;   // bytes per entry above the empty program
constexpr double kClosedTarget = 4e6; // bytes above the empty program once the window closed

const char* const kMakeArchive = kVariedNamesArchive;

pid_t Spawn(const std::vector<std::string>& argv, bool quiet = true) {
    return quiet ? SpawnChild(argv, "/dev/null", "/dev/null") : SpawnChild(argv, nullptr, nullptr);
}

bool RunToEnd(const std::vector<std::string>& argv) {
    const pid_t pid = Spawn(argv);
    int status = -1;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p) != nullptr)
            out += buf;
        pclose(p);
    }
    return out;
}

// Resident bytes: all of them, and the anonymous ones (heap and other private memory).
struct Resident {
    double All = 0, Anon = 0;
};

Resident Memory(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    Resident r;
    std::string key;
    double kb = 0;
    while (status >> key) {
        if (key == "VmRSS:" && status >> kb)
            r.All = kb * 1024;
        else if (key == "RssAnon:" && status >> kb)
            r.Anon = kb * 1024;
    }
    return r;
}

long CpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14)
            ticks += std::atol(field.c_str()); // utime and stime
    return ticks;
}

// Waits until the process has used no processor time for a second and its memory holds still.
Resident Settle(pid_t pid) {
    long ticks = CpuTicks(pid);
    Resident last = Memory(pid);
    int still = 0;
    for (int i = 0; i < 600 && still < 4; ++i) {
        std::this_thread::sleep_for(250ms);
        const long now = CpuTicks(pid);
        const Resident mem = Memory(pid);
        still = now == ticks && std::abs(mem.All - last.All) < 256 * 1024 ? still + 1 : 0;
        ticks = now;
        last = mem;
    }
    return last;
}

// Waits until the process has started working (the handed-over archive is being read).
bool AwaitWork(pid_t pid) {
    const long start = CpuTicks(pid);
    for (int i = 0; i < 400; ++i) {
        if (CpuTicks(pid) > start + 5)
            return true;
        std::this_thread::sleep_for(25ms);
    }
    return false;
}

// Starts a private X server on a display nobody uses; returns its pid, display in display.
pid_t StartX(std::string& display) {
    for (int n = 150; n < 250; ++n) {
        if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
            fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
            continue;
        display = ":" + std::to_string(n);
        const pid_t pid =
            Spawn({"Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        for (int i = 0; i < 100 && !fs::exists("/tmp/.X11-unix/X" + std::to_string(n)); ++i)
            std::this_thread::sleep_for(50ms);
        return pid;
    }
    return -1;
}

struct Figures {
    Resident Empty, Open, Closed;
};

// One run: the program started empty, the archive handed to it, its window closed.
bool OneRun(const std::string& program, const std::string& zip, Figures& f) {
    const pid_t pid = Spawn({program});
    const std::string window = Output("timeout 30 xdotool search --sync --onlyvisible --pid " +
                                      std::to_string(pid) + " | head -n 1");
    if (pid < 0 || window.empty()) {
        std::printf("  the program showed no window\n");
        return false;
    }
    const std::string w = window.substr(0, window.find('\n'));
    f.Empty = Settle(pid);
    const bool handed = RunToEnd({program, zip});
    if (!handed || !AwaitWork(pid)) {
        std::printf("  the program did not take the archive\n");
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return false;
    }
    f.Open = Settle(pid);
    // File > Close on the archive window.
    RunToEnd({"xdotool", "windowfocus", "--sync", w});
    RunToEnd({"xdotool", "key", "--delay", "200", "alt+f", "c"});
    f.Closed = Settle(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return true;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool Verdict(const char* what, double value, double target, const char* unit) {
    const bool ok = value <= target;
    std::printf("  %-44s %12.1f %-6s (target <= %.0f)  %s\n", what, value, unit, target,
                ok ? "OK" : "MISS");
    return ok;
}

bool Report(const std::vector<Figures>& runs) {
    std::vector<double> empty, open, closed, openAnon, closedAnon;
    for (const Figures& f : runs) {
        empty.push_back(f.Empty.All);
        open.push_back((f.Open.All - f.Empty.All) / kEntries);
        closed.push_back(f.Closed.All - f.Empty.All);
        openAnon.push_back((f.Open.Anon - f.Empty.Anon) / kEntries);
        closedAnon.push_back(f.Closed.Anon - f.Empty.Anon);
    }
    std::printf("program with %d entries open, resident memory (VmRSS), median of %zu runs:\n",
                kEntries, runs.size());
    std::printf("  %-44s %12.1f MB\n", "empty program", Median(empty) / 1e6);
    bool ok = Verdict("open, bytes per entry above empty", Median(open), kOpenTarget, "B");
    ok &= Verdict("window closed, bytes above empty", Median(closed), kClosedTarget, "B");
    std::printf("  %-44s %12.1f B\n", "anonymous only: open, per entry", Median(openAnon));
    std::printf("  %-44s %12.1f B\n", "anonymous only: closed, above empty", Median(closedAnon));
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const std::string program =
        argc > 1 ? argv[1] : (self.parent_path().parent_path() / "quillbox-lite").string();
    char pattern[] = "/tmp/qbx-program-bench-XXXXXX";
    if (!fs::exists(program) || mkdtemp(pattern) == nullptr) {
        std::printf("no program at %s\n", program.c_str());
        return 1;
    }
    const fs::path dir = pattern;
    bench::UsePrivateHome(dir);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    const std::string zip = (dir / "many.zip").string();
    std::string display;
    const pid_t x = StartX(display);
    bool ok = x > 0 && MakeArchive(kMakeArchive, {zip, std::to_string(kEntries)});
    setenv("DISPLAY", display.c_str(), 1);
    std::vector<Figures> runs;
    for (int run = 0; ok && run < kRuns; ++run) {
        Figures f;
        ok = OneRun(program, zip, f);
        runs.push_back(f);
    }
    ok = ok && Report(runs);
    if (x > 0) {
        kill(x, SIGTERM);
        waitpid(x, nullptr, 0);
    }
    fs::remove_all(dir);
    return ok ? 0 : 1;
}
