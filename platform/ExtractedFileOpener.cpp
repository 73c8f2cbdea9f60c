// SPDX-License-Identifier: MIT
// The checks between an extracted file and the shell's open.
#include "platform/ExtractedFileOpener.h"

#include "platform/ShellOpen.h"

#include <QFile>
#include <QMimeDatabase>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kNoAssociation = 31;
// As much as the type database looks at to know a file by its contents.
constexpr qsizetype kHeadSize = 16 * 1024;
constexpr mode_t kExecuteBits = S_IXUSR | S_IXGRP | S_IXOTH;

// Types that run as programs or load into one, whatever their bits say.
const QStringList& ProgramTypes() {
    static const QStringList types{
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/vnd.microsoft.portable-executable"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),
    };
    return types;
}

bool IsProgramType(const QMimeType& type) {
    return ProgramTypes().contains(type.name());
}

void AddWithParents(const QMimeDatabase& db, const QString& name, QStringList& into) {
    if (name.isEmpty() || into.contains(name))
        return;
    into << name;
    for (const QString& parent : db.mimeTypeForName(name).parentMimeTypes())
        AddWithParents(db, parent, into);
}

// The file name in dir, opened without following a link and without blocking on a FIFO.
class OpenedName {
public:
    OpenedName(const PrivateDirectory& dir, const QString& name) {
        if (dir.IsValid())
            fd_ = ::openat(dir.Fd(), QFile::encodeName(name).constData(),
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0 && (::fstat(fd_, &st_) != 0 || !S_ISREG(st_.st_mode))) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~OpenedName() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OpenedName(const OpenedName&) = delete;
    OpenedName& operator=(const OpenedName&) = delete;

    // A regular file was opened.
    bool IsFile() const { return fd_ >= 0; }
    const struct stat& Stat() const { return st_; }
    bool ClearExecuteBits() const {
        if (!IsFile() || (st_.st_mode & kExecuteBits) == 0)
            return false;
        ::fchmod(fd_, st_.st_mode & 0777 & ~kExecuteBits);
        return true;
    }
    QByteArray Head() const {
        QByteArray head(kHeadSize, '\0');
        const ssize_t n = IsFile() ? ::pread(fd_, head.data(), size_t(head.size()), 0) : -1;
        head.resize(n > 0 ? qsizetype(n) : 0);
        return head;
    }

private:
    int fd_ = -1;
    struct stat st_ {};
};

// Whether path, as any other program would look it up now, is the file that was checked.
bool StillLeadsTo(const QString& path, const struct stat& checked) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_dev == checked.st_dev && st.st_ino == checked.st_ino;
}
} // namespace

bool ExtractedFileOpener::ClearExecuteBits(const PrivateDirectory& dir, const QString& name) {
    return OpenedName(dir, name).ClearExecuteBits();
}

bool ExtractedFileOpener::MayOpen(const QString& name, const QByteArray& head, bool wasExecutable) {
    const QMimeDatabase db;
    const QMimeType byContent = db.mimeTypeForData(head);
    if (IsProgramType(byContent))
        return false;
    // Every type the name could stand for: a desktop may pick any of them.
    const QList<QMimeType> byName = db.mimeTypesForFileName(name);
    if (std::any_of(byName.begin(), byName.end(), IsProgramType))
        return false;
    if (!wasExecutable)
        return true;
    // Script types have application/x-executable among their parents, so the parents only count
    // for a file that was marked executable; a "#!" line runs whatever it names.
    QStringList types;
    AddWithParents(db, byContent.name(), types);
    for (const QMimeType& type : byName)
        AddWithParents(db, type.name(), types);
    return !head.startsWith("#!") && !types.contains(QStringLiteral("application/x-executable"));
}

int ExtractedFileOpener::Open(const PrivateDirectory& dir, const QString& name) {
    const OpenedName file(dir, name);
    if (!file.IsFile())
        return kNoAssociation;
    const bool wasExecutable = file.ClearExecuteBits();
    if (!MayOpen(name, file.Head(), wasExecutable))
        return kNoAssociation;
    const QString path = dir.FilePath(name);
    if (!StillLeadsTo(path, file.Stat()))
        return kNoAssociation;
    return ShellOpen::Open(path, dir.Path());
}
