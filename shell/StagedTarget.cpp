// SPDX-License-Identifier: MIT
// Extracting into a hidden stage and moving the result into place under a free name.
#include "shell/StagedTarget.h"

#include "platform/FileNames.h"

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

// name in dir, with no '/' doubled after the root.
QString Join(const QString& dir, const QString& name) {
    return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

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
    QByteArray templ = FileNames::Encode(Join(parent, QStringLiteral(".quillbox-extract-XXXXXX")));
    if (::mkdtemp(templ.data()) == nullptr) {
        error_ = ErrnoText();
        return;
    }
    stage_ = FileNames::Decode(templ);
}

StagedTarget::~StagedTarget() {
    if (!stage_.isEmpty())
        ::rmdir(FileNames::Encode(stage_).constData());
}

QString StagedTarget::Finish(const SmartFolder& smart) {
    if (stage_.isEmpty())
        return {};
    if (smart.What() == SmartFolder::Kind::Wrap) {
        // Nothing written: nothing is made.
        if (::rmdir(FileNames::Encode(stage_).constData()) == 0) {
            stage_.clear();
            return {};
        }
        // The stage was private while written; as the folder it becomes, it is made as any.
        const mode_t mask = ::umask(022);
        ::umask(mask);
        ::chmod(FileNames::Encode(stage_).constData(), 0777 & ~mask);
        const QString made = MoveToFreeName(stage_, smart.Name(), false);
        if (!made.isEmpty())
            stage_.clear();
        return made;
    }
    const QString from = Join(stage_, smart.Name());
    struct stat st {};
    if (::lstat(FileNames::Encode(from).constData(), &st) != 0)
        return {};
    return MoveToFreeName(from, smart.Name(), smart.What() == SmartFolder::Kind::File);
}

QString StagedTarget::MoveToFreeName(const QString& from, const QString& name, bool file) {
    const QByteArray source = FileNames::Encode(from);
    for (int n = 1; n <= kMostNumbers; ++n) {
        const QString to = Join(parent_, SmartFolder::Numbered(name, n, file));
        if (RenameNoReplace(source, FileNames::Encode(to)) == 0)
            return to;
        if (errno != EEXIST && errno != ENOTEMPTY)
            break;
    }
    error_ = ErrnoText();
    return {};
}
