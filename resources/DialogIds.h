// SPDX-License-Identifier: MIT
// The dialog template and control numbers that code handles by name; the templates share them.
#pragma once

namespace dlgid {

// Buttons every dialog numbers alike.
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Help = 988;

// File Details: which optional columns an archive window shows. The check boxes, in transfer
// order (the column order Date, Original, Current, Ratio, Method, Attr., Path).
constexpr int FileDetails = 20000;
constexpr int DetailsDate = 20001;
constexpr int DetailsOriginal = 20002;
constexpr int DetailsCurrent = 20003;
constexpr int DetailsRatio = 20508;
constexpr int DetailsMethod = 20005;
constexpr int DetailsAttr = 20006;
constexpr int DetailsPath = 20502;

// The progress meter's two forms. The two-gauge form has both lines and both gauges; the
// one-gauge form has the upper line and the lower gauge. A gauge is drawn over its placeholder.
constexpr int MeterTwoGauges = 20300;
constexpr int MeterOneGauge = 20600;
constexpr int MeterUpperLine = 20501;
constexpr int MeterLowerLine = 20303;
constexpr int MeterUpperGauge = 20301;
constexpr int MeterLowerGauge = 20302;

// UnZip Options: the action radio buttons, the path edit and its "&Change >>", the password
// edit and the three check boxes. Transfer order: the radio buttons, the check boxes, the path,
// the password.
constexpr int UnZipOptions = 20250;
constexpr int UnZipExtract = 20251;
constexpr int UnZipFreshen = 20252;
constexpr int UnZipUpdate = 20253;
constexpr int UnZipPathEdit = 20254;
constexpr int UnZipChange = 20255;
constexpr int UnZipPassword = 20257;
constexpr int UnZipRestore = 20258;
constexpr int UnZipOverwrite = 20259;
constexpr int UnZipLfToCrLf = 20260;

// The About box.
constexpr int About = 22000;
constexpr int AboutVersion = 22001;
constexpr int AboutCopyright = 22002;
constexpr int AboutSpecialBuild = 22003;
constexpr int AboutFreeMemory = 22005;
constexpr int AboutFreeResources = 22006;

// Path Options: the three path edits, in transfer order, and the "Change >>" button of each.
constexpr int PathOptions = 20150;
constexpr int PathStartUp = 20151;
constexpr int PathStartUpChange = 20152;
constexpr int PathTemp = 20153;
constexpr int PathTempChange = 20154;
constexpr int PathUnZip = 20254;
constexpr int PathUnZipChange = 20156;

// The directory chooser: the directory tree, the places and their label, the path field, the
// hidden Help and Create Dir.
constexpr int PathChooser = 20400;
constexpr int ChooserTree = 1121;
constexpr int ChooserPlacesLabel = 1091;
constexpr int ChooserPlaces = 1137;
constexpr int ChooserPath = 20412;
constexpr int ChooserHelp = 1038;
constexpr int ChooserCreateDir = 1039;

// Create Directory: the label showing the directory, the name edit.
constexpr int CreateDirectory = 20010;
constexpr int CreateDirectoryPath = 20502;
constexpr int CreateDirectoryName = 101;

// Archive Information: the eight read-only fields, in transfer order.
constexpr int ArchiveInfo = 20500;
constexpr int InfoFileName = 20509;
constexpr int InfoPath = 20502;
constexpr int InfoLastChange = 20503;
constexpr int InfoSize = 20504;
constexpr int InfoContains = 20505;
constexpr int InfoCompressed = 20506;
constexpr int InfoUncompressed = 20507;
constexpr int InfoRatio = 20508;

} // namespace dlgid
