// SPDX-License-Identifier: MIT
// Starts the programs a benchmark measures, with their output where it does not disturb it.
#pragma once

#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h> // environ
#include <vector>

// Starts argv (looked up on PATH) with its standard output and error opened on out and err,
// each left as ours when null; returns its process id, or -1 when it could not start.
inline pid_t SpawnChild(const std::vector<std::string>& argv, const char* out, const char* err) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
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

// Runs argv to its end with stderr into err (or the null device) and stdout discarded; returns
// its wall time in seconds, or a negative number when it failed.
inline double TimeProcess(const std::vector<std::string>& argv, const char* err = "/dev/null") {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = SpawnChild(argv, "/dev/null", err);
    int status = -1;
    if (pid > 0)
        waitpid(pid, &status, 0);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took.count() : -1;
}

// Cold for every reader alike: the file's pages leave the page cache.
inline void Evict(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}
