// SPDX-License-Identifier: MIT
// Reading, editing and replacing mimeapps.list line by line.
#include "settings/MimeAppsList.h"

#include "platform/SafeFile.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

QByteArray Trimmed(const QByteArray& s) {
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && IsSpace(s[begin]))
        ++begin;
    while (end > begin && IsSpace(s[end - 1]))
        --end;
    return s.mid(begin, end - begin);
}

// True for a group header "[name]" (blanks around it allowed); its name goes to name.
bool IsGroup(const QByteArray& line, QByteArray& name) {
    const QByteArray t = Trimmed(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']')
        return false;
    name = t.mid(1, t.size() - 2);
    return true;
}

// True for a key line "key=value" (not a comment); its key goes to key, its value to value.
bool IsKey(const QByteArray& line, QByteArray& key, QByteArray& value) {
    const QByteArray t = Trimmed(line);
    const qsizetype eq = t.indexOf('=');
    if (t.startsWith('#') || eq <= 0)
        return false;
    key = Trimmed(t.left(eq));
    value = Trimmed(t.mid(eq + 1));
    return true;
}

QByteArray OnlyDefault(const QByteArray&, const QByteArray& desktopId) {
    return desktopId + ';';
}

QByteArray PutFirst(const QByteArray& oldValue, const QByteArray& desktopId) {
    QByteArray out = desktopId + ';';
    for (const QByteArray& item : oldValue.split(';')) {
        const QByteArray id = Trimmed(item);
        if (!id.isEmpty() && id != desktopId)
            out += id + ';';
    }
    return out;
}

} // namespace

MimeAppsList::MimeAppsList(const QString& fileName) : fileName_(fileName) {
    SafeFile::Contents contents = SafeFile::Read(fileName_, MaxFileSize);
    if (contents.state == SafeFile::State::Refused) {
        readable_ = false;
        return;
    }
    exists_ = contents.state == SafeFile::State::Regular;
    original_ = std::move(contents.bytes);
    Parse(original_);
}

void MimeAppsList::Parse(const QByteArray& bytes) {
    bool endingSeen = false;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype nl = bytes.indexOf('\n', pos);
        Line line;
        if (nl < 0) {
            line.text = bytes.mid(pos);
            nl = bytes.size();
        } else {
            const bool crlf = nl > pos && bytes[nl - 1] == '\r';
            line.text = bytes.mid(pos, nl - pos - (crlf ? 1 : 0));
            line.ending = crlf ? QByteArray("\r\n") : QByteArray("\n");
            if (!endingSeen)
                ending_ = line.ending;
            endingSeen = true;
        }
        lines_.push_back(std::move(line));
        pos = nl + 1;
    }
}

void MimeAppsList::SetDefault(const QByteArray& mimeType, const QByteArray& desktopId) {
    Edit("Default Applications", mimeType, desktopId, OnlyDefault);
}

void MimeAppsList::AddFirst(const QByteArray& mimeType, const QByteArray& desktopId) {
    Edit("Added Associations", mimeType, desktopId, PutFirst);
}

void MimeAppsList::Edit(const QByteArray& group, const QByteArray& key, const QByteArray& desktopId,
                        ValueEdit edit) {
    bool inGroup = false;
    bool found = false;
    std::ptrdiff_t insertAt = -1; // after the last key of the group's last copy
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        QByteArray name, value;
        if (IsGroup(lines_[i].text, name)) {
            inGroup = name == group;
            if (inGroup)
                insertAt = static_cast<std::ptrdiff_t>(i) + 1;
        } else if (inGroup && IsKey(lines_[i].text, name, value)) {
            insertAt = static_cast<std::ptrdiff_t>(i) + 1;
            if (name != key)
                continue;
            found = true;
            const QByteArray wanted = edit(value, desktopId);
            // A line that already says it keeps its bytes, spacing included.
            if (wanted != value)
                lines_[i].text = key + '=' + wanted;
        }
    }
    if (found)
        return;
    const QByteArray entry = key + '=' + edit(QByteArray(), desktopId);
    if (insertAt >= 0) {
        Insert(static_cast<std::size_t>(insertAt), entry);
        return;
    }
    // A new group goes at the end, set off from what precedes it by a blank line.
    if (!lines_.empty() && !Trimmed(lines_.back().text).isEmpty())
        Insert(lines_.size(), QByteArray());
    Insert(lines_.size(), '[' + group + ']');
    Insert(lines_.size(), entry);
}

void MimeAppsList::Insert(std::size_t at, const QByteArray& text) {
    // A last line without a line ending gets the file's before anything follows it.
    if (at > 0 && lines_[at - 1].ending.isEmpty())
        lines_[at - 1].ending = ending_;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line{text, ending_});
}

QByteArray MimeAppsList::Text() const {
    QByteArray out;
    out.reserve(original_.size() + 128);
    for (const Line& line : lines_)
        out += line.text + line.ending;
    return out;
}

bool MimeAppsList::Flush() {
    if (!readable_)
        return false;
    const QString target = SafeFile::LinkTarget(fileName_);
    // Other programs replace this file too, naming their temporaries as older versions of
    // this one did.
    SafeFile::RemoveLeftovers(target, SafeFile::Sharing::Shared);
    const QByteArray out = Text();
    if (exists_ && out == original_)
        return true;
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return false;
    return SafeFile::Replace(target, out);
}
