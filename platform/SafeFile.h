// SPDX-License-Identifier: MIT
// Reading and replacing the program's own small files without blocking and without writing through.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The rules every file the program keeps for itself follows: only a regular file is read, opened
// without blocking so that a FIFO or device in its place never hangs the caller; a file is never
// written in place but replaced whole by a synced temporary file of the same directory
// ("name.XXXXXX") renamed over it, so a crash leaves either the old or the new file.
class SafeFile {
public:
    // What a path names, links not followed.
    enum class Kind : std::uint8_t { Missing, Regular, SymLink, Other };

    enum class Links : std::uint8_t { Follow, Refuse };

    // The outcome of a read: Missing (no such file, or a dangling link), Regular (bytes hold the
    // whole file), or Refused (not a regular file, larger than allowed, a link where links are
    // refused, or a read error).
    enum class State : std::uint8_t { Missing, Regular, Refused };
    struct Contents {
        State state = State::Missing;
        QByteArray bytes;
    };

    static Kind KindOf(const QString& path);

    // Reads path when it is a regular file of at most maxSize bytes.
    static Contents Read(const QString& path, qint64 maxSize, Links links = Links::Follow);

    // path with its links resolved when it names an existing file, else path itself.
    static QString LinkTarget(const QString& path);

    // Replaces path by a regular file holding data: the data is written to a new temporary file
    // beside it and synced, the temporary file is renamed over path and the directory synced. A
    // link at path is replaced, never followed. The file keeps the permission bits of the file it
    // replaces (new files get those the umask leaves). False when path was not replaced; no
    // temporary file is then left behind.
    static bool Replace(const QString& path, const QByteArray& data);

    // Removes the temporary files of replacements of path that were cut short: entries of its
    // directory named exactly path's name, '.' and six letters or digits, that are regular files
    // owned by this user. Anything else of that name is left alone.
    static void RemoveLeftovers(const QString& path);

    // True when name is path's file name followed by a temporary file's suffix.
    static bool IsTemporaryName(const QByteArray& name, const QByteArray& baseName);
};
