// SPDX-License-Identifier: MIT
// The shell's unnumbered texts.
#include "resources/ShellTexts.h"

#include <iterator>

QString ShellTexts::SiblingRunning() {
    return QStringLiteral("Close Crateworks before\nrunning Quillbox Lite");
}
QString ShellTexts::InstanceNameHeld() {
    return QStringLiteral("Quillbox Lite: another process holds the instance name; this one runs "
                          "on, but later starts will not find it.");
}
QString ShellTexts::NewTitle() {
    return QStringLiteral("New");
}
QString ShellTexts::OpenTitle() {
    return QStringLiteral("Open");
}
QString ShellTexts::HelpNotFound() {
    return QStringLiteral("Cannot find the help file %1.");
}
QString ShellTexts::HelpTitle() {
    return QStringLiteral("Quillbox Lite Help");
}

QString ShellTexts::DesktopEntryName() {
    return QStringLiteral("Quillbox Lite");
}

QString ShellTexts::ReadingCaption() {
    return QStringLiteral("Reading");
}
QString ShellTexts::UnZipStatusCaption() {
    return QStringLiteral("UnZip Status");
}
const char* ShellTexts::ItemOfFormat() {
    return "Item %d of %d";
}
QString ShellTexts::UnknownError() {
    return QStringLiteral("Unknown Error");
}
QString ShellTexts::InsertDiskCaption() {
    return QStringLiteral("Insert Disk");
}
QString ShellTexts::PasswordCaption() {
    return QStringLiteral("Password");
}
QString ShellTexts::TempPathNotPrivateFormat() {
    return QStringLiteral("The Temp Path %1 is not a directory of yours that only you can "
                          "change, so files are not opened from it.\n\n"
                          "They are opened from %2 instead.");
}
QString ShellTexts::NoPrivateTempPathFormat() {
    return QStringLiteral("Files cannot be opened: %1 is not a directory of yours that only you "
                          "can change.");
}
QString ShellTexts::ErrorCaption() {
    return QStringLiteral("Error");
}
QString ShellTexts::WarningCaption() {
    return QStringLiteral("Warning");
}
QString ShellTexts::FirstDisk() {
    return QStringLiteral("the first disk");
}
QString ShellTexts::LastDisk() {
    return QStringLiteral("the last disk");
}
const char* ShellTexts::DiskNumberFormat() {
    return "disk #%d";
}

QString ShellTexts::ColumnCaption(int column) {
    static const char* const captions[] = {"Index", "File Name", "Date",  "Original", "Current",
                                           "Ratio", "Method",    "Attr.", "Path"};
    if (column < 1 || column > int(std::size(captions)))
        return QString();
    return QString::fromLatin1(captions[column - 1]);
}
QString ShellTexts::MethodName(int method) {
    static const char* const names[] = {"Stored",   "Shrunk",   "Reduced1",  "Reduced2",
                                        "Reduced3", "Reduced4", "Imploded",  "Tokenized",
                                        "Deflated", "Unknown",  "Deflate64", "BZip2",
                                        "LZMA",     "XZ",       "Zstandard", "PPMd"};
    constexpr int unknown = 9;
    return QString::fromLatin1(
        names[method >= 0 && method < int(std::size(names)) ? method : unknown]);
}
QString ShellTexts::SortingText() {
    return QStringLiteral("Sorting...");
}
QString ShellTexts::SelectedBytesFormat() {
    return QStringLiteral("Selected %-1.ld file(s) (%-1.ld bytes)");
}
QString ShellTexts::SelectedKFormat() {
    return QStringLiteral("Selected %-1.ld file(s) (%-1.ld K)");
}
QString ShellTexts::TotalBytesFormat() {
    return QStringLiteral("Total %-1.ld file(s) (%-1.ld bytes)");
}
QString ShellTexts::TotalKFormat() {
    return QStringLiteral("Total %-1.ld file(s) (%-1.ld K)");
}
QString ShellTexts::InfoFilesFormat() {
    return QStringLiteral("%-1.ld file(s)");
}
QString ShellTexts::InfoFileBytesFormat() {
    return QStringLiteral("%ld bytes");
}
QString ShellTexts::InfoFileKFormat() {
    return QStringLiteral("%ld K");
}
QString ShellTexts::InfoTotalBytesFormat() {
    return QStringLiteral("%-1.ld bytes");
}
QString ShellTexts::InfoTotalKFormat() {
    return QStringLiteral("%-1.ld K");
}

QString ShellTexts::StartUpPathCaption() {
    return QStringLiteral("StartUp Path");
}
QString ShellTexts::TempPathCaption() {
    return QStringLiteral("Temp Path");
}
QString ShellTexts::UnZipPathCaption() {
    return QStringLiteral("UnZip Path");
}
QString ShellTexts::CreateDirectoryError() {
    return QStringLiteral("Error Creating Directory");
}

QString ShellTexts::ArchiveNotFoundFormat() {
    return QStringLiteral("%1 not found\nCheck that the archive has not been moved, renamed or "
                          "deleted");
}
QString ShellTexts::NotHandedOverFormat() {
    return QStringLiteral("The window the files were dropped on did not take them.\n\n"
                          "The extracted files are in %1");
}

QString ShellTexts::SortedHeaderState() {
    return QStringLiteral("sorted ascending");
}

QString ShellTexts::SortedByFormat() {
    return QStringLiteral("Sorted by %1");
}

QString ShellTexts::SelectedGadgetName() {
    return QStringLiteral("Selected entries");
}

QString ShellTexts::TotalGadgetName() {
    return QStringLiteral("Archive totals");
}

QString ShellTexts::HintGadgetName() {
    return QStringLiteral("Hint");
}
