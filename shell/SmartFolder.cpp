// SPDX-License-Identifier: MIT
// The smart folder rule and the numbered free names.
#include "shell/SmartFolder.h"

namespace {

// The parts of a written name, or none when the engine would not write it as it stands.
QStringList SafeParts(const QString& name) {
    QString path = name;
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return {};
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString& part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return {};
    return parts;
}

} // namespace

SmartFolder SmartFolder::Decide(const QString& archiveName, const QStringList& written) {
    const SmartFolder wrap(Kind::Wrap, Stem(archiveName));
    QString top;
    bool deeper = false;
    for (const QString& name : written) {
        const QStringList parts = SafeParts(name);
        if (parts.isEmpty() || (!top.isEmpty() && parts.front() != top))
            return wrap;
        top = parts.front();
        deeper = deeper || parts.size() > 1 || name.endsWith(QLatin1Char('/'));
    }
    if (top.isEmpty())
        return wrap;
    return SmartFolder(deeper ? Kind::Folder : Kind::File, top);
}

QStringList SmartFolder::WrittenNames(const QStringList& stored, bool restore) {
    if (restore)
        return stored;
    QStringList leaves;
    for (const QString& name : stored)
        if (!name.endsWith(QLatin1Char('/')))
            leaves << name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    return leaves;
}

QString SmartFolder::Numbered(const QString& name, int n, bool file) {
    if (n <= 1)
        return name;
    const QString number = QStringLiteral(" (%1)").arg(n);
    // A leading dot names a hidden file, not an extension.
    const qsizetype dot = file ? name.lastIndexOf(QLatin1Char('.')) : -1;
    if (dot <= 0)
        return name + number;
    return name.left(dot) + number + name.mid(dot);
}

QString SmartFolder::Stem(const QString& archiveName) {
    const qsizetype dot = archiveName.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? archiveName : archiveName.left(dot);
}
