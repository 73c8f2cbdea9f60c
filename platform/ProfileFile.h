// SPDX-License-Identifier: MIT
// A private profile file (INI text) read and edited in memory and written back atomically.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// The semantics of the old platform's profile calls: section and key names match without regard
// to case, values are trimmed of blanks, the first of duplicate sections or keys wins. Writes
// replace a value in place, append a new key at the end of its section and a new section at the
// end of the file, and keep every other line byte for byte. Nothing reaches the disk before
// Flush, which writes a temporary file in the same directory and renames it over the old one
// (see SafeFile). Lines may end in LF or CRLF: a line keeps its ending when its value is
// replaced, and new lines take the file's ending (that of its first line, LF for a new file). A
// UTF-8 byte-order mark at the start is skipped on reading and kept on writing. Only a regular
// file is read; a link to one is followed, and the file it names is the one replaced.
class ProfileFile {
public:
    // Files larger than this are not read (and so never replaced).
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

    // Reads fileName. A missing file is an empty profile.
    explicit ProfileFile(const QString& fileName);

    const QString& FileName() const { return fileName_; }
    // False when the file exists but could not be read (not a regular file, too large, a read
    // error): it then reads as empty and Flush leaves it alone, since its lines could not be kept.
    bool IsReadable() const { return readable_; }

    // The value of section/key as the bytes of the file, trimmed; def when the key is missing.
    QByteArray GetBytes(const QString& section, const QString& key, const QByteArray& def) const;

    // The value of section/key, trimmed, cut to at most maxChars characters when maxChars >= 0;
    // def (not cut) when the key is missing. A key present with an empty value gives "".
    QString GetString(const QString& section, const QString& key, const QString& def,
                      int maxChars = -1) const;
    // The value read as an optional sign and leading decimal digits (saturated to the int range);
    // def when the key is missing or its value does not start with a number.
    int GetInt(const QString& section, const QString& key, int def) const;

    // Sets section/key to value (as UTF-8). A value with a line break cannot be stored in a line
    // and is refused (false), leaving the old value.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    // The same with the value's bytes as they are, for values that need not be UTF-8 (paths).
    bool WriteBytes(const QString& section, const QString& key, const QByteArray& value);

    // Writes the profile to disk, creating the directory when missing, after removing the
    // temporary files of earlier flushes that were cut short. A profile whose text is unchanged
    // is not rewritten, so the file keeps its inode and time. False when nothing could be
    // written; the old file is then as it was.
    bool Flush();

private:
    enum class Kind : std::uint8_t { Other, Section, Key };
    // One line, or for Other a run of lines that are neither section headers nor keys. Its bytes
    // (length of text, then endLength of line ending) live in the file's text or, once written,
    // in the added text.
    struct Line {
        std::uint32_t start;
        std::uint32_t length;
        std::uint32_t nameHash; // of the lower-case section or key name
        Kind kind;
        std::uint8_t endLength; // 0 (last line without one), 1 (LF) or 2 (CRLF)
        bool added;
    };

    void Parse();
    void AddLine(const Line& line);
    QByteArray TextOf(const Line& line) const;
    QByteArray EndingOf(const Line& line) const;
    void Terminate(std::size_t index);
    QByteArray NameOf(const Line& line) const;
    QByteArray ValueOf(const Line& line) const;
    std::ptrdiff_t FindSection(const QByteArray& lowerName, std::uint32_t hash) const;
    std::ptrdiff_t SectionEnd(std::ptrdiff_t header) const;
    std::ptrdiff_t FindKey(const QByteArray& section, const QByteArray& key) const;
    bool LastLineIsBlank() const;
    Line NewLine(const QByteArray& text, Kind kind, std::uint32_t hash, const QByteArray& ending);
    QByteArray Serialize() const;

    QString fileName_;
    bool readable_ = true;
    bool exists_ = false;
    bool bom_ = false;
    QByteArray ending_ = "\n"; // for new lines
    QByteArray text_;          // the file as read
    QByteArray added_;         // texts of lines written since
    std::vector<Line> lines_;
};
