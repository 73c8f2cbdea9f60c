// SPDX-License-Identifier: MIT
// The File Details dialog: which of the seven optional columns an archive window shows.
#pragma once

#include "platform/TemplateDialog.h"
#include "resources/DialogIds.h"

#include <array>
#include <cstdint>

// Flags for the columns Date, Original, Current, Ratio, Method, Attr. and Path, in that order:
// 1 shown, 0 hidden. The archive window's own ColumnFlags are the transfer buffer.
using ColumnFlagArray = std::array<int16_t, 7>;

// Built on template dlgid::FileDetails. The check boxes are set from the buffer at construction;
// OK writes 1 or 0 back for each and ends with IDOK (1); Cancel leaves the buffer alone and ends
// with IDCANCEL (2); Help opens the help book's index. While the dialog exists the frame and its
// MDI client accept no dropped files.
class ZFileDetailsDlg : public TemplateDialog {
    Q_OBJECT

public:
    // The check box numbers, in transfer order.
    static constexpr std::array<int, 7> CheckBoxIds = {
        dlgid::DetailsDate,   dlgid::DetailsOriginal, dlgid::DetailsCurrent, dlgid::DetailsRatio,
        dlgid::DetailsMethod, dlgid::DetailsAttr,     dlgid::DetailsPath};

    ZFileDetailsDlg(QWidget* parent, ColumnFlagArray& buffer);

protected:
    void TransferIn() override;
    void TransferOut() override;

private:
    ColumnFlagArray& buffer_;
};
