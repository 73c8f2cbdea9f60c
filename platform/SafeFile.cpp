// SPDX-License-Identifier: MIT
// Non-blocking reads of regular files and atomic, synced replacement of whole files.
#include "platform/SafeFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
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

bool IsSuffix(const QByteArray& s) {
    if (s.size() != kSuffixLength)
        return false;
    for (const char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// Creates a new file path.qbx-PID-XXXXXX for writing; mode 0666 lets the umask decide, as for
// any new file. The maker's process number in the name lets a later start tell the leftover of a
// killed save from a save under way. The name goes to temporary.
int CreateTemporary(const QByteArray& path, QByteArray& temporary) {
    const QByteArray stem = path + ".qbx-" + QByteArray::number(qint64(::getpid())) + '-';
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = stem;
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

// When process pid started (seconds since the epoch); false when that cannot be read.
bool StartOf(long pid, time_t& start) {
    const SafeFile::Contents stat = SafeFile::Read(QStringLiteral("/proc/%1/stat").arg(pid), 4096);
    const SafeFile::Contents system = SafeFile::Read(QStringLiteral("/proc/stat"), 1 << 20);
    // The command name may hold blanks and parentheses: the fields start after the last ')'.
    const qsizetype paren = stat.bytes.lastIndexOf(')');
    const qsizetype boot = system.bytes.indexOf("\nbtime ");
    if (paren < 0 || boot < 0)
        return false;
    const QList<QByteArray> fields = stat.bytes.mid(paren + 2).split(' ');
    bool ok = false, bootOk = false;
    const qint64 ticks = fields.size() > 19 ? fields[19].toLongLong(&ok) : 0; // field 22
    const qint64 bootTime =
        system.bytes.mid(boot + 7).split('\n').value(0).trimmed().toLongLong(&bootOk);
    if (!ok || !bootOk)
        return false;
    start = static_cast<time_t>(bootTime + ticks / ::sysconf(_SC_CLK_TCK));
    return true;
}

// Whether the process that made a temporary file last changed at changed is gone: no process
// has its number, or the one that has it started later (numbers are used again).
bool MakerIsDead(long pid, time_t changed) {
    if (pid == long(::getpid()))
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return true;
    time_t start = 0;
    // The boot time is whole seconds: a start later than the change by more than that is sure.
    return StartOf(pid, start) && start > changed + 1;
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

long SafeFile::MakerOf(const QByteArray& name, const QByteArray& baseName) {
    const QByteArray stem = baseName + ".qbx-";
    if (!name.startsWith(stem))
        return -1;
    const QByteArray rest = name.mid(stem.size());
    const qsizetype dash = rest.indexOf('-');
    if (dash <= 0 || !IsSuffix(rest.mid(dash + 1)))
        return -1;
    bool ok = false;
    const long pid = rest.left(dash).toLong(&ok);
    // Only the exact form CreateTemporary makes: no sign, blank or leading zero.
    return ok && pid > 0 && QByteArray::number(qint64(pid)) == rest.left(dash) ? pid : -1;
}

bool SafeFile::IsTemporaryName(const QByteArray& name, const QByteArray& baseName) {
    if (MakerOf(name, baseName) > 0)
        return true;
    return name.size() == baseName.size() + 1 + kSuffixLength && name.startsWith(baseName) &&
           name[baseName.size()] == '.' && IsSuffix(name.mid(baseName.size() + 1));
}

void SafeFile::RemoveLeftovers(const QString& path, Sharing sharing, std::time_t now) {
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
    if (now == 0)
        now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!IsTemporaryName(name, baseName))
            continue;
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        const long maker = MakerOf(name, baseName);
        // A name without its maker's number is an older program's, or another program's that
        // names its temporaries the same way (GLib does): where others write the file too, only
        // one untouched for long enough is surely nobody's work in progress.
        const bool dead = maker > 0 ? MakerIsDead(maker, st.st_ctime)
                                    : sharing == Sharing::Ours || now - st.st_ctime >= kStaleAge;
        if (dead)
            ::unlinkat(dirFd, entry->d_name, 0);
    }
}
