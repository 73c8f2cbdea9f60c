// SPDX-License-Identifier: MIT
// Where an archive extracted "here" goes: the smart folder rule and the numbered free names.
#pragma once

#include <QString>
#include <QStringList>

// When every name the run writes lies under one top-level folder, that folder is made; when the
// run writes a single file, that file is made; otherwise a folder named after the archive
// without its extension holds everything. A name the engine would refuse (absolute, with ".."
// or empty parts) never counts as lying in a folder, so such an archive is wrapped.
class SmartFolder {
public:
    enum class Kind { Folder, File, Wrap };

    // archiveName: the archive's file name (no directory). written: the names the run writes
    // below its destination, '/' between directories and after a directory's own name.
    static SmartFolder Decide(const QString& archiveName, const QStringList& written);
    // What the run writes for entries of these stored names: with restore, the names; without,
    // the last part of each file's name (directories are not made).
    static QStringList WrittenNames(const QStringList& stored, bool restore);
    // name for n 1, "name (n)" after: a file keeps its extension last ("notes (2).txt").
    static QString Numbered(const QString& name, int n, bool file);
    // The archive's file name without its last extension, or whole when it has none.
    static QString Stem(const QString& archiveName);

    Kind What() const { return kind_; }
    // Folder and File: the one name at the top; Wrap: the archive's stem.
    const QString& Name() const { return name_; }

private:
    SmartFolder(Kind kind, QString name) : kind_(kind), name_(std::move(name)) {}

    Kind kind_;
    QString name_;
};
