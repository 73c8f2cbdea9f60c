// SPDX-License-Identifier: MIT
// The dialog templates of the main frame and its dialogs.
#include "resources/DialogTemplates.h"

namespace {

DialogTemplateData AboutTemplate() {
    using C = DialogControl;
    return {22000,
            QStringLiteral("About Quillbox Lite"),
            QStringLiteral("MS Sans Serif"),
            8,
            400,
            QRect(0, 0, 207, 64),
            {
                {-1, C::Icon, QStringLiteral("1001"), 0, QRect(2, 2, 18, 20), false},
                {-1, C::LText, QStringLiteral("Quillbox Lite"), dlg::SS_NOPREFIX,
                 QRect(24, 3, 135, 8), false},
                {22001, C::LText, QStringLiteral("Version"), dlg::SS_NOPREFIX,
                 QRect(24, 13, 120, 8), false},
                // The copyright line runs on under the OK button: in our font the line needs
                // more than the 120 units its neighbours have, and a one-line label that wraps
                // loses its last word.
                {22002, C::LText, QString(), dlg::SS_NOPREFIX, QRect(24, 23, 180, 8), false},
                // The black frame drawn as a line across the box.
                {-1, C::Static, QString(), dlg::SS_BLACKFRAME, QRect(0, 36, 207, 1), false},
                {22005, C::LText, QStringLiteral("Free Memory:"), dlg::SS_NOPREFIX,
                 QRect(24, 40, 120, 8), false},
                {22006, C::LText, QStringLiteral("Free Resources:"), dlg::SS_NOPREFIX,
                 QRect(24, 51, 120, 8), false},
                {22003, C::RText, QString(), dlg::SS_NOPREFIX, QRect(150, 40, 45, 8), false},
                {1, C::DefPushButton, QStringLiteral("OK"), dlg::WS_TABSTOP, QRect(164, 4, 40, 14),
                 false},
            }};
}

} // namespace

const std::vector<DialogTemplateData>& ShellDialogTemplates() {
    static const std::vector<DialogTemplateData> table = {AboutTemplate()};
    return table;
}
