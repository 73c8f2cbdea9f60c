// SPDX-License-Identifier: MIT
// The dialog templates of the settings dialogs: Path Options, the directory chooser, Create
// Directory.
#include "resources/DialogTemplates.h"

namespace {

using C = DialogControl;

const QString kFont = QStringLiteral("MS Sans Serif");
constexpr unsigned kButton = dlg::WS_TABSTOP;
// The path fields only show a path; they are changed through "Change >>".
constexpr unsigned kPathField =
    dlg::ES_READONLY | dlg::WS_DISABLED | dlg::WS_BORDER | dlg::ES_AUTOHSCROLL;

// 20150: the three working directories, each with its "Change >>" button.
DialogTemplateData PathOptionsTemplate() {
    return {
        20150,
        QStringLiteral("Path Options"),
        kFont,
        8,
        400,
        QRect(0, 0, 254, 111),
        {
            {-1, C::GroupBox, QStringLiteral("Start Up"), 0, QRect(5, 5, 185, 30), false},
            {20151, C::Edit, QString(), kPathField, QRect(9, 16, 120, 12), false},
            {20152, C::PushButton, QStringLiteral("Change >>"), kButton, QRect(135, 15, 50, 14),
             false},
            {-1, C::GroupBox, QStringLiteral("Temporary"), 0, QRect(5, 40, 185, 30), false},
            {20153, C::Edit, QString(), kPathField, QRect(9, 51, 120, 12), false},
            {20154, C::PushButton, QStringLiteral("Change >>"), kButton, QRect(135, 50, 50, 14),
             false},
            {-1, C::GroupBox, QStringLiteral("UnZip"), 0, QRect(4, 76, 185, 30), false},
            {20254, C::Edit, QString(), kPathField, QRect(8, 87, 120, 12), false},
            {20156, C::PushButton, QStringLiteral("Change >>"), kButton, QRect(134, 86, 50, 14),
             false},
            {1, C::DefPushButton, QStringLiteral("OK"), kButton, QRect(198, 10, 50, 14), false},
            {2, C::PushButton, QStringLiteral("Cancel"), kButton, QRect(198, 28, 50, 14), false},
            {988, C::PushButton, QStringLiteral("Help"), kButton, QRect(198, 46, 50, 14), false},
        }};
}

// 20400: the directory chooser. Its caption is the caller's. The list 1121 marks where the
// directory tree goes; the combo box's height includes its drop-down list. Help is never shown.
DialogTemplateData PathChooserTemplate() {
    return {
        20400,
        QString(),
        kFont,
        8,
        400,
        QRect(0, 0, 169, 151),
        {
            {-1, C::LText, QStringLiteral("Path:"), 0, QRect(6, 9, 20, 8), false},
            {20412, C::Edit, QString(),
             dlg::WS_DISABLED | dlg::WS_BORDER | dlg::ES_AUTOHSCROLL | dlg::ES_READONLY,
             QRect(27, 7, 136, 12), false},
            {-1, C::LText, QStringLiteral("&Directories:"), 0, QRect(6, 27, 92, 9), false},
            {1121, C::ListBox, QString(), dlg::WS_VSCROLL | dlg::WS_BORDER | kButton,
             QRect(6, 37, 92, 79), false},
            {1091, C::LText, QStringLiteral("Dri&ves:"), 0, QRect(7, 123, 92, 9), false},
            {1137, C::ComboBox, QString(), dlg::CBS_DROPDOWNLIST | dlg::WS_VSCROLL | kButton,
             QRect(7, 133, 92, 58), false},
            {1, C::DefPushButton, QStringLiteral("OK"), kButton, QRect(109, 36, 50, 14), false},
            {2, C::PushButton, QStringLiteral("Cancel"), kButton, QRect(109, 54, 50, 14), false},
            {1038, C::PushButton, QStringLiteral("&Help"), kButton, QRect(109, 73, 50, 14), true},
            {1039, C::PushButton, QStringLiteral("Create Dir."), kButton, QRect(109, 92, 50, 14),
             false},
        }};
}

// 20010: Create Directory. The path label shows a path, so '&' in it is no mnemonic.
DialogTemplateData CreateDirectoryTemplate() {
    return {
        20010,
        QStringLiteral("Create Directory"),
        kFont,
        8,
        400,
        QRect(0, 0, 173, 45),
        {
            {-1, C::LText, QStringLiteral("Path:"), 0, QRect(6, 9, 22, 8), false},
            {20502, C::LText, QString(), dlg::SS_NOPREFIX, QRect(30, 9, 92, 9), false},
            {-1, C::LText, QStringLiteral("Name:"), 0, QRect(6, 25, 22, 8), false},
            {101, C::Edit, QString(), dlg::WS_BORDER | dlg::ES_AUTOHSCROLL | kButton,
             QRect(30, 24, 92, 11), false},
            {1, C::DefPushButton, QStringLiteral("OK"), kButton, QRect(128, 7, 39, 13), false},
            {2, C::PushButton, QStringLiteral("Cancel"), kButton, QRect(128, 24, 39, 13), false},
        }};
}

} // namespace

const std::vector<DialogTemplateData>& SettingsDialogTemplates() {
    static const std::vector<DialogTemplateData> table = {
        PathOptionsTemplate(), PathChooserTemplate(), CreateDirectoryTemplate()};
    return table;
}
