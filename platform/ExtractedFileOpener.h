// SPDX-License-Identifier: MIT
// Hands a file just taken out of an archive to the shell, unless it could run as a program.
#pragma once

#include "platform/PrivateDirectory.h"

#include <QByteArray>
#include <QString>

// An archive is untrusted input: whoever made it chose its names, contents and permission bits.
// A file extracted to be opened therefore loses its execute bits, and one that is a program
// (an executable, a shared library, a script that was marked executable, a desktop entry) is
// never handed to the shell.
//
// The file is a name in a PrivateDirectory and is reached through the directory's descriptor,
// links never followed: what is checked is the file the shell is given, since nobody else can
// change a name there.
namespace ExtractedFileOpener {
// Takes every execute bit off name in dir when it is a regular file (a link is not followed).
// Returns whether it carried one before.
bool ClearExecuteBits(const PrivateDirectory& dir, const QString& name);
// Whether a regular file called name, beginning with head, may be handed to the shell: no
// executable, shared library or desktop entry by its contents or by any type its name gives,
// and, when wasExecutable, no script either.
bool MayOpen(const QString& name, const QByteArray& head, bool wasExecutable);
// Clears the execute bits of name in dir, checks it with MayOpen and, when it passes and its
// path still leads to it, opens it as ShellOpen::Open does (xdg-open detached, given
// dir.FilePath(name), in dir.Path()). Returns ShellOpen's code: 32 or less is a failure; a
// refused file (also a link, or anything but a regular file) gives 31 without asking the shell.
int Open(const PrivateDirectory& dir, const QString& name);
} // namespace ExtractedFileOpener
