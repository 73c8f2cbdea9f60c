// SPDX-License-Identifier: MIT
// The Path Options dialog: full paths kept beside their abbreviations, changed by the chooser.
#include "settings/ZDirOptionsDlg.h"

#include "resources/ShellTexts.h"
#include "resources/StringTable.h"
#include "settings/AbbreviatePath.h"
#include "settings/ChoosePath.h"
#include "settings/ZINISettings.h"

#include <QLineEdit>

namespace {

constexpr int kPathWidth = 30;

QString CaptionOf(std::size_t field) {
    switch (field) {
    case 0:
        return ShellTexts::StartUpPathCaption();
    case 1:
        return ShellTexts::TempPathCaption();
    default:
        return ShellTexts::UnZipPathCaption();
    }
}

} // namespace

ZDirOptionsDlg::ZDirOptionsDlg(QWidget* parent, DirOptionsBuffer& buffer)
    : TemplateDialog(parent, dlgid::PathOptions, Drops::OffWhileExists, StringTable::Text(10075)),
      buffer_(buffer) {
    setObjectName(QStringLiteral("ZDirOptionsDlg"));
    SetupWindow();
}

int ZDirOptionsDlg::EditDirectories(QWidget* parent, DirectorySettings& settings) {
    DirOptionsBuffer buffer{settings.StartUpPath, settings.TempPath, settings.UnZipPath};
    ZDirOptionsDlg dlg(parent, buffer);
    const int result = dlg.exec();
    if (result == dlgid::Ok) {
        settings.StartUpPath = buffer[0];
        settings.TempPath = buffer[1];
        settings.UnZipPath = buffer[2];
    }
    return result;
}

void ZDirOptionsDlg::Command(int id) {
    for (std::size_t field = 0; field < ChangeIds.size(); ++field) {
        if (id == ChangeIds[field]) {
            Change(field);
            return;
        }
    }
    TemplateDialog::Command(id);
}

void ZDirOptionsDlg::TransferIn() {
    full_ = buffer_;
    for (std::size_t field = 0; field < full_.size(); ++field)
        Show(field);
}

void ZDirOptionsDlg::TransferOut() {
    buffer_ = full_;
}

void ZDirOptionsDlg::Change(std::size_t field) {
    QString chosen;
    if (ChoosePath(this, full_[field], &chosen, CaptionOf(field)) != dlgid::Ok)
        return;
    full_[field] = chosen;
    Show(field);
}

void ZDirOptionsDlg::Show(std::size_t field) {
    if (auto* edit = Control<QLineEdit>(EditIds[field]))
        edit->setText(AbbreviatePath(full_[field], kPathWidth));
}
