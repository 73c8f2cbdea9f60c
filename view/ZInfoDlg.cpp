// SPDX-License-Identifier: MIT
// The Archive Information dialog and the command that fills and shows it.
#include "view/ZInfoDlg.h"

#include "platform/MessageBox.h"
#include "resources/ShellTexts.h"
#include "resources/StringTable.h"
#include "settings/AbbreviatePath.h"
#include "view/ColumnText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <cerrno>
#include <sys/stat.h>

namespace {

constexpr int kPathWidth = 25;
constexpr int kFieldLimit = 254; // each field's text buffer holds 255 bytes

// Whether the archive's status can be read; otherwise the message that asks for a retry. There
// are no drive letters: the message names the archive. Its folder there and the file alone
// missing is "not found"; a folder that is gone or cannot be searched, or any other failure, is
// the inaccessible place of the old message.
bool ReadStatus(const QString& archivePath, QString* retryText) {
    struct stat st {};
    if (::stat(QFile::encodeName(archivePath).constData(), &st) == 0)
        return true;
    const int error = errno;
    const QString shown = QDir::toNativeSeparators(QFileInfo(archivePath).absoluteFilePath());
    struct stat folder {};
    const QByteArray folderName = QFile::encodeName(QFileInfo(archivePath).absolutePath());
    if (error == ENOENT && ::stat(folderName.constData(), &folder) == 0 &&
        S_ISDIR(folder.st_mode)) {
        *retryText = ShellTexts::ArchiveNotFoundFormat().arg(shown);
    } else {
        *retryText = StringTable::Text(32556);
        retryText->replace(QStringLiteral("Drive %c:"), shown);
    }
    return false;
}

} // namespace

ZInfoDlg::ZInfoDlg(QWidget* parent, const InfoBuffer& buffer)
    : TemplateDialog(parent, dlgid::ArchiveInfo, Drops::OffWhileExists, StringTable::Text(10075)),
      buffer_(buffer) {
    SetupWindow();
}

void ZInfoDlg::TransferIn() {
    for (std::size_t i = 0; i < FieldIds.size(); ++i) {
        if (auto* edit = Control<QLineEdit>(FieldIds[i])) {
            edit->setMaxLength(kFieldLimit);
            edit->setText(buffer_[i]);
            edit->setCursorPosition(0);
        }
    }
}

void ZInfoDlg::Run(QWidget* list, const ArchiveTotals& totals) {
    InfoBuffer buffer;
    if (!FillBuffer(list, totals, buffer))
        return;
    ZInfoDlg dlg(list, buffer);
    dlg.exec();
}

bool ZInfoDlg::FillBuffer(QWidget* list, const ArchiveTotals& totals, InfoBuffer& buffer) {
    QString retry;
    while (!ReadStatus(totals.ArchivePath, &retry)) {
        if (ShowMessageBox(list, retry, QString(), mb::RETRYCANCEL | mb::ICONSTOP) != mb::IDRETRY)
            return false;
    }
    QFileInfo file(totals.ArchivePath);
    file.setCaching(false);
    buffer[0] = file.fileName();
    buffer[1] = FolderText(totals.ArchivePath);
    buffer[2] = ChangeText(file.lastModified());
    buffer[3] = FileSizeText(uint64_t(file.size()));
    buffer[4] = ColumnText::FormatNumbers(ShellTexts::InfoFilesFormat(), {totals.TotalFiles});
    buffer[5] = TotalText(totals.TotalCompressed);
    buffer[6] = TotalText(totals.TotalSize);
    buffer[7] = RatioText(totals.TotalSize, totals.TotalCompressed);
    return true;
}

QString ZInfoDlg::FolderText(const QString& archivePath) {
    // A root stays "/"; any other folder loses its trailing separator.
    return AbbreviatePath(QFileInfo(archivePath).absolutePath(), kPathWidth);
}

QString ZInfoDlg::ChangeText(const QDateTime& when) {
    const QDateTime local = when.toLocalTime();
    const QLocale c = QLocale::c();
    const QDate d = local.date();
    const QTime t = local.time();
    return QString::asprintf("%s %s %2d %02d:%02d:%02d %d",
                             qPrintable(c.dayName(d.dayOfWeek(), QLocale::ShortFormat)),
                             qPrintable(c.monthName(d.month(), QLocale::ShortFormat)), d.day(),
                             t.hour(), t.minute(), t.second(), d.year());
}

QString ZInfoDlg::FileSizeText(uint64_t size) {
    return ColumnText::SizeText(size, ShellTexts::InfoFileBytesFormat(),
                                ShellTexts::InfoFileKFormat());
}

QString ZInfoDlg::TotalText(uint64_t total) {
    return ColumnText::SizeText(total, ShellTexts::InfoTotalBytesFormat(),
                                ShellTexts::InfoTotalKFormat());
}

QString ZInfoDlg::RatioText(uint64_t totalSize, uint64_t totalCompressed) {
    uint64_t saved = 0;
    if (totalSize != 0 && totalCompressed <= totalSize) {
        const uint64_t diff = totalSize - totalCompressed;
        // Totals are 64-bit; past 1/100 of that range the product would overflow.
        saved = diff <= UINT64_MAX / 100 ? diff * 100 / totalSize
                                         : uint64_t((long double)diff * 100 / totalSize);
    }
    return ColumnText::FormatNumbers(QStringLiteral("%-.d%%"), {int64_t(saved)});
}
