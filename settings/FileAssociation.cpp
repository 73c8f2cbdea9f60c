// SPDX-License-Identifier: MIT
// Writing the desktop entry and the mimeapps.list default for ZIP archives.
#include "settings/FileAssociation.h"

#include "platform/ProfileFile.h"
#include "resources/ShellTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const char kDesktopFile[] = "quillbox-lite.desktop";
const char kMimeType[] = "application/zip";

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

// Writes content as the whole file unless it already holds it; changed tells which.
bool WriteWhole(const QString& fileName, const QByteArray& content, bool& changed) {
    changed = false;
    QFile current(fileName);
    if (current.open(QIODevice::ReadOnly) && current.size() == content.size() &&
        current.readAll() == content)
        return true;
    changed = true;
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    return file.commit();
}

void RefreshDesktopDatabase(const QString& applications) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (tool.isEmpty())
        return;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(tool, {applications});
    if (process.waitForStarted(5000) && !process.waitForFinished(10000))
        process.kill();
    process.waitForFinished(1000);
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
                       "Exec=%2 %f\n"
                       "TryExec=%3\n"
                       "MimeType=%4;\n"
                       "StartupNotify=true\n")
            .arg(EscapeString(ShellTexts::DesktopEntryName()), ExecProgram(programPath),
                 EscapeString(programPath), QLatin1String(kMimeType));
    return text.toUtf8();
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
    bool changed = false;
    const bool entry = WriteWhole(applications + QLatin1Char('/') + QLatin1String(kDesktopFile),
                                  DesktopEntry(programPath), changed);
    ProfileFile mimeApps(configHome + QStringLiteral("/mimeapps.list"));
    const QString handler = QLatin1String(kDesktopFile) + QLatin1Char(';');
    mimeApps.WriteString(QStringLiteral("Default Applications"), QLatin1String(kMimeType), handler);
    mimeApps.WriteString(QStringLiteral("Added Associations"), QLatin1String(kMimeType), handler);
    const bool list = mimeApps.Flush();
    // The tool runs as a process of its own: only when the entry is new or changed, so that an
    // ordinary start does not wait for it.
    if (entry && changed)
        RefreshDesktopDatabase(applications);
    return entry && list;
}

void FileAssociation::Write() {
    Write(ProgramPath(), DataHome(), ConfigHome());
}
