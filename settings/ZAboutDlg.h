// SPDX-License-Identifier: MIT
// The About box: product name, version, copyright, free memory and free resources.
#pragma once

#include "platform/TemplateDialog.h"

class QLabel;

// Built on template dlgid::About. While it exists, the frame and the MDI client accept no
// dropped files. The figures are read once, when the box is set up (its TransferIn: the box has
// no buffer, its data are the version block and the system's memory).
class ZAboutDlg : public TemplateDialog {
    Q_OBJECT

public:
    explicit ZAboutDlg(QWidget* parent);

    // The label of control id (dlgid::AboutVersion .. dlgid::AboutFreeResources), or null.
    QLabel* Static(int id) const;

protected:
    void TransferIn() override;
};
