// SPDX-License-Identifier: MIT
// The record of the copies this program made in a directory to open them, and their removal.
#pragma once

#include "platform/PrivateDirectory.h"

#include <QString>
#include <QStringList>

// Files extracted to be opened would pile up for ever. Each is noted in a record in its
// directory, RecordName(), with what it was when noted (device, inode, size, modification time)
// and which process made it (boot, process id and the process's start time). Sweep removes the
// copies still exactly as they were made; one that differs in any of these (the user saved a
// change, or replaced it) is kept and forgotten. A copy made by another instance still running
// is left to it: its viewer may be reading it.
//
// The record is one line of text a copy: maker, device, inode, size, seconds and nanoseconds of
// the modification time, and the name percent-encoded, separated by single spaces. It is read
// and replaced under an exclusive lock of the directory, and replaced whole: a synced temporary
// file, "RecordName().XXXXXX", renamed over it. A line naming anything but a plain name in the
// directory is dropped, never acted upon.
namespace OpenedCopies {
// The record's file name in the directory.
QString RecordName();
// Notes each of names (files just written in dir) as made by this process; a name noted before
// is noted anew. A name that is missing or a directory is left out.
void Add(const PrivateDirectory& dir, const QStringList& names);
// Removes from dir the noted copies that are unchanged and were made by this process or by one
// that no longer runs, then rewrites the record with what is left (removing it when nothing
// is). Temporaries of a record write that never finished are removed too.
void Sweep(const PrivateDirectory& dir);
// The names the record of dir holds now, for whoever must know what Sweep will look at.
QStringList Noted(const PrivateDirectory& dir);
} // namespace OpenedCopies
