// SPDX-License-Identifier: MIT
// The dialog templates of the archive windows and their dialogs.
#include "resources/DialogTemplates.h"

namespace {

constexpr unsigned kCheck = dlg::BS_AUTOCHECKBOX | dlg::WS_TABSTOP;

// 20000: which optional columns an archive window shows.
DialogTemplateData FileDetailsTemplate() {
    using C = DialogControl;
    return {20000,
            "File Details",
            "MS Sans Serif",
            8,
            400,
            QRect(0, 0, 145, 108),
            {
                {-1, C::GroupBox, "Details", 0, QRect(5, 5, 78, 98), false},
                {20001, C::CheckBox, "&Date/Time", kCheck, QRect(10, 14, 68, 12), false},
                {20002, C::CheckBox, "&Original Size", kCheck, QRect(10, 26, 68, 12), false},
                {20003, C::CheckBox, "&Compressed Size", kCheck, QRect(10, 38, 68, 12), false},
                {20508, C::CheckBox, "&Ratio", kCheck, QRect(10, 50, 68, 12), false},
                {20005, C::CheckBox, "&Method", kCheck, QRect(10, 62, 68, 12), false},
                {20006, C::CheckBox, "&Attributes", kCheck, QRect(10, 74, 68, 12), false},
                {20502, C::CheckBox, "&Path", kCheck, QRect(10, 86, 68, 12), false},
                {1, C::DefPushButton, "OK", dlg::WS_TABSTOP, QRect(89, 10, 50, 14), false},
                {2, C::PushButton, "Cancel", dlg::WS_TABSTOP, QRect(89, 28, 50, 14), false},
                {988, C::PushButton, "Help", dlg::WS_TABSTOP, QRect(89, 46, 50, 14), false},
            }};
}

// 20500: the archive's file facts and totals, eight read-only rows.
DialogTemplateData ArchiveInfoTemplate() {
    using C = DialogControl;
    constexpr unsigned kField =
        dlg::ES_READONLY | dlg::WS_DISABLED | dlg::WS_BORDER | dlg::ES_AUTOHSCROLL;
    const std::vector<std::pair<int, QString>> rows{
        {20509, "File Name:"},          {20502, "Path:"},
        {20503, "Last Change:"},        {20504, "Size:"},
        {20505, "Contains:"},           {20506, "Total Compressed:"},
        {20507, "Total UnCompressed:"}, {20508, "Ratio:"}};
    DialogTemplateData t{
        20500, "Archive Information", "MS Sans Serif", 8, 400, QRect(0, 0, 248, 113), {}};
    int y = 5;
    for (const auto& [id, label] : rows) {
        t.controls.push_back({-1, C::LText, label, 0, QRect(5, y, 72, 10), false});
        t.controls.push_back({id, C::Edit, QString(), kField, QRect(80, y, 105, 12), false});
        y += 13;
    }
    t.controls.push_back(
        {1, C::DefPushButton, "OK", dlg::WS_TABSTOP, QRect(193, 10, 50, 14), false});
    t.controls.push_back(
        {988, C::PushButton, "Help", dlg::WS_TABSTOP, QRect(193, 29, 50, 14), false});
    return t;
}

} // namespace

const std::vector<DialogTemplateData>& ViewDialogTemplates() {
    static const std::vector<DialogTemplateData> table{FileDetailsTemplate(),
                                                       ArchiveInfoTemplate()};
    return table;
}
