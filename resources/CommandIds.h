// SPDX-License-Identifier: MIT
// The command numbers that code handles by name; menus, accelerators and hints share them.
#pragma once

namespace cmd {

constexpr int HelpIndex = 2001;
constexpr int UsingHelp = 2002;
constexpr int About = 2009;

constexpr int RefreshStatus = 21000; // sent by the view after every list notification
constexpr int SortFirst = 21001;     // 21001 + column: a header click; up to SortLast
constexpr int SortLast = 21011;
constexpr int RunTask = 21015; // a progress meter posts it to itself to start its run

constexpr int SelectAll = 24011;
constexpr int InvertSelection = 24012;
constexpr int DeselectAll = 24013;
constexpr int FileDetails = 24021;
constexpr int SortMenuFirst = 24023; // the Sort by menu: Name ... Zip Index, up to SortMenuLast
constexpr int SortMenuLast = 24032;
constexpr int AddFiles = 24041;
constexpr int ExtractFiles = 24042;
constexpr int Directories = 24051;
constexpr int ZipPreferences = 24052;
constexpr int UnZipPreferences = 24053;
constexpr int SaveSettings = 24054;
constexpr int Exit = 24310;
constexpr int NewArchive = 24331;
constexpr int OpenArchive = 24332;
constexpr int Refresh = 24333;
constexpr int CloseWindow = 24339;
constexpr int Cascade = 24361;
constexpr int TileVertical = 24362;
constexpr int TileHorizontal = 24363;
constexpr int ArrangeIcons = 24364;
constexpr int CloseAll = 24365;

constexpr int StatusBar = 32040;
constexpr int ToolBar = 32041;

constexpr int AlwaysOnTop = 30000;

// The window items of the system menu.
constexpr int SysMinimize = 61472;
constexpr int SysMaximize = 61488;
constexpr int SysNextWindow = 61504;
constexpr int SysClose = 61536;
constexpr int SysRestore = 61728;

// The archive commands that open the help book or show the archive's facts.
constexpr int DeleteFiles = 24328;
constexpr int ArchiveInfo = 24044;
// Ours, beyond the design's numbers: tests every entry of the archive.
constexpr int TestArchive = 25000;

} // namespace cmd
