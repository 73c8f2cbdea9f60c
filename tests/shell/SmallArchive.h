// SPDX-License-Identifier: MIT
// Small archives of text entries for the shell's widget tests, made with python3's zipfile.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <utility>
#include <vector>

// One entry: its stored name and its text.
using SmallEntry = std::pair<QString, QString>;

// Writes the archive name in dir holding entries, in order, stored; returns its path, or an
// empty string when dir is not valid or python3 (which the scripts install) could not make it.
inline QString MakeSmallArchive(const QTemporaryDir& dir, const QString& name,
                                const std::vector<SmallEntry>& entries) {
    if (!dir.isValid())
        return QString();
    const QString path = dir.filePath(name);
    QStringList args{
        QStringLiteral("-c"),
        QStringLiteral("import sys, zipfile\n"
                       "a = sys.argv[2:]\n"
                       "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                       "    for i in range(0, len(a), 2): z.writestr(a[i], a[i + 1])\n"),
        path};
    for (const auto& [entry, text] : entries)
        args << entry << text;
    QProcess python;
    python.start(QStringLiteral("python3"), args);
    const bool made = python.waitForFinished(30000) &&
                      python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
    return made ? path : QString();
}
