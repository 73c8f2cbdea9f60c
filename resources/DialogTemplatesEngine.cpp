// SPDX-License-Identifier: MIT
// The dialog templates of the engine front end besides the meters: UnZip Options.
#include "resources/DialogTemplates.h"

namespace {

using C = DialogControl;

constexpr unsigned kTab = dlg::WS_TABSTOP;
constexpr unsigned kBox = dlg::BS_AUTOCHECKBOX | kTab;
constexpr unsigned kRadio = dlg::BS_AUTORADIOBUTTON | kTab;

// 20250: the action, the options, the destination shown abbreviated (changed only through
// "&Change >>", so the edit is disabled) and the password with its characters hidden. The path
// edit is not upper-cased: names are case-sensitive here.
DialogTemplateData UnZipOptionsTemplate() {
    return {20250,
            QStringLiteral("UnZip Options"),
            QStringLiteral("MS Sans Serif"),
            8,
            400,
            QRect(70, 75, 258, 133),
            {
                {1, C::DefPushButton, QStringLiteral("OK"), kTab, QRect(204, 11, 50, 14), false},
                {2, C::PushButton, QStringLiteral("Cancel"), kTab, QRect(204, 29, 50, 14), false},
                {988, C::PushButton, QStringLiteral("Help"), kTab, QRect(204, 47, 50, 14), false},
                {-1, C::GroupBox, QStringLiteral("Action"), 0, QRect(4, 6, 95, 48), false},
                {20251, C::RadioButton, QStringLiteral("&Extract files"), kRadio | dlg::WS_GROUP,
                 QRect(9, 14, 53, 12), false},
                {20252, C::RadioButton, QStringLiteral("&Freshen files"), kRadio,
                 QRect(9, 26, 53, 12), false},
                {20253, C::RadioButton, QStringLiteral("&Update files"), kRadio,
                 QRect(9, 38, 53, 12), false},
                {-1, C::GroupBox, QString(), 0, QRect(4, 56, 196, 70), false},
                {-1, C::LText, QStringLiteral("UnZip Path:"), 0, QRect(9, 66, 60, 8), false},
                {20254, C::Edit, QString(), dlg::WS_DISABLED | dlg::WS_BORDER | dlg::ES_AUTOHSCROLL,
                 QRect(9, 77, 143, 12), false},
                {20255, C::PushButton, QStringLiteral("&Change >>"), kTab, QRect(158, 76, 38, 14),
                 false},
                {-1, C::LText, QStringLiteral("&Password:"), 0, QRect(9, 95, 60, 10), false},
                {20257, C::Edit, QString(),
                 dlg::ES_PASSWORD | dlg::WS_BORDER | dlg::ES_AUTOHSCROLL | kTab,
                 QRect(9, 107, 74, 12), false},
                {-1, C::GroupBox, QString(), 0, QRect(103, 6, 97, 48), false},
                {20258, C::CheckBox, QStringLiteral("&Restore directories"), kBox,
                 QRect(109, 13, 85, 12), false},
                {20259, C::CheckBox, QStringLiteral("&Overwrite existing files"), kBox,
                 QRect(109, 25, 85, 12), false},
                {20260, C::CheckBox, QStringLiteral("&Translate LF to CRLF"), kBox,
                 QRect(109, 37, 85, 12), false},
            }};
}

} // namespace

const std::vector<DialogTemplateData>& EngineDialogTemplates() {
    static const std::vector<DialogTemplateData> table = {UnZipOptionsTemplate()};
    return table;
}
