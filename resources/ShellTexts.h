// SPDX-License-Identifier: MIT
// The program's texts that have no number in the string table.
#pragma once

#include <QString>

// Looked up by name, each written once here; numbered texts live in the string table.
namespace ShellTexts {
// The sibling program is running.
QString SiblingRunning();
// Standard error's one line when the instance name is held by a process that is not ours.
QString InstanceNameHeld();
// Titles of the open-file dialog for New and Open.
QString NewTitle();
QString OpenTitle();
// The help stand-in: a book that cannot be found (%1 is the help file's name), its window title.
QString HelpNotFound();
QString HelpTitle();
// The program's name in the desktop's menus (the desktop entry's Name).
QString DesktopEntryName();

// The listing reader's caption.
QString ReadingCaption();
// The extraction run's caption, and its lower line (the item's number, then how many).
QString UnZipStatusCaption();
const char* ItemOfFormat();
// The caption of the question for an encrypted entry's password when it is opened.
QString PasswordCaption();
// Opening an entry: the Temp Path (%1) is passed over for the private default (%2), or not even
// the private default (%1) will do.
QString TempPathNotPrivateFormat();
QString NoPrivateTempPathFormat();
// The meter's message boxes: the text of an unlisted engine code, the captions, and the disk
// names of the first "Insert Disk" kind ("disk #%d" takes the disk number).
QString UnknownError();
QString InsertDiskCaption();
QString ErrorCaption();
QString WarningCaption();
QString FirstDisk();
QString LastDisk();
const char* DiskNumberFormat();

// The list's column captions, columns 1 to 9; empty outside.
QString ColumnCaption(int column);
// The method names: 0 to 8 those of the ZIP numbers, 9 "Unknown" (also for any number outside
// 0 to 15), then 10 "Deflate64", 11 "BZip2", 12 "LZMA", 13 "XZ", 14 "Zstandard", 15 "PPMd".
QString MethodName(int method);
// Shown in the selection gadget while a re-sort runs.
QString SortingText();
// The status texts: the file count, then the size in bytes or in K.
QString SelectedBytesFormat();
QString SelectedKFormat();
QString TotalBytesFormat();
QString TotalKFormat();
// Archive Information: the archive file is missing from its folder (%1 is the archive), to be
// retried or given up.
QString ArchiveNotFoundFormat();
// Archive Information: the file count, the archive's size and the two totals, in bytes or in K.
QString InfoFilesFormat();
QString InfoFileBytesFormat();
QString InfoFileKFormat();
QString InfoTotalBytesFormat();
QString InfoTotalKFormat();

// The directory chooser's captions for the three working directories.
QString StartUpPathCaption();
QString TempPathCaption();
QString UnZipPathCaption();
// Create Directory could not make the directory, whatever the reason.
QString CreateDirectoryError();
// Entries dragged out to another program's window that did not take them: %1 is the folder they
// were extracted to.
QString NotHandedOverFormat();

// What a screen reader is told: the state of the header the list is sorted by, the list's
// description (%1 is that header's caption), and which status bar gadget is which.
QString SortedHeaderState();
QString SortedByFormat();
QString SelectedGadgetName();
QString TotalGadgetName();
QString HintGadgetName();
} // namespace ShellTexts
