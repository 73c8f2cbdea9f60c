// SPDX-License-Identifier: MIT
// Writing the desktop entry and the mimeapps.list default for ZIP archives.
#include "settings/FileAssociation.h"

#include "platform/SafeFile.h"
#include "resources/ShellTexts.h"
#include "settings/MimeAppsList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

const char kDesktopFile[] = "quillbox-lite.desktop";
const char kMimeType[] = "application/zip";
// A desktop entry is a few hundred bytes; anything far larger is not ours.
const qint64 kMaxInstalledEntry = 64 * 1024;

// The escapes of a desktop-entry string value.
QString EscapeString(const QString& s) {
    QString out;
    for (QChar c : s) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

QString XdgHome(const char* variable, const char* fallback) {
    const QString value = qEnvironmentVariable(variable);
    // Relative values are invalid and are ignored, as the base-directory rules say.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    return QDir::homePath() + QLatin1Char('/') + QLatin1String(fallback);
}

// The outcome of writing the desktop entry.
enum class EntryWrite { Unchanged, Written, Failed, Refused };

// Writes content as the whole entry unless it already holds it. Only a regular file of ours or a
// link is replaced (the link itself, so its target is never written); a FIFO, directory or
// device in its place is left alone and Refused.
EntryWrite WriteEntry(const QString& fileName, const QByteArray& content) {
    // What saves cut short by a crash left beside the entry; every start looks.
    SafeFile::RemoveLeftovers(fileName);
    const SafeFile::Kind kind = SafeFile::KindOf(fileName);
    if (kind == SafeFile::Kind::Other)
        return EntryWrite::Refused;
    if (kind == SafeFile::Kind::Regular) {
        const SafeFile::Contents current =
            SafeFile::Read(fileName, content.size(), SafeFile::Links::Refuse);
        if (current.state == SafeFile::State::Regular && current.bytes == content)
            return EntryWrite::Unchanged;
        if (current.state == SafeFile::State::Refused &&
            SafeFile::KindOf(fileName) == SafeFile::Kind::Other)
            return EntryWrite::Refused;
    }
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return EntryWrite::Failed;
    return SafeFile::Replace(fileName, content) ? EntryWrite::Written : EntryWrite::Failed;
}

// Started and left to run: the start of the program, whose settings write the association, must
// not wait for it (it takes longer than the whole start of an empty frame).
void RefreshDesktopDatabase(const QString& applications) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (tool.isEmpty())
        return;
    QProcess process;
    process.setProgram(tool);
    process.setArguments({applications});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.startDetached();
}

} // namespace

QString FileAssociation::ExecProgram(const QString& programPath) {
    // Quoting first, then the escapes of a string value (which readers undo first).
    QString quoted = QStringLiteral("\"");
    for (QChar c : programPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return EscapeString(quoted);
}

QByteArray FileAssociation::DesktopEntry(const QString& programPath) {
    const QString text =
        QStringLiteral("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=%1\n"
                       "Exec=%2 %F\n"
                       "TryExec=%3\n"
                       "MimeType=%4;\n"
                       "StartupNotify=true\n")
            .arg(EscapeString(ShellTexts::DesktopEntryName()), ExecProgram(programPath),
                 EscapeString(programPath), QLatin1String(kMimeType));
    return text.toUtf8();
}

QByteArray FileAssociation::DesktopEntry(const QString& programPath, const QByteArray& installed) {
    const QByteArray exec = "Exec=" + (ExecProgram(programPath) + QStringLiteral(" %F")).toUtf8();
    const QByteArray tryExec = "TryExec=" + EscapeString(programPath).toUtf8();
    QByteArrayList lines = installed.split('\n');
    bool inMain = false, hasExec = false, hasType = false;
    for (QByteArray& line : lines) {
        if (line.startsWith('['))
            inMain = line.trimmed() == "[Desktop Entry]";
        else if (inMain && line.startsWith("Exec="))
            line = exec, hasExec = true;
        else if (inMain && line.startsWith("TryExec="))
            line = tryExec;
        else if (inMain && line.startsWith("MimeType="))
            hasType = line.mid(9).split(';').contains(kMimeType);
    }
    // Something else stands there: the plain entry still makes the association.
    if (!hasExec || !hasType || !installed.startsWith("[Desktop Entry]"))
        return DesktopEntry(programPath);
    return lines.join('\n');
}

QString FileAssociation::InstalledEntryPath(const QString& programPath) {
    return QDir::cleanPath(QFileInfo(programPath).absolutePath() +
                           QStringLiteral("/../share/applications/") + QLatin1String(kDesktopFile));
}

QString FileAssociation::ProgramPath() {
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

QString FileAssociation::DataHome() {
    return XdgHome("XDG_DATA_HOME", ".local/share");
}

QString FileAssociation::ConfigHome() {
    return XdgHome("XDG_CONFIG_HOME", ".config");
}

bool FileAssociation::Write(const QString& programPath, const QString& dataHome,
                            const QString& configHome) {
    if (programPath.isEmpty())
        return false;
    const QString applications = dataHome + QStringLiteral("/applications");
    const QString entryPath = applications + QLatin1Char('/') + QLatin1String(kDesktopFile);
    // Installed into the data home, the installed entry is the user's own: made from itself, it
    // stays the same.
    const SafeFile::Contents installed =
        SafeFile::Read(InstalledEntryPath(programPath), kMaxInstalledEntry);
    const QByteArray content = installed.state == SafeFile::State::Regular
                                   ? DesktopEntry(programPath, installed.bytes)
                                   : DesktopEntry(programPath);
    const EntryWrite entry = WriteEntry(entryPath, content);
    // Something not ours stands where the entry goes: no association is made.
    if (entry == EntryWrite::Refused)
        return false;
    MimeAppsList mimeApps(configHome + QStringLiteral("/mimeapps.list"));
    mimeApps.SetDefault(kMimeType, kDesktopFile);
    mimeApps.AddFirst(kMimeType, kDesktopFile);
    const bool list = mimeApps.Flush();
    // The tool runs as a process of its own, only when the entry is new or changed.
    if (entry == EntryWrite::Written)
        RefreshDesktopDatabase(applications);
    return entry != EntryWrite::Failed && list;
}

void FileAssociation::Write() {
    Write(ProgramPath(), DataHome(), ConfigHome());
}
