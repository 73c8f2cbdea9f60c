// SPDX-License-Identifier: MIT
// The File Details dialog on its template: the seven check boxes and the column flags.
#include "view/ZFileDetailsDlg.h"

#include "resources/StringTable.h"

#include <QCheckBox>

ZFileDetailsDlg::ZFileDetailsDlg(QWidget* parent, ColumnFlagArray& buffer)
    : TemplateDialog(parent, dlgid::FileDetails, Drops::OffWhileExists, StringTable::Text(10075)),
      buffer_(buffer) {
    SetupWindow();
}

void ZFileDetailsDlg::TransferIn() {
    for (std::size_t i = 0; i < CheckBoxIds.size(); ++i) {
        if (auto* box = Control<QCheckBox>(CheckBoxIds[i]))
            box->setChecked(buffer_[i] != 0);
    }
}

void ZFileDetailsDlg::TransferOut() {
    for (std::size_t i = 0; i < CheckBoxIds.size(); ++i) {
        if (auto* box = Control<QCheckBox>(CheckBoxIds[i]))
            buffer_[i] = box->isChecked() ? 1 : 0;
    }
}
