// SPDX-License-Identifier: MIT
// The address of a name in Linux's abstract socket namespace, for tests that knock on or squat
// the instance names by hand.
#pragma once

#include <QByteArray>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// name is without the leading NUL; a name longer than the address holds is cut, as bind cuts it.
class AbstractAddress {
public:
    explicit AbstractAddress(const QByteArray& name) {
        addr_.sun_family = AF_UNIX;
        const size_t n = std::min(size_t(name.size()), sizeof addr_.sun_path - 1);
        std::memcpy(addr_.sun_path + 1, name.constData(), n);
        len_ = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + n);
    }
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&addr_); }
    socklen_t Length() const { return len_; }

    // A new stream socket connected to the name, or -1.
    int Connect(int flags = SOCK_CLOEXEC) const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | flags, 0);
        if (fd >= 0 && ::connect(fd, Get(), len_) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    // A new stream socket bound to the name and listening with backlog, or -1.
    int Listen(int backlog) const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && (::bind(fd, Get(), len_) != 0 || ::listen(fd, backlog) != 0)) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

private:
    sockaddr_un addr_{};
    socklen_t len_ = 0;
};
