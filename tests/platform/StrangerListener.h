// SPDX-License-Identifier: MIT
// A listener of another user on an abstract socket name, for tests of the instance lookups.
#pragma once

#include "tests/platform/AbstractAddress.h"

#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// A forked child that drops to the unprivileged user id 65534, listens on an abstract name and
// records what reaches it. It answers a greeting with the byte 1, as a running instance that
// takes dropped files would, so a newcomer that trusts it goes on to send its block. Changing
// the user id needs root: callers skip with a reason when CanRun() is false.
class StrangerListener {
public:
    struct Report {
        int connections = -1; // connections accepted
        long long bytes = -1; // bytes received over all of them
    };
    static constexpr uid_t kUid = 65534;

    static bool CanRun() { return ::geteuid() == 0; }

    StrangerListener() = default;
    StrangerListener(const StrangerListener&) = delete;
    StrangerListener& operator=(const StrangerListener&) = delete;
    ~StrangerListener() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        CloseFd(control_);
        CloseFd(report_);
    }

    // Starts the child on name (without the leading NUL); true once it listens.
    bool Start(const QByteArray& name) {
        const AbstractAddress address(name);
        int control[2], report[2];
        if (::pipe2(control, O_CLOEXEC) != 0)
            return false;
        if (::pipe2(report, O_CLOEXEC) != 0) {
            ::close(control[0]);
            ::close(control[1]);
            return false;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(control[1]);
            ::close(report[0]);
            RunChild(address, control[0], report[1]);
        }
        ::close(control[0]);
        ::close(report[1]);
        control_ = control[1];
        report_ = report[0];
        char ready = 0;
        return pid_ > 0 && ReadFully(report_, &ready, 1, 5000) && ready == 'R';
    }

    // Stops the child and returns what it saw (-1 fields when it gave no report).
    Report Stop() {
        Report r;
        CloseFd(control_);
        if (!ReadFully(report_, reinterpret_cast<char*>(&r), sizeof r, 5000))
            r = Report();
        if (pid_ > 0 && ::waitpid(pid_, nullptr, 0) == pid_)
            pid_ = -1;
        return r;
    }

private:
    static void CloseFd(int& fd) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    static bool ReadFully(int fd, char* out, size_t size, int timeoutMs) {
        size_t done = 0;
        while (done < size) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0)
                return false;
            const ssize_t n = ::read(fd, out + done, size - done);
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    }

    // Only system calls from here on: the parent may have threads.
    [[noreturn]] static void RunChild(const AbstractAddress& address, int control, int report) {
        ::alarm(60); // never outlive the test
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::setgid(kUid) != 0 || ::setuid(kUid) != 0 || fd < 0 ||
            ::bind(fd, address.Get(), address.Length()) != 0 || ::listen(fd, 128) != 0)
            ::_exit(2);
        // The socket was made as root; its listening credentials are taken at listen().
        (void)!::write(report, "R", 1);
        Report r{0, 0};
        for (;;) {
            pollfd p[2] = {{fd, POLLIN, 0}, {control, POLLIN, 0}};
            if (::poll(p, 2, -1) < 0 && errno != EINTR)
                break;
            // Connections still queued when the parent closes its end are served first.
            if (p[0].revents & POLLIN) {
                const int c = ::accept(fd, nullptr, nullptr);
                if (c >= 0) {
                    ++r.connections;
                    r.bytes += Serve(c);
                    ::close(c);
                }
            } else if (p[1].revents != 0) {
                break; // the parent closed its end
            }
        }
        (void)!::write(report, &r, sizeof r);
        ::_exit(0);
    }

    // Reads until the peer ends or stays silent; answers 1 once a greeting's header is in.
    static long long Serve(int c) {
        long long bytes = 0;
        bool answered = false;
        char buffer[4096];
        for (;;) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 300) <= 0)
                return bytes;
            const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
            if (n <= 0)
                return bytes;
            bytes += n;
            if (!answered && bytes >= 6) {
                answered = true;
                (void)!::send(c, "\1", 1, MSG_NOSIGNAL);
            }
        }
    }

    pid_t pid_ = -1;
    int control_ = -1; // the parent's end: closing it stops the child
    int report_ = -1;  // the child's "ready" byte, then its Report
};
