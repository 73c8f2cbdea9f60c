// SPDX-License-Identifier: MIT
// Reading, editing and atomically writing a private profile file.
#include "platform/ProfileFile.h"

#include "platform/SafeFile.h"

#include <QDir>
#include <QFileInfo>

#include <climits>
#include <cstring>

namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArray Trimmed(const char* begin, const char* end) {
    while (begin < end && IsBlank(*begin))
        ++begin;
    while (end > begin && IsBlank(end[-1]))
        --end;
    return QByteArray(begin, end - begin);
}

std::uint32_t HashOf(const QByteArray& lowerName) {
    std::uint32_t h = 2166136261u; // FNV-1a
    for (char c : lowerName) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

bool HasLineBreak(const QString& s) {
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

// The name of a section header "[name]": up to the first ']', or the rest of the line.
QByteArray SectionName(const QByteArray& trimmedLine) {
    const char* begin = trimmedLine.constData() + 1;
    const char* end = trimmedLine.constData() + trimmedLine.size();
    const char* close = static_cast<const char*>(std::memchr(begin, ']', end - begin));
    return Trimmed(begin, close ? close : end);
}

} // namespace

ProfileFile::ProfileFile(const QString& fileName) : fileName_(fileName) {
    SafeFile::Contents contents = SafeFile::Read(fileName_, MaxFileSize);
    if (contents.state == SafeFile::State::Refused) {
        readable_ = false;
        return;
    }
    exists_ = contents.state == SafeFile::State::Regular;
    text_ = std::move(contents.bytes);
    Parse();
}

void ProfileFile::Parse() {
    const char* data = text_.constData();
    const qsizetype size = text_.size();
    bom_ = text_.startsWith(kBom);
    bool inSection = false;
    bool endingSeen = false;
    qsizetype pos = bom_ ? qsizetype(sizeof kBom - 1) : 0;
    while (pos < size) {
        const char* nl = static_cast<const char*>(std::memchr(data + pos, '\n', size - pos));
        const qsizetype end = nl ? nl - data : size;
        qsizetype contentEnd = end;
        if (contentEnd > pos && data[contentEnd - 1] == '\r')
            --contentEnd;
        const qsizetype next = nl ? end + 1 : size;
        if (nl && !endingSeen) {
            ending_ = QByteArray(data + contentEnd, next - contentEnd);
            endingSeen = true;
        }
        const QByteArray trimmed = Trimmed(data + pos, data + contentEnd);
        Line line{static_cast<std::uint32_t>(pos),
                  static_cast<std::uint32_t>(contentEnd - pos),
                  0,
                  Kind::Other,
                  static_cast<std::uint8_t>(next - contentEnd),
                  false};
        const qsizetype eq = trimmed.indexOf('=');
        if (trimmed.startsWith('[')) {
            inSection = true;
            line.kind = Kind::Section;
            line.nameHash = HashOf(SectionName(trimmed).toLower());
        } else if (inSection && eq > 0 && !trimmed.startsWith(';')) {
            line.kind = Kind::Key;
            line.nameHash =
                HashOf(Trimmed(trimmed.constData(), trimmed.constData() + eq).toLower());
        }
        AddLine(line);
        pos = next;
    }
}

void ProfileFile::AddLine(const Line& line) {
    // Runs of other lines are kept as one piece, so that a file of blank or foreign lines costs
    // one entry, not one per line.
    if (line.kind == Kind::Other && !lines_.empty()) {
        Line& last = lines_.back();
        if (last.kind == Kind::Other && !last.added &&
            last.start + last.length + last.endLength == line.start) {
            last.length = line.start + line.length - last.start;
            last.endLength = line.endLength;
            return;
        }
    }
    lines_.push_back(line);
}

QByteArray ProfileFile::TextOf(const Line& line) const {
    const QByteArray& source = line.added ? added_ : text_;
    return QByteArray::fromRawData(source.constData() + line.start, line.length);
}

QByteArray ProfileFile::EndingOf(const Line& line) const {
    const QByteArray& source = line.added ? added_ : text_;
    return QByteArray::fromRawData(source.constData() + line.start + line.length, line.endLength);
}

QByteArray ProfileFile::NameOf(const Line& line) const {
    const QByteArray text = TextOf(line);
    const QByteArray trimmed = Trimmed(text.constData(), text.constData() + text.size());
    if (line.kind == Kind::Section)
        return SectionName(trimmed);
    const qsizetype eq = trimmed.indexOf('=');
    return Trimmed(trimmed.constData(), trimmed.constData() + eq);
}

QByteArray ProfileFile::ValueOf(const Line& line) const {
    const QByteArray text = TextOf(line);
    const qsizetype eq = text.indexOf('=');
    return Trimmed(text.constData() + eq + 1, text.constData() + text.size());
}

std::ptrdiff_t ProfileFile::FindSection(const QByteArray& lowerName, std::uint32_t hash) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.kind == Kind::Section && line.nameHash == hash &&
            NameOf(line).toLower() == lowerName)
            return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

std::ptrdiff_t ProfileFile::SectionEnd(std::ptrdiff_t header) const {
    auto i = static_cast<std::size_t>(header) + 1;
    while (i < lines_.size() && lines_[i].kind != Kind::Section)
        ++i;
    return static_cast<std::ptrdiff_t>(i);
}

std::ptrdiff_t ProfileFile::FindKey(const QByteArray& section, const QByteArray& key) const {
    const std::ptrdiff_t header = FindSection(section, HashOf(section));
    if (header < 0)
        return -1;
    const std::uint32_t hash = HashOf(key);
    const std::ptrdiff_t end = SectionEnd(header);
    for (std::ptrdiff_t i = header + 1; i < end; ++i) {
        const Line& line = lines_[static_cast<std::size_t>(i)];
        if (line.kind == Kind::Key && line.nameHash == hash && NameOf(line).toLower() == key)
            return i;
    }
    return -1;
}

QByteArray ProfileFile::GetBytes(const QString& section, const QString& key,
                                 const QByteArray& def) const {
    const std::ptrdiff_t i = FindKey(section.toUtf8().toLower(), key.toUtf8().toLower());
    return i < 0 ? def : ValueOf(lines_[static_cast<std::size_t>(i)]);
}

QString ProfileFile::GetString(const QString& section, const QString& key, const QString& def,
                               int maxChars) const {
    const std::ptrdiff_t i = FindKey(section.toUtf8().toLower(), key.toUtf8().toLower());
    if (i < 0)
        return def;
    QString value = QString::fromUtf8(ValueOf(lines_[static_cast<std::size_t>(i)]));
    if (maxChars >= 0 && value.size() > maxChars)
        value.truncate(maxChars);
    return value;
}

int ProfileFile::GetInt(const QString& section, const QString& key, int def) const {
    const std::ptrdiff_t i = FindKey(section.toUtf8().toLower(), key.toUtf8().toLower());
    if (i < 0)
        return def;
    const QByteArray value = ValueOf(lines_[static_cast<std::size_t>(i)]);
    qsizetype pos = 0;
    const bool negative = value.startsWith('-');
    if (negative || value.startsWith('+'))
        pos = 1;
    long long n = 0;
    const qsizetype first = pos;
    for (; pos < value.size() && value[pos] >= '0' && value[pos] <= '9'; ++pos) {
        if (n <= static_cast<long long>(INT_MAX) + 1)
            n = n * 10 + (value[pos] - '0');
    }
    if (pos == first)
        return def;
    if (negative)
        return n > static_cast<long long>(INT_MAX) + 1 ? INT_MIN : static_cast<int>(-n);
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

bool ProfileFile::LastLineIsBlank() const {
    const QByteArray text = TextOf(lines_.back());
    return text.mid(text.lastIndexOf('\n') + 1).trimmed().isEmpty();
}

ProfileFile::Line ProfileFile::NewLine(const QByteArray& text, Kind kind, std::uint32_t hash,
                                       const QByteArray& ending) {
    const auto start = static_cast<std::uint32_t>(added_.size());
    added_.append(text);
    added_.append(ending);
    return Line{start, static_cast<std::uint32_t>(text.size()),  hash,
                kind,  static_cast<std::uint8_t>(ending.size()), true};
}

void ProfileFile::Terminate(std::size_t index) {
    // A last line without a line ending gets the file's before anything follows it.
    const Line& line = lines_[index];
    if (line.endLength == 0)
        lines_[index] = NewLine(TextOf(line), line.kind, line.nameHash, ending_);
}

bool ProfileFile::WriteString(const QString& section, const QString& key, const QString& value) {
    return WriteBytes(section, key, value.toUtf8());
}

bool ProfileFile::WriteBytes(const QString& section, const QString& key, const QByteArray& value) {
    if (HasLineBreak(section) || HasLineBreak(key) || value.contains('\n') || value.contains('\r'))
        return false;
    const QByteArray sectionLower = section.toUtf8().toLower();
    const QByteArray keyLower = key.toUtf8().toLower();
    const QByteArray text = key.toUtf8() + '=' + value;
    const std::ptrdiff_t header = FindSection(sectionLower, HashOf(sectionLower));
    if (header < 0) {
        // A new section goes at the end, set off from what precedes it by a blank line.
        if (!lines_.empty()) {
            Terminate(lines_.size() - 1);
            if (!LastLineIsBlank())
                lines_.push_back(NewLine(QByteArray(), Kind::Other, 0, ending_));
        }
        lines_.push_back(
            NewLine('[' + section.toUtf8() + ']', Kind::Section, HashOf(sectionLower), ending_));
        lines_.push_back(NewLine(text, Kind::Key, HashOf(keyLower), ending_));
        return true;
    }
    const std::ptrdiff_t existing = FindKey(sectionLower, keyLower);
    if (existing >= 0) {
        Line& old = lines_[static_cast<std::size_t>(existing)];
        old = NewLine(text, Kind::Key, HashOf(keyLower), EndingOf(old));
        return true;
    }
    // A new key follows the section's last key (or its header), before any trailing lines.
    std::ptrdiff_t at = header + 1;
    const std::ptrdiff_t end = SectionEnd(header);
    for (std::ptrdiff_t i = header + 1; i < end; ++i)
        if (lines_[static_cast<std::size_t>(i)].kind == Kind::Key)
            at = i + 1;
    Terminate(static_cast<std::size_t>(at - 1));
    lines_.insert(lines_.begin() + at, NewLine(text, Kind::Key, HashOf(keyLower), ending_));
    return true;
}

QByteArray ProfileFile::Serialize() const {
    QByteArray out;
    out.reserve(text_.size() + added_.size() + 3);
    if (bom_)
        out.append(kBom);
    for (const Line& line : lines_) {
        out.append(TextOf(line));
        out.append(EndingOf(line));
    }
    return out;
}

bool ProfileFile::Flush() {
    if (!readable_)
        return false;
    const QString target = SafeFile::LinkTarget(fileName_);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return false;
    SafeFile::RemoveLeftovers(target);
    const QByteArray out = Serialize();
    // An unchanged file is left as it is, so that links to it and its time stay.
    if (exists_ && out == text_)
        return true;
    return SafeFile::Replace(target, out);
}
