// SPDX-License-Identifier: MIT
// A virtual X server of the test's own, started and ended by it.
#pragma once

#include <QByteArray>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts Xvfb on a free display number (it writes the number to a pipe once it listens) and
// waits for that number, up to a minute on a loaded machine. IsMissing tells a machine without
// Xvfb (a skip) from a server that failed to start (a failure).
class PrivateDisplay {
public:
    PrivateDisplay() {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            // Ends with the test, and holds none of its output open.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            // No reset when the last client goes: the next test connects at once.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0",
                   "800x600x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ > 0)
            name_ = ReadName(fds[0]);
        close(fds[0]);
        if (pid_ > 0 && !IsUp()) {
            // Gone already when exec failed; ended here when it hung.
            int status = 0;
            kill(pid_, SIGTERM);
            waitpid(pid_, &status, 0);
            missing_ = WIFEXITED(status) && WEXITSTATUS(status) == 127;
            pid_ = -1;
        }
    }
    ~PrivateDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    bool IsUp() const { return name_.size() > 1; }
    bool IsMissing() const { return missing_; }
    const QByteArray& Name() const { return name_; }

private:
    // The display number as ":N" once the server wrote it and its line; empty if it exits first.
    static QByteArray ReadName(int fd) {
        QByteArray got;
        pollfd p{fd, POLLIN, 0};
        char buf[32];
        while (!got.contains('\n') && got.size() < 32) {
            const int ready = poll(&p, 1, 60000);
            if (ready < 0 && errno == EINTR)
                continue;
            const ssize_t n = ready == 1 ? read(fd, buf, sizeof buf) : 0;
            if (n <= 0)
                break;
            got.append(buf, int(n));
        }
        return got.contains('\n') ? ":" + got.trimmed() : QByteArray();
    }

    pid_t pid_ = -1;
    bool missing_ = false;
    QByteArray name_;
};
