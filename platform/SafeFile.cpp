// SPDX-License-Identifier: MIT
// Non-blocking reads of regular files and atomic, synced replacement of whole files.
#include "platform/SafeFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kSuffixChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kSuffixLength = 6;

bool WriteAll(int fd, const QByteArray& data) {
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

QByteArray DirectoryOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray BaseNameOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

// Creates a new file path.XXXXXX for writing; mode 0666 lets the umask decide, as for any new
// file. The name goes to temporary.
int CreateTemporary(const QByteArray& path, QByteArray& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path + '.';
        for (int i = 0; i < kSuffixLength; ++i)
            temporary += kSuffixChars[QRandomGenerator::global()->bounded(
                static_cast<int>(sizeof kSuffixChars - 1))];
        const int fd = ::open(temporary.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Writes data to the open temporary file and syncs it; the permission bits of the file it will
// replace are carried over.
bool FillTemporary(int fd, const QByteArray& path, const QByteArray& data) {
    struct stat old {};
    if (::lstat(path.constData(), &old) == 0 && S_ISREG(old.st_mode) &&
        ::fchmod(fd, old.st_mode & 0777) != 0)
        return false;
    return WriteAll(fd, data) && ::fsync(fd) == 0;
}

void SyncDirectory(const QByteArray& directory) {
    const int fd = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // The rename is done; a directory that cannot be synced changes nothing about the outcome.
    (void)::fsync(fd);
    ::close(fd);
}

} // namespace

SafeFile::Kind SafeFile::KindOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Kind::Missing : Kind::Other;
    if (S_ISLNK(st.st_mode))
        return Kind::SymLink;
    return S_ISREG(st.st_mode) ? Kind::Regular : Kind::Other;
}

SafeFile::Contents SafeFile::Read(const QString& path, qint64 maxSize, Links links) {
    Contents result;
    int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (links == Links::Refuse)
        flags |= O_NOFOLLOW;
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0) {
        result.state = errno == ENOENT || errno == ENOTDIR ? State::Missing : State::Refused;
        return result;
    }
    const auto closer = qScopeGuard([fd] { ::close(fd); });
    result.state = State::Refused;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxSize)
        return result;
    QByteArray bytes(static_cast<qsizetype>(st.st_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    // Read to the end, not to the size seen: the file may grow meanwhile, up to the bound.
    while (got <= maxSize) {
        if (got == bytes.size())
            bytes.resize(qMin<qsizetype>(bytes.size() * 2, maxSize + 1));
        const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return result;
        if (n == 0)
            break;
        got += n;
    }
    if (got > maxSize)
        return result;
    bytes.truncate(got);
    result.state = State::Regular;
    result.bytes = std::move(bytes);
    return result;
}

QString SafeFile::LinkTarget(const QString& path) {
    if (KindOf(path) != Kind::SymLink)
        return path;
    char resolved[PATH_MAX];
    if (::realpath(QFile::encodeName(path).constData(), resolved) == nullptr)
        return path;
    return QFile::decodeName(resolved);
}

bool SafeFile::Replace(const QString& path, const QByteArray& data) {
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary;
    const int fd = CreateTemporary(target, temporary);
    if (fd < 0)
        return false;
    const bool filled = FillTemporary(fd, target, data);
    const bool closed = ::close(fd) == 0;
    if (!filled || !closed || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    SyncDirectory(DirectoryOf(target));
    return true;
}

bool SafeFile::IsTemporaryName(const QByteArray& name, const QByteArray& baseName) {
    if (name.size() != baseName.size() + 1 + kSuffixLength || !name.startsWith(baseName) ||
        name[baseName.size()] != '.')
        return false;
    for (qsizetype i = baseName.size() + 1; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

void SafeFile::RemoveLeftovers(const QString& path) {
    const QByteArray target = QFile::encodeName(path);
    const QByteArray baseName = BaseNameOf(target);
    const int dirFd = ::open(DirectoryOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR* dir = ::fdopendir(dirFd);
    if (dir == nullptr) {
        ::close(dirFd);
        return;
    }
    const auto closer = qScopeGuard([dir] { ::closedir(dir); });
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!IsTemporaryName(name, baseName))
            continue;
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid())
            ::unlinkat(dirFd, entry->d_name, 0);
    }
}
