// SPDX-License-Identifier: MIT
// The Create Directory dialog: one new directory inside a given directory.
#pragma once

#include "platform/TemplateDialog.h"

#include <QString>

// Built on template dlgid::CreateDirectory. Label 20502 shows the directory abbreviated to 20
// characters (empty when it is not known). OK makes one directory, named by the whole text of
// edit 101, inside that directory and ends with IDOK (1). A name holding '/' is refused before
// the attempt (it would make the directory elsewhere), and so is a directory that is not
// absolute (the name would land somewhere unknown); the file system refuses what it cannot take (an
// empty name, "." and "..", which exist, or one longer than its 255 bytes). Every refusal or
// failure shows "Error Creating Directory" (no caption of its own, OK only) and keeps the dialog
// open. Cancel ends with IDCANCEL (2) and makes nothing. The dialog never changes the process's
// current directory and leaves the acceptance of dropped files alone.
class NewDir : public TemplateDialog {
    Q_OBJECT

public:
    // Creates inside the process's current directory, read now.
    explicit NewDir(QWidget* parent);
    // Creates inside directory, an absolute path in the current-directory form.
    NewDir(QWidget* parent, const QString& directory);

    // The directory the dialog creates inside.
    const QString& Directory() const { return directory_; }
    // The full path of the directory made by OK; empty until then.
    const QString& Created() const { return created_; }
    // The path a name makes inside directory: exactly one '/' between them, none doubled at
    // the root.
    static QString TargetPath(const QString& directory, const QString& name);

protected:
    void TransferIn() override;
    // Makes the directory; false (after the message) keeps the dialog open.
    bool CanClose() override;

private:
    QString directory_;
    QString created_;
};
