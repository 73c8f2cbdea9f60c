// SPDX-License-Identifier: MIT
// Opening and checking a directory that only the user can change.
#include "platform/PrivateDirectory.h"

#include <QByteArray>
#include <QFile>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FdCloser {
    void operator()(const int* fd) const {
        ::close(*fd);
        delete fd;
    }
};
using HeldFd = std::unique_ptr<int, FdCloser>;

HeldFd Hold(int fd) {
    return fd >= 0 ? HeldFd(new int(fd)) : HeldFd();
}

constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;

bool OwnedByUser(const struct stat& st) {
    return st.st_uid == ::geteuid();
}

// A directory on the way: only root or the user can rename or replace what lies in it, or
// anyone can write it but the sticky bit keeps them to their own names.
bool SafeOnTheWay(const struct stat& st) {
    return S_ISDIR(st.st_mode) && (st.st_uid == 0 || OwnedByUser(st)) &&
           ((st.st_mode & kOthersWrite) == 0 || (st.st_mode & S_ISVTX) != 0);
}

QByteArray ReadLink(const QByteArray& link) {
    QByteArray target(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(link.constData(), target.data(), size_t(target.size()));
        if (n < 0)
            return QByteArray();
        if (n < target.size())
            return target.left(n);
        target.resize(target.size() * 2);
    }
}

// Walks path from the root without following links; true when every directory before the last
// is safe on the way and the last is the directory of held.
bool LeadsOnlyTo(const QByteArray& path, const struct stat& held) {
    HeldFd at = Hold(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (!at || ::fstat(*at, &st) != 0)
        return false;
    for (const QByteArray& part : path.split('/')) {
        if (part.isEmpty())
            continue;
        if (!SafeOnTheWay(st) || part == "." || part == "..")
            return false;
        at = Hold(::openat(*at, part.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!at || ::fstat(*at, &st) != 0)
            return false;
    }
    return st.st_dev == held.st_dev && st.st_ino == held.st_ino;
}

} // namespace

PrivateDirectory::~PrivateDirectory() {
    if (fd_ >= 0)
        ::close(fd_);
}

PrivateDirectory::PrivateDirectory(PrivateDirectory&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)) {
    other.fd_ = -1;
}

PrivateDirectory& PrivateDirectory::operator=(PrivateDirectory&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

PrivateDirectory PrivateDirectory::Open(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return {};
    PrivateDirectory dir;
    dir.fd_ = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (dir.fd_ < 0 || ::fstat(dir.fd_, &st) != 0)
        return {};
    if (!S_ISDIR(st.st_mode) || !OwnedByUser(st) || (st.st_mode & kOthersWrite) != 0)
        return {};
    // The name the kernel knows the directory by: the path other programs are given.
    const QByteArray own = ReadLink("/proc/self/fd/" + QByteArray::number(dir.fd_));
    if (!own.startsWith('/') || !LeadsOnlyTo(own, st))
        return {};
    dir.path_ = QFile::decodeName(own);
    return dir;
}

QString PrivateDirectory::HeldPath() const {
    return QStringLiteral("/proc/self/fd/%1").arg(fd_);
}

QString PrivateDirectory::FilePath(const QString& name) const {
    return path_ == QLatin1String("/") ? path_ + name : path_ + QLatin1Char('/') + name;
}
