// SPDX-License-Identifier: MIT
// Hands a file just taken out of an archive to the shell, unless it could run as a program.
#pragma once

#include <QString>
#include <QStringList>

// An archive is untrusted input: whoever made it chose its names, contents and permission bits.
// A file extracted to be opened therefore loses its execute bits, and one that is a program
// (an executable, a shared library, a script that was marked executable, a desktop entry) is
// never handed to the shell.
namespace ExtractedFileOpener {
// Takes every execute bit off file when it is a regular file (a link is not followed). Returns
// whether it carried one before.
bool ClearExecuteBits(const QString& file);
// The file's MIME types by content and by name, each with its parents.
QStringList Types(const QString& file);
// Whether file may be handed to the shell: a regular file, not a link, that is no executable,
// shared library or desktop entry, and, when wasExecutable, no script either.
bool MayOpen(const QString& file, bool wasExecutable);
// Clears file's execute bits, checks it with MayOpen and, when it passes, opens it as
// ShellOpen::Open does (xdg-open detached in workingDirectory). Returns ShellOpen's code: 32 or
// less is a failure; a refused file gives 31 without asking the shell.
int Open(const QString& file, const QString& workingDirectory);
} // namespace ExtractedFileOpener
