// SPDX-License-Identifier: MIT
// The UnZip Options dialog: how entries are extracted, where to, and with which password.
#pragma once

#include "engine/UNZIPOPTIONSSTRUCT.h"
#include "platform/TemplateDialog.h"
#include "resources/DialogIds.h"

#include <QString>
#include <array>

struct DirectorySettings;
struct UnZipSettings;

// Built on template dlgid::UnZipOptions; edits one UNZIPOPTIONSSTRUCT. The controls take the
// record's fields in transfer order (Extract, Freshen, Update, Restore, Overwrite, LF to CRLF,
// the path, the password). The disabled path edit shows the destination abbreviated to 30
// characters while the dialog keeps the full path beside it; "&Change >>" runs ChoosePath from
// the full path captioned "UnZip Path" and takes the chosen directory only when it ends with
// IDOK. OK writes the full path (never the abbreviation) and every control's state into the
// record and ends with IDOK (1); Cancel writes nothing and ends with IDCANCEL (2); Help opens the
// help book's index. Nothing typed is checked.
//
// The password edit hides what is typed and takes at most 65 characters, however many bytes
// each needs (the record keeps all of them in UTF-8). Its text goes
// only into the record, never into the settings, a log or a file, and the edit is emptied as
// soon as the dialog ends, whatever its result. While the dialog exists the frame and its MDI
// client accept no dropped files.
class ZUnZipOptionsDlg : public TemplateDialog {
    Q_OBJECT

public:
    // The six boxes in transfer order, which is also the record's field order.
    static constexpr std::array<int, 6> BoxIds = {dlgid::UnZipExtract,   dlgid::UnZipFreshen,
                                                  dlgid::UnZipUpdate,    dlgid::UnZipRestore,
                                                  dlgid::UnZipOverwrite, dlgid::UnZipLfToCrLf};
    static constexpr int kPathWidth = 30;
    static constexpr int kPasswordLength = int(UNZIPOPTIONSSTRUCT::kPasswordChars);

    // options must outlive the dialog.
    ZUnZipOptionsDlg(QWidget* parent, UNZIPOPTIONSSTRUCT& options);
    ~ZUnZipOptionsDlg() override;

    // A record of zeros seeded from the settings: Action 2 chooses Freshen, 3 Update and any
    // other value Extract; Restore, Overwrite, LF to CRLF and the path as stored. No password.
    static UNZIPOPTIONSSTRUCT FromSettings(const UnZipSettings& unzip,
                                           const DirectorySettings& directories);
    // What OK stores: Restore, Overwrite, LFtoCRLF and UnZipPath from the record, and Action 1,
    // 2 or 3 for the first of Extract, Freshen, Update that is set (unchanged when none is).
    // The password is never stored.
    static void StoreSettings(const UNZIPOPTIONSSTRUCT& options, UnZipSettings& unzip,
                              DirectorySettings& directories);
    // The round trip both commands use: options = FromSettings, the dialog over parent, and on
    // IDOK StoreSettings. Returns the dialog's result; options then holds what the dialog
    // ended with (the password included) for a run that follows. The settings change in memory
    // only.
    static int EditOptions(QWidget* parent, UnZipSettings& unzip, DirectorySettings& directories,
                           UNZIPOPTIONSSTRUCT& options);

    // The full destination path the dialog holds now.
    const QString& FullPath() const { return full_; }

    void Command(int id) override;
    void done(int result) override;

protected:
    void TransferIn() override;
    void TransferOut() override;

private:
    void Change();
    void ShowPath();
    void ClearPassword();

    UNZIPOPTIONSSTRUCT& options_;
    QString full_;
};
