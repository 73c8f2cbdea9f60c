// SPDX-License-Identifier: MIT
// Runs a piece of a test in a child process that is killed when it takes too long (a hang).
#pragma once

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

// The child's exit status, or 128 plus the signal that ended it: 128 + SIGALRM when it was still
// running after the given number of seconds. The child ends with _exit, so no test teardown or
// leak check runs twice.
inline int RunTimed(const std::function<int()>& body, unsigned seconds) {
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        std::signal(SIGALRM, SIG_DFL);
        alarm(seconds);
        _exit(body());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
