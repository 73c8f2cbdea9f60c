// SPDX-License-Identifier: MIT
// Small archives of text entries for the shell's widget tests, made with python3's zipfile.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// One entry: its stored name and its text.
using SmallEntry = std::pair<QString, QString>;

// Writes the archive path holding entries, in order, stored; false when python3 (which the
// scripts install) could not make it.
inline bool MakeSmallArchive(const QString& path, const std::vector<SmallEntry>& entries) {
    QStringList args{
        QStringLiteral("-c"),
        QStringLiteral("import sys, zipfile\n"
                       "a = sys.argv[2:]\n"
                       "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                       "    for i in range(0, len(a), 2): z.writestr(a[i], a[i + 1])\n"),
        path};
    for (const auto& [name, text] : entries)
        args << name << text;
    QProcess python;
    python.start(QStringLiteral("python3"), args);
    return python.waitForFinished(30000) && python.exitStatus() == QProcess::NormalExit &&
           python.exitCode() == 0;
}
