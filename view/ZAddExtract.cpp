// SPDX-License-Identifier: MIT
// The list control every archive view creates, with the archive commands.
#include "view/ZAddExtract.h"

#include "engine/UNZIPOPTIONSSTRUCT.h"
#include "engine/ZUnZipDlg.h"
#include "engine/ZUnZipOptionsDlg.h"
#include "platform/DragTracker.h"
#include "platform/ExtractedFileOpener.h"
#include "platform/HelpWindow.h"
#include "platform/InputDialog.h"
#include "platform/LazyUriData.h"
#include "platform/MessageBox.h"
#include "platform/OpenedCopies.h"
#include "platform/PrivateDirectory.h"
#include "platform/XdndHandOver.h"
#include "resources/CommandIds.h"
#include "resources/DialogIds.h"
#include "resources/ResourceImages.h"
#include "resources/RunTexts.h"
#include "resources/ShellTexts.h"
#include "resources/StringTable.h"
#include "settings/ZINISettings.h"
#include "view/ListEntries.h"
#include "view/ListSelection.h"
#include "view/ZInfoDlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QPointer>
#include <cstring>

namespace {
// The deepest folder that holds every one of files.
QString CommonFolder(const QList<QUrl>& files) {
    QString common = QFileInfo(files.front().toLocalFile()).absolutePath();
    for (const QUrl& url : files) {
        const QString folder = QFileInfo(url.toLocalFile()).absolutePath();
        while (common.size() > 1 && folder != common &&
               !folder.startsWith(common + QLatin1Char('/')))
            common = QFileInfo(common).absolutePath();
    }
    return QDir::toNativeSeparators(common);
}
} // namespace

ZAddExtract::ZAddExtract(QWidget* parent, int id, const QString& archivePath, XButtonBar* columns,
                         const ViewContext& context)
    : ZReadSort(parent, id, archivePath, columns, context) {
    // The list box has handled the double click first: a plain one leaves its row selected alone.
    connect(this, &ListBox::DoubleClicked, this, [this] { LaunchEntry(); });
}

int ZAddExtract::ExtractSelection(const DropTarget& target) {
    ZINISettings& settings = Settings();
    // The record's password is wiped when it goes out of scope; the run wipes its own copy.
    UNZIPOPTIONSSTRUCT options;
    if (ZUnZipOptionsDlg::EditOptions(this, settings.GetUnZipSettings(), settings.GetDirectories(),
                                      options) != dlgid::Ok)
        return dlgid::Cancel;
    const ListSelection selection(*this);
    ZUnZipDlg run(this, &selection, dlgid::MeterTwoGauges, options, Engine(), target);
    return run.exec();
}

void ZAddExtract::DragSelection() {
    // A press below the last row with nothing selected drags nothing: no run starts empty.
    if (SelectedCount() == 0)
        return;
    if (!DragTracker::CanTrack()) {
        DragWithData();
        return;
    }
    const DragRelease release = DragTracker::Track(
        this, ResourceCursor(SelectedCount() > 1 ? 24502 : 24501, devicePixelRatioF()),
        ResourceCursor(24503, devicePixelRatioF()));
    if (!release.HasTarget())
        return;
    DropTarget target;
    target.Point = release.Point;
    target.NonClient = release.NonClient;
    if (release.Own) {
        target.Receiver = release.Own.data();
        target.Deliver = [receiver = release.Own](DropBlock block) {
            if (receiver)
                receiver->Deliver(block);
        };
    } else {
        target.Receiver = this;
        target.Deliver = [this, window = release.Foreign, root = release.RootPoint](
                             DropBlock block) { HandOver(window, root, block); };
    }
    ExtractSelection(target);
}

void ZAddExtract::HandOver(const XdndWindow& window, QPoint rootPoint, const DropBlock& block) {
    QList<QUrl> files;
    for (int i = 0; i < block.Count(); ++i)
        files << QUrl::fromLocalFile(block.FileName(i));
    // Nothing extracted: the run has already said why, and an empty drop would tell nobody more.
    if (files.isEmpty())
        return;
    XdndHandOver::Start(window, rootPoint, XdndHandOver::UriList(files), this,
                        [this, files](XdndHandOver::Result result) {
                            if (result == XdndHandOver::Result::Delivered)
                                return;
                            ShowMessageBox(
                                this, ShellTexts::NotHandedOverFormat().arg(CommonFolder(files)),
                                QString(), mb::OK | mb::ICONEXCLAMATION);
                        });
}

void ZAddExtract::DragWithData() {
    auto* data = new LazyUriData([list = QPointer<ZAddExtract>(this)] {
        return list ? list->ExtractForDrag() : QList<QUrl>();
    });
    QDrag drag(this);
    drag.setMimeData(data);
    drag.setPixmap(
        ResourceCursor(SelectedCount() > 1 ? 24502 : 24501, devicePixelRatioF()).pixmap());
    drag.exec(Qt::CopyAction);
}

QList<QUrl> ZAddExtract::ExtractForDrag() {
    UNZIPOPTIONSSTRUCT options =
        ZUnZipOptionsDlg::FromSettings(Settings().GetUnZipSettings(), Settings().GetDirectories());
    // The run posts its block; a sink of our own takes it here, before the target is answered.
    QObject sink;
    DropBlock got;
    DropTarget target;
    target.Receiver = &sink;
    target.Deliver = [&got](DropBlock block) { got = std::move(block); };
    const ListSelection selection(*this);
    ZUnZipDlg run(this, &selection, dlgid::MeterTwoGauges, options, Engine(), target);
    run.exec();
    QCoreApplication::sendPostedEvents(&sink, QEvent::MetaCall);
    QList<QUrl> files;
    for (int i = 0; i < got.Count(); ++i)
        files << QUrl::fromLocalFile(got.FileName(i));
    return files;
}

void ZAddExtract::LaunchEntry() {
    const std::vector<int> rows = SelectedIndices();
    if (rows.empty())
        return;
    const ZIPRECORDSTRUCT* record = RecordOf(rows.front());
    if (!record || std::strchr(record->AttrText, 'd'))
        return;
    // Taken now: the row to open is the one selected when the double click came.
    const QString first = EntryRows::OwnedText(record->FileName);
    const bool encrypted = std::strchr(record->AttrText, '*') != nullptr;
    const PrivateDirectory dir = LaunchDirectory();
    if (!dir.IsValid())
        return;
    UNZIPOPTIONSSTRUCT options;
    LaunchOptions(options, dir);
    if (encrypted)
        AskPassword(options);
    // No window gets the block: it only tells which files the run wrote, the ones that are ours.
    QObject sink;
    DropBlock written;
    DropTarget target;
    target.Receiver = &sink;
    target.Deliver = [&written](DropBlock block) { written = std::move(block); };
    const ListSelection selection(*this);
    ZUnZipDlg run(this, &selection, dlgid::MeterTwoGauges, options, Engine(), target);
    const int result = run.exec();
    options.WipePassword();
    QCoreApplication::sendPostedEvents(&sink, QEvent::MetaCall);
    QStringList made;
    const QString prefix = options.PathText + QLatin1Char('/');
    for (int i = 0; i < written.Count(); ++i) {
        if (written.FileName(i).startsWith(prefix))
            made << written.FileName(i).mid(prefix.size());
    }
    OpenExtracted(dir, made, result == dlgid::Ok ? first : QString());
}

int ZAddExtract::TestArchive() {
    const ListEntries entries(*this);
    UNZIPOPTIONSSTRUCT options;
    for (int row = 0; row < Count(); ++row) {
        const ZIPRECORDSTRUCT* record = RecordOf(row);
        if (record && std::strchr(record->AttrText, '*')) {
            AskPassword(options);
            break;
        }
    }
    ZUnZipDlg run(this, &entries, dlgid::MeterTwoGauges, options, Engine());
    run.SetMode(EntryRun::Mode::Test);
    options.WipePassword();
    const int result = run.exec();
    if (result != dlgid::Ok)
        return result;
    ShowMessageBox(this, EntryRun::TestReport(run.TestedFiles(), run.Damaged()),
                   RunTexts::TestArchiveCaption(),
                   mb::OK | (run.Damaged().empty() ? mb::ICONINFORMATION : mb::ICONEXCLAMATION));
    return result;
}

PrivateDirectory ZAddExtract::LaunchDirectory() {
    OpenPlace place = Settings().OpenTempDirectory();
    if (!place.Directory.IsValid())
        ShowMessageBox(this,
                       ShellTexts::NoPrivateTempPathFormat().arg(ZINISettings::DefaultTempPath()),
                       QString(), mb::OK | mb::ICONSTOP);
    else if (place.Tell)
        ShowMessageBox(
            this, ShellTexts::TempPathNotPrivateFormat().arg(place.Refused, place.Directory.Path()),
            ShellTexts::WarningCaption(), mb::OK | mb::ICONEXCLAMATION);
    return std::move(place.Directory);
}

UNZIPOPTIONSSTRUCT& ZAddExtract::LaunchOptions(UNZIPOPTIONSSTRUCT& options,
                                               const PrivateDirectory& dir) {
    options.ExtractBox = 1;
    options.OverwriteBox = 1;
    // The engine writes into the directory that was checked, whatever becomes of its name.
    options.PathText = dir.HeldPath();
    return options;
}

void ZAddExtract::AskPassword(UNZIPOPTIONSSTRUCT& options) {
    constexpr int kPasswordChars = 64;
    InputDialog ask(this, ShellTexts::PasswordCaption(), StringTable::Text(10078), kPasswordChars,
                    true);
    // The answer is not looked at: the run goes on either way. Only OK hands the typed text back,
    // so after Cancel the password stays empty.
    if (ask.exec() == QDialog::Accepted)
        options.SetPassword(ask.Text());
    ask.ClearText();
}

void ZAddExtract::OpenExtracted(const PrivateDirectory& dir, const QStringList& made,
                                const QString& first) {
    // Noted before anything else happens to them, so that even a refused file is swept away.
    OpenedCopies::Add(dir, made);
    // The file to open keeps its bits until the opener has read them.
    for (const QString& name : made) {
        if (name != first)
            ExtractedFileOpener::ClearExecuteBits(dir, name);
    }
    if (first.isEmpty())
        return;
    if (ExtractedFileOpener::Open(dir, first) <= 32)
        ShowMessageBox(this, StringTable::Text(10077), QString(), mb::OK | mb::ICONSTOP);
}

bool ZAddExtract::CommandEnable(int id, CommandState& state) {
    switch (id) {
    case cmd::ExtractFiles:
    case cmd::DeleteFiles:
        state.enabled = SelectedCount() > 0;
        return true;
    case cmd::AddFiles:
    case cmd::ArchiveInfo:
    case cmd::TestArchive:
        return true;
    default:
        return ZReadSort::CommandEnable(id, state);
    }
}

void ZAddExtract::CommandRun(int id) {
    switch (id) {
    case cmd::ExtractFiles:
        ExtractSelection();
        return;
    case cmd::AddFiles:
    case cmd::DeleteFiles:
        // This edition cannot change an archive: both commands point the user at the book.
        HelpWindow::Run(this, StringTable::Text(10075), HelpWindow::Index);
        return;
    case cmd::ArchiveInfo:
        ZInfoDlg::Run(this, {ArchivePath, TotalFiles, TotalSize, TotalCompressed});
        return;
    case cmd::TestArchive:
        TestArchive();
        return;
    default:
        ZReadSort::CommandRun(id);
    }
}
