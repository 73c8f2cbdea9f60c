// SPDX-License-Identifier: MIT
// The user's mimeapps.list, edited as text by the rules the freedesktop readers apply to it.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <vector>

// Group and key names match exactly, as in GLib's key files. A group may appear more than once
// (GLib merges the copies) and a key more than once (GLib takes the last, xdg-mime's own reader
// the first): an edit changes every copy of the key in every copy of the group, so that all
// readers answer alike. A key found nowhere is added after the last key of the group's last copy,
// a group found nowhere at the end of the file. Every other line is kept byte for byte with its
// line ending; a changed line keeps its own ending and new lines take the file's (that of its
// first line, LF for a new file). Only a regular file is read; a link to one is followed and the
// file it names is replaced on Flush (see SafeFile), never written in place.
class MimeAppsList {
public:
    // Files larger than this are not read (and so never replaced).
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

    // Reads fileName. A missing file is an empty list.
    explicit MimeAppsList(const QString& fileName);

    // False when the file exists but is not a regular file or could not be read: Flush then
    // leaves it alone.
    bool IsReadable() const { return readable_; }

    // Makes desktopId the one value of mimeType in [Default Applications].
    void SetDefault(const QByteArray& mimeType, const QByteArray& desktopId);
    // Puts desktopId first in the list of mimeType in [Added Associations]; the other programs
    // of the list stay after it, in their order, and desktopId appears once.
    void AddFirst(const QByteArray& mimeType, const QByteArray& desktopId);

    // The text as Flush would write it.
    QByteArray Text() const;
    // Writes the list when it changed, creating the directory when missing; first removes what
    // cut-short saves left beside the file (SafeFile::RemoveLeftovers, as a shared file). True
    // when the file on disk holds the text.
    bool Flush();

private:
    struct Line {
        QByteArray text;
        QByteArray ending; // "", "\n" or "\r\n"
    };
    using ValueEdit = QByteArray (*)(const QByteArray& oldValue, const QByteArray& desktopId);

    void Parse(const QByteArray& bytes);
    void Edit(const QByteArray& group, const QByteArray& key, const QByteArray& desktopId,
              ValueEdit edit);
    void Insert(std::size_t at, const QByteArray& text);

    QString fileName_;
    bool readable_ = true;
    bool exists_ = false;
    QByteArray original_;
    QByteArray ending_ = "\n";
    std::vector<Line> lines_;
};
