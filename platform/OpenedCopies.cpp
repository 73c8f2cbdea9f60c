// SPDX-License-Identifier: MIT
// Keeping the record of opened copies and removing the copies nobody changed.
#include "platform/OpenedCopies.h"

#include <QByteArrayList>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 kMaxRecord = 4 * 1024 * 1024;
constexpr int kFields = 7;

// One copy as the record notes it.
struct Copy {
    QByteArray Maker;
    QByteArray Name;
    quint64 Device = 0;
    quint64 Inode = 0;
    qint64 Size = 0;
    qint64 Seconds = 0;
    qint64 Nanoseconds = 0;
};

// Held for the read and rewrite of the record, so two instances never lose each other's lines.
class DirectoryLock {
public:
    explicit DirectoryLock(int fd) : fd_(fd) {
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~DirectoryLock() { ::flock(fd_, LOCK_UN); }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

private:
    int fd_;
};

QByteArray RecordBytes() {
    return QByteArrayLiteral(".quillbox-opened");
}

// Read to its end, since files of /proc tell no size; nothing when larger than max.
QByteArray ReadSmallFile(int dirFd, const char* name, qint64 max) {
    const int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    QByteArray bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char buffer[8192];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && bytes.size() <= max)
            bytes.append(buffer, n);
        if (n < 0 || bytes.size() > max)
            bytes.clear();
    }
    ::close(fd);
    return bytes;
}

// The field of /proc/PID/stat that says when the process started, in clock ticks since boot.
QByteArray StartTime(qint64 pid) {
    const QByteArray stat =
        ReadSmallFile(AT_FDCWD, "/proc/" + QByteArray::number(pid) + "/stat", 65536);
    // The command name in parentheses may hold blanks and parentheses of its own.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return QByteArray();
    const QByteArrayList fields = stat.mid(close + 2).split(' ');
    constexpr int kStartTime = 22 - 3; // the 22nd field, counted after pid and name
    return fields.size() > kStartTime ? fields[kStartTime] : QByteArray();
}

QByteArray BootId() {
    static const QByteArray id =
        ReadSmallFile(AT_FDCWD, "/proc/sys/kernel/random/boot_id", 256).trimmed();
    return id;
}

QByteArray MakerOf(qint64 pid) {
    return BootId() + '/' + QByteArray::number(pid) + '/' + StartTime(pid);
}

QByteArray OwnMaker() {
    // Asked again in a child made by fork, which is a maker of its own.
    static pid_t pid = 0;
    static QByteArray own;
    if (pid != ::getpid()) {
        pid = ::getpid();
        own = MakerOf(pid);
    }
    return own;
}

bool StillRunning(const QByteArray& maker) {
    const QByteArrayList parts = maker.split('/');
    bool ok = false;
    const qint64 pid = parts.size() == 3 ? parts[1].toLongLong(&ok) : 0;
    return ok && pid > 0 && parts[0] == BootId() && !parts[2].isEmpty() &&
           StartTime(pid) == parts[2];
}

// A plain name of the directory itself, never the record or one of its temporaries.
bool PlainName(const QByteArray& name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') &&
           !name.contains('\0') && !name.startsWith(RecordBytes());
}

bool FactsOf(int dirFd, const QByteArray& name, Copy& copy) {
    struct stat st {};
    if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
        return false;
    copy.Device = st.st_dev;
    copy.Inode = st.st_ino;
    copy.Size = st.st_size;
    copy.Seconds = st.st_mtim.tv_sec;
    copy.Nanoseconds = st.st_mtim.tv_nsec;
    return true;
}

bool SameFacts(const Copy& a, const Copy& b) {
    return a.Device == b.Device && a.Inode == b.Inode && a.Size == b.Size &&
           a.Seconds == b.Seconds && a.Nanoseconds == b.Nanoseconds;
}

std::vector<Copy> ReadRecord(int dirFd) {
    std::vector<Copy> copies;
    const QByteArray text = ReadSmallFile(dirFd, RecordBytes().constData(), kMaxRecord);
    for (const QByteArray& line : text.split('\n')) {
        const QByteArrayList f = line.split(' ');
        if (f.size() != kFields)
            continue;
        Copy c;
        bool ok[5] = {};
        c.Maker = f[0];
        c.Device = f[1].toULongLong(&ok[0]);
        c.Inode = f[2].toULongLong(&ok[1]);
        c.Size = f[3].toLongLong(&ok[2]);
        c.Seconds = f[4].toLongLong(&ok[3]);
        c.Nanoseconds = f[5].toLongLong(&ok[4]);
        c.Name = QByteArray::fromPercentEncoding(f[6]);
        if (std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) &&
            PlainName(c.Name))
            copies.push_back(c);
    }
    return copies;
}

bool WriteAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

QByteArray TemporaryName() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = RecordBytes() + '.';
    for (int i = 0; i < 6; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    return name;
}

// Replaces the record whole; a crash at any point leaves the old record or the new one.
void WriteRecord(int dirFd, const std::vector<Copy>& copies) {
    if (copies.empty()) {
        ::unlinkat(dirFd, RecordBytes().constData(), 0);
        return;
    }
    QByteArray text;
    for (const Copy& c : copies) {
        text += c.Maker + ' ' + QByteArray::number(c.Device) + ' ' + QByteArray::number(c.Inode) +
                ' ' + QByteArray::number(c.Size) + ' ' + QByteArray::number(c.Seconds) + ' ' +
                QByteArray::number(c.Nanoseconds) + ' ' + c.Name.toPercentEncoding() + '\n';
    }
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = TemporaryName();
        fd = ::openat(dirFd, temporary.constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return;
    }
    if (fd < 0)
        return;
    const bool written = WriteAll(fd, text) && ::fdatasync(fd) == 0;
    ::close(fd);
    if (!written || ::renameat(dirFd, temporary.constData(), dirFd, RecordBytes().constData()) != 0)
        ::unlinkat(dirFd, temporary.constData(), 0);
}

// Temporaries of a write a crash cut short: under the lock no write is under way.
void RemoveTemporaries(int dirFd) {
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* list = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!list) {
        if (listFd >= 0)
            ::close(listFd);
        return;
    }
    const QByteArray prefix = RecordBytes() + '.';
    while (const dirent* e = ::readdir(list)) {
        const QByteArray name(e->d_name);
        if (name.startsWith(prefix))
            ::unlinkat(dirFd, e->d_name, 0);
    }
    ::closedir(list);
}

} // namespace

QString OpenedCopies::RecordName() {
    return QString::fromLatin1(RecordBytes());
}

void OpenedCopies::Add(const PrivateDirectory& dir, const QStringList& names) {
    if (!dir.IsValid() || names.isEmpty())
        return;
    const DirectoryLock lock(dir.Fd());
    std::vector<Copy> copies = ReadRecord(dir.Fd());
    for (const QString& name : names) {
        Copy made;
        made.Maker = OwnMaker();
        made.Name = QFile::encodeName(name);
        if (!PlainName(made.Name) || !FactsOf(dir.Fd(), made.Name, made))
            continue;
        std::erase_if(copies, [&made](const Copy& c) { return c.Name == made.Name; });
        copies.push_back(made);
    }
    WriteRecord(dir.Fd(), copies);
}

void OpenedCopies::Sweep(const PrivateDirectory& dir) {
    if (!dir.IsValid())
        return;
    const DirectoryLock lock(dir.Fd());
    RemoveTemporaries(dir.Fd());
    const std::vector<Copy> noted = ReadRecord(dir.Fd());
    std::vector<Copy> kept;
    for (const Copy& c : noted) {
        Copy now;
        // Changed or gone: the user's now, no longer ours to remove.
        if (!FactsOf(dir.Fd(), c.Name, now) || !SameFacts(c, now))
            continue;
        if (c.Maker != OwnMaker() && StillRunning(c.Maker)) {
            kept.push_back(c);
            continue;
        }
        if (::unlinkat(dir.Fd(), c.Name.constData(), 0) != 0 && errno != ENOENT)
            kept.push_back(c);
    }
    // Also drops the lines that did not read as a copy.
    WriteRecord(dir.Fd(), kept);
}

QStringList OpenedCopies::Noted(const PrivateDirectory& dir) {
    QStringList names;
    if (!dir.IsValid())
        return names;
    const DirectoryLock lock(dir.Fd());
    for (const Copy& c : ReadRecord(dir.Fd()))
        names << QFile::decodeName(c.Name);
    return names;
}
