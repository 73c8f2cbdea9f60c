// SPDX-License-Identifier: MIT
// Makes this program the user's handler of ZIP archives in the desktop's application database.
#pragma once

#include <QByteArray>
#include <QString>

// The association is a desktop entry "quillbox-lite.desktop" in the user's applications
// directory and the default for application/zip in the user's mimeapps.list. It is written
// unconditionally: another program's default for the type is taken back, and the program goes
// first among the type's added associations, the user's others staying after it. Every other
// line of mimeapps.list is kept (see MimeAppsList). The entry is written only over a regular file
// or a link (which is replaced, never written through); anything else in its place is left
// alone and no association is made. Nothing is reported; a failure leaves the files as they were.
class FileAssociation {
public:
    // Writes the association for the running program into $XDG_DATA_HOME and $XDG_CONFIG_HOME
    // (defaults ~/.local/share and ~/.config), then, when the entry was new or changed, starts
    // update-desktop-database on the applications directory where it is installed, without
    // waiting for it.
    static void Write();

    // The same for a given program and directories; true when both files hold the association
    // (the desktop database may still be being refreshed).
    // When the program has an installed entry beside it, the user's entry is made from that.
    static bool Write(const QString& programPath, const QString& dataHome,
                      const QString& configHome);

    // The desktop entry for programPath.
    static QByteArray DesktopEntry(const QString& programPath);
    // The desktop entry for a program run from an installed tree whose own entry is installed:
    // the installed entry with its Exec and TryExec keys naming programPath, so that the user's
    // entry, which hides the installed one, keeps its icon, categories and texts. The plain
    // entry above when installed is not a usable entry (no main group, no Exec key, or no ZIP
    // type).
    static QByteArray DesktopEntry(const QString& programPath, const QByteArray& installed);
    // The installed desktop entry beside programPath: share/applications of the directory above
    // the program's own.
    static QString InstalledEntryPath(const QString& programPath);
    // programPath as the program of an Exec key: quoted, with the escapes the format requires.
    static QString ExecProgram(const QString& programPath);

    // The path of the running executable.
    static QString ProgramPath();
    static QString DataHome();
    static QString ConfigHome();
};
