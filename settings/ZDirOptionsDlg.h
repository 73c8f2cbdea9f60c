// SPDX-License-Identifier: MIT
// The Path Options dialog: the three working directories, each changed through the chooser.
#pragma once

#include "platform/TemplateDialog.h"
#include "resources/DialogIds.h"

#include <QString>
#include <array>

struct DirectorySettings;

// The transfer record: the start-up, temporary and unzip directories, in that order.
using DirOptionsBuffer = std::array<QString, 3>;

// Built on template dlgid::PathOptions. The three disabled read-only edits show the buffer's
// paths abbreviated to 30 characters while the dialog keeps the full ones beside them; each
// "Change >>" runs ChoosePath from its full path (captions "StartUp Path", "Temp Path",
// "UnZip Path") and on OK there takes the chosen directory. OK writes the three full paths into
// the buffer and ends with IDOK (1); Cancel writes nothing and ends with IDCANCEL (2); Help opens
// the help book's index. Nothing checks that a path exists. While the dialog exists the frame
// and its MDI client accept no dropped files.
class ZDirOptionsDlg : public TemplateDialog {
    Q_OBJECT

public:
    // The edits and their buttons, in transfer order.
    static constexpr std::array<int, 3> EditIds = {dlgid::PathStartUp, dlgid::PathTemp,
                                                   dlgid::PathUnZip};
    static constexpr std::array<int, 3> ChangeIds = {dlgid::PathStartUpChange,
                                                     dlgid::PathTempChange, dlgid::PathUnZipChange};

    ZDirOptionsDlg(QWidget* parent, DirOptionsBuffer& buffer);

    // The Directories command: copies StartUpPath, TempPath and UnZipPath into a buffer, runs
    // the dialog over parent and, only when it ends with IDOK, copies them back. Returns the
    // dialog's result. Nothing is saved to the file.
    static int EditDirectories(QWidget* parent, DirectorySettings& settings);

    void Command(int id) override;

protected:
    void TransferIn() override;
    void TransferOut() override;

private:
    void Change(std::size_t field);
    void Show(std::size_t field);

    DirOptionsBuffer& buffer_;
    DirOptionsBuffer full_;
};
