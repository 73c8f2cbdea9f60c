// SPDX-License-Identifier: MIT
// The Archive Information dialog: the archive file's facts and the list's totals, read only.
#pragma once

#include "platform/TemplateDialog.h"
#include "resources/DialogIds.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>

// Eight texts, one per read-only field, in transfer order.
using InfoBuffer = std::array<QString, 8>;

// What the archive list knows of its archive when it read it.
struct ArchiveTotals {
    QString ArchivePath;
    int64_t TotalFiles = 0;
    uint64_t TotalSize = 0;
    uint64_t TotalCompressed = 0;
};

// Built on template dlgid::ArchiveInfo. The eight disabled edits show the buffer; OK ends with 1,
// Help opens the help book's index and there is no Cancel. While the dialog exists the frame and
// its MDI client accept no dropped files.
class ZInfoDlg : public TemplateDialog {
    Q_OBJECT

public:
    // The field numbers, in transfer order.
    static constexpr std::array<int, 8> FieldIds = {
        dlgid::InfoFileName, dlgid::InfoPath,       dlgid::InfoLastChange,   dlgid::InfoSize,
        dlgid::InfoContains, dlgid::InfoCompressed, dlgid::InfoUncompressed, dlgid::InfoRatio};

    // buffer must outlive the dialog.
    ZInfoDlg(QWidget* parent, const InfoBuffer& buffer);

    // The whole command: fills the buffer (asking to retry over list while the archive file
    // cannot be read) and, unless the user gave up, runs the dialog modally over list.
    static void Run(QWidget* list, const ArchiveTotals& totals);
    // Fills buffer from totals and the file's status. While the status cannot be read a stop box
    // with Retry and Cancel naming the archive's folder is shown over list; false after Cancel.
    static bool FillBuffer(QWidget* list, const ArchiveTotals& totals, InfoBuffer& buffer);

    // The field texts. The folder is the path's directory, abbreviated to 25 characters.
    static QString FolderText(const QString& archivePath);
    // The ctime form in local time, without the newline: "Mon Jan 15 14:03:27 1996".
    static QString ChangeText(const QDateTime& when);
    static QString FileSizeText(uint64_t size);
    static QString TotalText(uint64_t total);
    // The space saved in whole percent; 0 when nothing was read or nothing was saved.
    static QString RatioText(uint64_t totalSize, uint64_t totalCompressed);

protected:
    void TransferIn() override;

private:
    const InfoBuffer& buffer_;
};
