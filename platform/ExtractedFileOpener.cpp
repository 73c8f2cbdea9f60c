// SPDX-License-Identifier: MIT
// The checks between an extracted file and the shell's open.
#include "platform/ExtractedFileOpener.h"

#include "platform/ShellOpen.h"

#include <QFile>
#include <QMimeDatabase>
#include <sys/stat.h>

namespace {
constexpr int kNoAssociation = 31;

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

// Script types have application/x-executable among their parents, so the parents only count
// for a file that was marked executable.
bool IsProgramType(const QMimeType& type) {
    return ProgramTypes().contains(type.name());
}

QByteArray FirstBytes(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.read(2) : QByteArray();
}

void AddWithParents(const QMimeDatabase& db, const QString& name, QStringList& into) {
    if (name.isEmpty() || into.contains(name))
        return;
    into << name;
    for (const QString& parent : db.mimeTypeForName(name).parentMimeTypes())
        AddWithParents(db, parent, into);
}
} // namespace

bool ExtractedFileOpener::ClearExecuteBits(const QString& file) {
    const QByteArray path = QFile::encodeName(file);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const mode_t exec = S_IXUSR | S_IXGRP | S_IXOTH;
    if ((st.st_mode & exec) == 0)
        return false;
    ::chmod(path.constData(), st.st_mode & 0777 & ~exec);
    return true;
}

QStringList ExtractedFileOpener::Types(const QString& file) {
    const QMimeDatabase db;
    QStringList types;
    AddWithParents(db, db.mimeTypeForFile(file, QMimeDatabase::MatchContent).name(), types);
    AddWithParents(db, db.mimeTypeForFile(file, QMimeDatabase::MatchExtension).name(), types);
    return types;
}

bool ExtractedFileOpener::MayOpen(const QString& file, bool wasExecutable) {
    struct stat st {};
    if (::lstat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const QMimeDatabase db;
    if (IsProgramType(db.mimeTypeForFile(file, QMimeDatabase::MatchContent)) ||
        IsProgramType(db.mimeTypeForFile(file, QMimeDatabase::MatchExtension)))
        return false;
    const QStringList types = Types(file);
    const QByteArray head = FirstBytes(file);
    if (wasExecutable &&
        (head.startsWith("#!") || types.contains(QStringLiteral("application/x-executable"))))
        return false;
    return true;
}

int ExtractedFileOpener::Open(const QString& file, const QString& workingDirectory) {
    const bool wasExecutable = ClearExecuteBits(file);
    if (!MayOpen(file, wasExecutable))
        return kNoAssociation;
    return ShellOpen::Open(file, workingDirectory);
}
