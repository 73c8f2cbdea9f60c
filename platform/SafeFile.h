// SPDX-License-Identifier: MIT
// Reading and replacing the program's own small files without blocking and without writing through.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <ctime>

// The rules every file the program keeps for itself follows: only a regular file is read, opened
// without blocking so that a FIFO or device in its place never hangs the caller; a file is never
// written in place but replaced whole by a synced temporary file of the same directory
// ("name.qbx-PID-XXXXXX", PID the maker's process number) renamed over it, so a crash leaves
// either the old or the new file, and at worst a temporary file that a later start removes.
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

    // Who writes a file: this program alone, or other programs too, with temporary files named
    // "name.XXXXXX" as older versions of this one did.
    enum class Sharing : std::uint8_t { Ours, Shared };
    // A temporary file without its maker's number counts as left over when its status has not
    // changed for this long (seconds); a save takes milliseconds.
    static constexpr long kStaleAge = 600;

    // Removes the temporary files of replacements of path that were cut short: regular files of
    // this user in path's directory, named path's name and ".qbx-PID-" and six letters or digits
    // whose maker is dead (no process has the number, or the one that has it started after the
    // file last changed), or named path's name, '.' and six letters or digits (older versions):
    // for a file of ours alone at once, for a shared one when untouched for kStaleAge. Anything
    // else of that name is left alone. Ages are measured at now (0: the clock's time).
    static void RemoveLeftovers(const QString& path, Sharing sharing = Sharing::Ours,
                                std::time_t now = 0);

    // True when name is path's file name followed by a temporary file's suffix, of either form.
    static bool IsTemporaryName(const QByteArray& name, const QByteArray& baseName);
    // The maker's process number of a temporary name "baseName.qbx-PID-XXXXXX"; -1 for any other.
    static long MakerOf(const QByteArray& name, const QByteArray& baseName);
};
