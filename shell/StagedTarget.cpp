// SPDX-License-Identifier: MIT
// Extracting into a hidden stage and moving the result into place under a free name.
#include "shell/StagedTarget.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// More clashes than any folder holds: past this the move gives up.
constexpr int kMostNumbers = 10000;

QString ErrnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Renames from to to unless to exists, as one step where the file system can.
int RenameNoReplace(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system without the flag: looked at first, which leaves only a short race.
    struct stat st {};
    if (::lstat(to.constData(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from.constData(), to.constData());
}

} // namespace

StagedTarget::StagedTarget(const QString& parent) : parent_(parent) {
    QByteArray templ = QFile::encodeName(parent + QStringLiteral("/.quillbox-extract-XXXXXX"));
    if (::mkdtemp(templ.data()) == nullptr) {
        error_ = ErrnoText();
        return;
    }
    stage_ = QFile::decodeName(templ);
}

StagedTarget::~StagedTarget() {
    if (!stage_.isEmpty())
        ::rmdir(QFile::encodeName(stage_).constData());
}

QString StagedTarget::Finish(const SmartFolder& smart) {
    if (stage_.isEmpty())
        return {};
    if (smart.What() == SmartFolder::Kind::Wrap) {
        // Nothing written: nothing is made.
        if (::rmdir(QFile::encodeName(stage_).constData()) == 0) {
            stage_.clear();
            return {};
        }
        // The stage was private while written; as the folder it becomes, it is made as any.
        const mode_t mask = ::umask(022);
        ::umask(mask);
        ::chmod(QFile::encodeName(stage_).constData(), 0777 & ~mask);
        const QString made = MoveToFreeName(stage_, smart.Name(), false);
        if (!made.isEmpty())
            stage_.clear();
        return made;
    }
    const QString from = stage_ + QLatin1Char('/') + smart.Name();
    struct stat st {};
    if (::lstat(QFile::encodeName(from).constData(), &st) != 0)
        return {};
    return MoveToFreeName(from, smart.Name(), smart.What() == SmartFolder::Kind::File);
}

QString StagedTarget::MoveToFreeName(const QString& from, const QString& name, bool file) {
    const QByteArray source = QFile::encodeName(from);
    for (int n = 1; n <= kMostNumbers; ++n) {
        const QString to = parent_ + QLatin1Char('/') + SmartFolder::Numbered(name, n, file);
        if (RenameNoReplace(source, QFile::encodeName(to)) == 0)
            return to;
        if (errno != EEXIST && errno != ENOTEMPTY)
            break;
    }
    error_ = ErrnoText();
    return {};
}
