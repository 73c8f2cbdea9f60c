// SPDX-License-Identifier: MIT
// Starts the programs a benchmark measures, with their output where it does not disturb it.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h> // environ
#include <vector>

// Starts argv (looked up on PATH) with its standard input, output and error opened on in, out
// and err, each left as ours when null (nothing a benchmark starts should wait for an answer on
// the benchmark's own terminal: in is the null device unless given); returns its process id, or
// -1 when it could not start.
inline pid_t SpawnChild(const std::vector<std::string>& argv, const char* out, const char* err,
                        const char* in = "/dev/null") {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in)
        posix_spawn_file_actions_addopen(&actions, 0, in, O_RDONLY, 0);
    if (out)
        posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY, 0);
    if (err)
        posix_spawn_file_actions_addopen(&actions, 2, err, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// How a child ended: its wall time in seconds, its exit status (-1 when it did not exit by
// itself or could not start) and its peak resident memory in KiB, as the kernel counted it.
struct ProcessRun {
    double Seconds = 0;
    int Exit = -1;
    long PeakKiB = 0;
};

// Waits for the child pid, started at start (none when pid is not positive), and says how it ended.
inline ProcessRun Reap(pid_t pid, std::chrono::steady_clock::time_point start) {
    int status = -1;
    struct rusage usage {};
    if (pid > 0)
        wait4(pid, &status, 0, &usage);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return {took.count(), pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

// Runs argv to its end with stdout into out and stderr into err (the null device by default).
inline ProcessRun RunProcess(const std::vector<std::string>& argv, const char* out = "/dev/null",
                             const char* err = "/dev/null") {
    const auto start = std::chrono::steady_clock::now();
    return Reap(SpawnChild(argv, out, err), start);
}

// Runs argv to its end with stderr into err (or the null device) and stdout discarded; returns
// its wall time in seconds, or a negative number when it failed.
inline double TimeProcess(const std::vector<std::string>& argv, const char* err = "/dev/null") {
    const ProcessRun run = RunProcess(argv, "/dev/null", err);
    return run.Exit == 0 ? run.Seconds : -1;
}

// The best wall time of runs runs of argv, or a negative number when one of them failed.
inline double BestTime(const std::vector<std::string>& argv, int runs) {
    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
        const double t = TimeProcess(argv);
        if (t < 0)
            return t;
        best = std::min(best, t);
    }
    return best;
}

// Runs a python3 program that writes the benchmark's archives, script with args, its errors on
// our standard error; says whether it succeeded.
inline bool MakeArchive(const char* script, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"python3", "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    if (RunProcess(argv, "/dev/null", nullptr).Exit == 0)
        return true;
    std::printf("cannot make the archive (python3)\n");
    return false;
}

// Cold for every reader alike: the file's pages leave the page cache.
inline void Evict(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

// The machine's load averages of the last 1, 5 and 15 minutes, to print beside a figure.
inline std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}
