// SPDX-License-Identifier: MIT
// A help book of one contents page in a temporary folder, found by the help stand-in.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Writes <dir>/<book>/index.html with body and points QUILLBOX_HELP_DIR at dir; false when the
// page could not be written. The test unsets the variable when it is done.
inline bool WriteHelpBook(const QTemporaryDir& dir, const QString& book, const QByteArray& body) {
    if (!dir.isValid() || !QDir(dir.path()).mkpath(book))
        return false;
    QFile page(dir.filePath(book + QStringLiteral("/index.html")));
    if (!page.open(QIODevice::WriteOnly) || page.write(body) != body.size())
        return false;
    page.close();
    qputenv("QUILLBOX_HELP_DIR", dir.path().toLocal8Bit());
    return true;
}
