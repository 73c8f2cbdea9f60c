// SPDX-License-Identifier: MIT
// The UnZip Options dialog: transfer, the full path beside its abbreviation, the round trip.
#include "engine/ZUnZipOptionsDlg.h"

#include "platform/CharacterLimit.h"
#include "resources/ShellTexts.h"
#include "resources/StringTable.h"
#include "settings/AbbreviatePath.h"
#include "settings/ChoosePath.h"
#include "settings/ZINISettings.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace {

// The record's boxes in the order of ZUnZipOptionsDlg::BoxIds.
std::array<uint16_t*, 6> Boxes(UNZIPOPTIONSSTRUCT& o) {
    return {&o.ExtractBox, &o.FreshenBox,   &o.UpdateBox,
            &o.RestoreBox, &o.OverwriteBox, &o.LfToCrLfBox};
}

} // namespace

ZUnZipOptionsDlg::ZUnZipOptionsDlg(QWidget* parent, UNZIPOPTIONSSTRUCT& options)
    : TemplateDialog(parent, dlgid::UnZipOptions, Drops::OffWhileExists, StringTable::Text(10075)),
      options_(options) {
    setObjectName(QStringLiteral("ZUnZipOptionsDlg"));
    if (auto* password = Control<QLineEdit>(dlgid::UnZipPassword))
        password->setValidator(new CharacterLimit(kPasswordLength, password));
    SetupWindow();
}

ZUnZipOptionsDlg::~ZUnZipOptionsDlg() {
    ClearPassword();
}

UNZIPOPTIONSSTRUCT ZUnZipOptionsDlg::FromSettings(const UnZipSettings& unzip,
                                                  const DirectorySettings& directories) {
    UNZIPOPTIONSSTRUCT o;
    if (unzip.Action == 2)
        o.FreshenBox = 1;
    else if (unzip.Action == 3)
        o.UpdateBox = 1;
    else
        o.ExtractBox = 1;
    o.RestoreBox = uint16_t(unzip.Restore);
    o.OverwriteBox = uint16_t(unzip.Overwrite);
    o.LfToCrLfBox = uint16_t(unzip.LFtoCRLF);
    o.PathText = directories.UnZipPath;
    return o;
}

void ZUnZipOptionsDlg::StoreSettings(const UNZIPOPTIONSSTRUCT& options, UnZipSettings& unzip,
                                     DirectorySettings& directories) {
    unzip.Restore = options.RestoreBox;
    unzip.Overwrite = options.OverwriteBox;
    unzip.LFtoCRLF = options.LfToCrLfBox;
    directories.UnZipPath = options.PathText;
    if (options.ExtractBox)
        unzip.Action = 1;
    else if (options.FreshenBox)
        unzip.Action = 2;
    else if (options.UpdateBox)
        unzip.Action = 3;
}

int ZUnZipOptionsDlg::EditOptions(QWidget* parent, UnZipSettings& unzip,
                                  DirectorySettings& directories, UNZIPOPTIONSSTRUCT& options) {
    options = FromSettings(unzip, directories);
    int result = 0;
    {
        ZUnZipOptionsDlg dlg(parent, options);
        result = dlg.exec();
    }
    if (result == dlgid::Ok)
        StoreSettings(options, unzip, directories);
    return result;
}

void ZUnZipOptionsDlg::Command(int id) {
    if (id == dlgid::UnZipChange) {
        Change();
        return;
    }
    TemplateDialog::Command(id);
}

void ZUnZipOptionsDlg::done(int result) {
    // The typed password must not outlive the dialog's answer in the widget; OK has already
    // copied it into the record.
    ClearPassword();
    TemplateDialog::done(result);
}

void ZUnZipOptionsDlg::TransferIn() {
    std::array<uint16_t*, 6> boxes = Boxes(options_);
    for (std::size_t i = 0; i < BoxIds.size(); ++i) {
        if (auto* box = Control<QAbstractButton>(BoxIds[i]))
            box->setChecked(*boxes[i] != 0);
    }
    full_ = options_.PathText;
    ShowPath();
    if (auto* password = Control<QLineEdit>(dlgid::UnZipPassword))
        password->setText(QString::fromUtf8(options_.PasswordText));
}

void ZUnZipOptionsDlg::TransferOut() {
    std::array<uint16_t*, 6> boxes = Boxes(options_);
    for (std::size_t i = 0; i < BoxIds.size(); ++i) {
        auto* box = Control<QAbstractButton>(BoxIds[i]);
        *boxes[i] = box && box->isChecked() ? 1 : 0;
    }
    options_.PathText = full_;
    auto* password = Control<QLineEdit>(dlgid::UnZipPassword);
    options_.SetPassword(password ? password->text() : QString());
}

void ZUnZipOptionsDlg::Change() {
    QString chosen;
    if (ChoosePath(this, full_, &chosen, ShellTexts::UnZipPathCaption()) != dlgid::Ok)
        return;
    full_ = chosen;
    ShowPath();
}

void ZUnZipOptionsDlg::ShowPath() {
    if (auto* edit = Control<QLineEdit>(dlgid::UnZipPathEdit))
        edit->setText(AbbreviatePath(full_, kPathWidth));
}

void ZUnZipOptionsDlg::ClearPassword() {
    // setText drops the edit's undo history too, which holds the typed characters.
    if (auto* password = Control<QLineEdit>(dlgid::UnZipPassword))
        password->setText(QString());
}
