// SPDX-License-Identifier: MIT
// The extraction commands in the running frame: Extract (Ctrl+E) on a real archive through the
// real engine, its enabling, Cancel, UnZip Preferences and Directories on the settings, and the
// drops switched off while their dialogs are up.
#include "ShellTestSupport.h"
#include "resources/CommandIds.h"

#include "platform/CommandRouter.h"
#include "platform/DialogBuilder.h"
#include "platform/MessageBox.h"
#include "shell/ZApp.h"
#include "shell/ZMDIClient.h"
#include "shell/ZZipMDIMainWin.h"
#include "tests/platform/DialogDriver.h"
#include "tests/settings/ModalStep.h"
#include "view/ZAddExtract.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <map>

namespace {

// Runs the extraction commands on a real archive and compares the files on disk and the stored
// settings with what is expected. Entries() is the single source of the contents: MakeArchive()
// zips it, and FilesBelow() reads a result back in the same map form, so the two compare directly.
// Each test gets its own directory, reset settings and a new frame from init(), then usually a
// list from OpenArchive(). Dialogs are handled by ModalStep objects, which must exist before the
// command that opens the dialog.
ZAddExtract* ActiveList() {
    QMdiSubWindow* child = Frame().Client()->currentSubWindow();
    return child ? child->findChild<ZAddExtract*>() : nullptr;
}

// The archive's entries: a text at the top, a directory with a text and a binary file below.
const std::map<QString, QByteArray>& Entries() {
    static const std::map<QString, QByteArray> entries = [] {
        QByteArray binary;
        // The i / 7 term keeps the bytes from repeating every 256. For i = 7 the sum is 917 + 1 =
        // 918, and & 0xFF leaves 150.
        for (int i = 0; i < 70000; ++i)
            binary.append(char((i * 131 + i / 7) & 0xFF));
        // The map sorts by key and capitals come before small letters, so the archive order is
        // README.TXT, docs/Guide.txt, docs/data.bin.
        return std::map<QString, QByteArray>{
            {QStringLiteral("README.TXT"), QByteArray("read me first\n")},
            {QStringLiteral("docs/Guide.txt"), QByteArray("the guide\n").repeated(400)},
            {QStringLiteral("docs/data.bin"), binary},
        };
    }();
    return entries;
}

// Writes the entries under dir/src and zips them, in the order of Entries(), with python3.
QString MakeArchive(const QString& dir) {
    const QString src = dir + QStringLiteral("/src");
    QStringList names;
    for (const auto& [name, bytes] : Entries()) {
        const QString path = src + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).path());
        // Closed at the end of each pass, which flushes the bytes to disk before python3 reads
        // them.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QString();
        names << name;
    }
    const QString archive = dir + QStringLiteral("/set.zip");
    QProcess python;
    // The names are passed relative to src, so the archive stores "docs/Guide.txt" and not a path
    // into the temporary directory.
    python.setWorkingDirectory(src);
    python.start(QStringLiteral("python3"),
                 QStringList{QStringLiteral("-c"),
                             QStringLiteral("import sys, zipfile\n"
                                            "with zipfile.ZipFile(sys.argv[1], 'w', "
                                            "zipfile.ZIP_DEFLATED) as z:\n"
                                            "    for n in sys.argv[2:]: z.write(n)\n"),
                             archive} +
                     names);
    // A python3 that cannot be started also makes waitForFinished() return false, so it ends in
    // the empty string too.
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return QString();
    return archive;
}

// Every file below dir as relative path and contents.
std::map<QString, QByteArray> FilesBelow(const QString& dir) {
    std::map<QString, QByteArray> files;
    // Hidden files are listed as well, so a stray one left by a run fails the comparison.
    // Directories themselves are not reported.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        // A file that cannot be opened is kept with "?" as contents, which equals no entry, so it
        // shows up as a difference.
        files[QDir(dir).relativeFilePath(path)] = f.open(QIODevice::ReadOnly) ? f.readAll() : "?";
    }
    return files;
}

} // namespace

class ExtractCommandsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void ctrlEExtractsIntoTheChosenPath();
    void extractTakesTheRowsSelectedNow();
    void extractFollowsTheSelection();
    void cancelExtractsNothing();
    void unZipPreferencesOnlyStores();
    void directoriesEditsTheSettings_data();
    void directoriesEditsTheSettings();
    void optionsCommandsAlwaysEnabled();
    void dropsOffWhileADialogIsUp_data();
    void dropsOffWhileADialogIsUp();

private:
    // Opens the archive and puts the keyboard in its list.
    ZAddExtract* OpenArchive();

    // Held by pointer so that each test starts in a new, empty directory and cleanup() can remove
    // it.
    std::unique_ptr<QTemporaryDir> dir_;
    QString root_;
    std::vector<MessageBoxCall> boxes_;
};

void ExtractCommandsTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // Resolves symbolic links in the temporary path, since paths are later compared as text.
    root_ = QDir(dir_->path()).canonicalPath();
    // The settings belong to the application and outlive the frame, so they are reset for each
    // test, before StartFrame().
    App().Settings.GetWindowState() = WindowState{};
    App().Settings.GetViewSettings() = ViewSettings{};
    App().Settings.GetUnZipSettings() = UnZipSettings{};
    // Not created here: several tests take the existence of this directory as the sign that
    // something was extracted.
    App().Settings.GetDirectories().UnZipPath = root_ + QStringLiteral("/out");
    boxes_.clear();
    App().StartFrame({});
    // Answers every box with 1 and keeps its text, so a test can check that none came up or print
    // the first one.
    AttachMessageBoxResponder(&Frame(), [this](const MessageBoxCall& c) {
        boxes_.push_back(c);
        return 1;
    });
    QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
}

void ExtractCommandsTest::cleanup() {
    // The frame goes first, while the directory holding the archive it shows still exists.
    App().EndFrame();
    dir_.reset();
}

ZAddExtract* ExtractCommandsTest::OpenArchive() {
    const QString archive = MakeArchive(root_);
    // Only a warning, to name the cause in the log; the callers check the returned list.
    if (archive.isEmpty())
        qWarning("python3 (installed by scripts) could not make the archive");
    App().Client->OpenArchive(archive);
    ZAddExtract* list = ActiveList();
    if (list) {
        Frame().activateWindow();
        list->setFocus();
    }
    return list;
}

void ExtractCommandsTest::ctrlEExtractsIntoTheChosenPath() {
    ZAddExtract* list = OpenArchive();
    QVERIFY(list);
    QCOMPARE(list->Count(), 3);
    QTRY_COMPARE(QApplication::focusWidget(), list);
    // As the user selects: through the command.
    QVERIFY(App().Router()->Dispatch(cmd::SelectAll));
    QCOMPARE(list->SelectedCount(), 3);
    // Ctrl+E goes through this action's shortcut, which does nothing while the action is disabled.
    QTRY_VERIFY(Action(24042)->isEnabled());
    // The stored path does not exist: the chooser opens at its nearest existing parent, which
    // OK there makes the choice.
    QVERIFY(QDir(root_).mkpath(QStringLiteral("dest")));
    App().Settings.GetDirectories().UnZipPath = root_ + QStringLiteral("/dest/not/there");
    const QString chosen = root_ + QStringLiteral("/dest");
    bool optionsShown = false;
    ModalStep step(QStringLiteral("ZUnZipOptionsDlg"), [&optionsShown](QDialog& d) {
        optionsShown = true;
        // Set up before the click on 20255, because the chooser is opened and closed within that
        // click.
        ModalStep chooser(QStringLiteral("XPathDialog"), [](QDialog& c) { Click(c, 1); });
        Click(d, 20255);
        QVERIFY(chooser.Ran());
        QTest::keyClicks(qobject_cast<QLineEdit*>(DialogBuilder::Control(&d, 20257)),
                         QStringLiteral("NotStored42"));
        Click(d, 1);
    });
    // The dialog and the extraction both run inside this call, so the files and settings can be
    // checked right after it.
    QTest::keyClick(list, Qt::Key_E, Qt::ControlModifier);
    QVERIFY(optionsShown);
    // The message argument may be evaluated even when the check holds, and front() on an empty
    // vector is undefined, hence the second test.
    QVERIFY2(boxes_.empty(), boxes_.empty() ? "" : qPrintable(boxes_.front().text));
    QCOMPARE(FilesBelow(chosen), Entries()); // Restore on: the directories as stored
    QCOMPARE(App().Settings.GetDirectories().UnZipPath, chosen);
    QCOMPARE(App().Settings.GetUnZipSettings().Action, 1);
    // The password reaches neither the record of settings nor the file.
    App().Settings.Save();
    QFile ini(App().Settings.FileName());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray written = ini.readAll();
    // Finding the chosen path shows that the file was really written, which gives the missing
    // password below its meaning.
    QVERIFY(written.contains(chosen.toUtf8()));
    QVERIFY(!written.contains("NotStored42"));
}

void ExtractCommandsTest::extractTakesTheRowsSelectedNow() {
    ZAddExtract* list = OpenArchive();
    QVERIFY(list);
    QCOMPARE(list->Count(), 3);
    list->SetSelected(1, true);
    App().Settings.GetUnZipSettings().Restore = 0;
    // Changed while the dialog is up: the run reads the selection when it starts.
    ModalStep step(QStringLiteral("ZUnZipOptionsDlg"), [list](QDialog& d) {
        list->SetSelected(1, false);
        list->SetSelected(0, true);
        list->SetSelected(2, true);
        Click(d, 1);
    });
    // Called directly for its result: 1 after OK, where cancelExtractsNothing() expects 2 after
    // Cancel.
    QCOMPARE(list->ExtractSelection(), 1);
    QVERIFY(step.Ran());
    const QString out = root_ + QStringLiteral("/out");
    std::map<QString, QByteArray> expected;
    // The expected files come from the records of rows 0 and 2, so the test does not depend on how
    // the list orders its rows. A record with DirPath "docs" and FileName "data.bin" is looked up
    // as "docs/data.bin" but expected as plain "data.bin".
    for (int row : {0, 2}) {
        const ZIPRECORDSTRUCT* record = list->RecordOf(row);
        QVERIFY(record);
        const QString stored =
            record->DirPath.isEmpty() ? record->FileName : record->DirPath + '/' + record->FileName;
        expected[record->FileName] = Entries().at(stored); // Restore off: no directories
    }
    QCOMPARE(FilesBelow(out), expected);
}

void ExtractCommandsTest::extractFollowsTheSelection() {
    ZAddExtract* list = OpenArchive();
    QVERIFY(list);
    list->DeselectAll();
    // Refreshes the action states at once, so the checks below need no waiting.
    App().Router()->Update();
    QVERIFY(!Action(24042)->isEnabled());
    QVERIFY(Frame().ToolBar()->actions().contains(Action(24042)));
    // Ctrl+E with nothing selected shows nothing.
    ModalStep step(QStringLiteral("ZUnZipOptionsDlg"), [](QDialog& d) { d.done(2); });
    QTest::keyClick(list, Qt::Key_E, Qt::ControlModifier);
    QVERIFY(!step.Ran());
    list->SetSelected(2, true);
    App().Router()->Update();
    QVERIFY(Action(24042)->isEnabled());
    list->DeselectAll();
    App().Router()->Update();
    QVERIFY(!Action(24042)->isEnabled());
}

void ExtractCommandsTest::cancelExtractsNothing() {
    ZAddExtract* list = OpenArchive();
    QVERIFY(list);
    list->SelectAll();
    // A value set only to be recognised: if Cancel stored the dialog's choice, the 7 would be
    // gone.
    App().Settings.GetUnZipSettings().Action = 7;
    const QString before = App().Settings.GetDirectories().UnZipPath;
    ModalStep step(QStringLiteral("ZUnZipOptionsDlg"), [](QDialog& d) {
        // Changes controls before cancelling, so that settings left as they were prove that the
        // edits were dropped.
        Click(d, 20253);
        Click(d, 20258);
        Click(d, 20259);
        Click(d, 2);
    });
    QVERIFY(App().Router()->Dispatch(24042));
    QVERIFY(step.Ran());
    QCOMPARE(App().Settings.GetUnZipSettings().Action, 7);
    QCOMPARE(App().Settings.GetUnZipSettings().Restore, 1);
    QCOMPARE(App().Settings.GetUnZipSettings().Overwrite, 1);
    QCOMPARE(App().Settings.GetDirectories().UnZipPath, before);
    // The target directory must not even be created by a cancelled run.
    QVERIFY(!QFileInfo::exists(before));
    // And the result of a cancelled one.
    ModalStep again(QStringLiteral("ZUnZipOptionsDlg"), [](QDialog& d) { Click(d, 2); });
    QCOMPARE(list->ExtractSelection(), 2);
    QVERIFY(again.Ran());
}

void ExtractCommandsTest::unZipPreferencesOnlyStores() {
    ZAddExtract* list = OpenArchive();
    QVERIFY(list);
    list->SelectAll();
    ModalStep step(QStringLiteral("ZUnZipOptionsDlg"), [](QDialog& d) {
        Click(d, 20252); // Freshen
        Click(d, 20260); // LF to CRLF on
        QTest::keyClicks(qobject_cast<QLineEdit*>(DialogBuilder::Control(&d, 20257)),
                         QStringLiteral("secret"));
        Click(d, 1);
    });
    // The caption of every modal window that comes up, in turn.
    QStringList shown;
    QWidget* last = nullptr;
    QTimer watch;
    // Polls every 2 ms and notes a caption when the modal window differs from the last one seen.
    // With no modal window last returns to null, so a second dialog is noted even at the same
    // address. The pointer is only compared, never followed.
    QObject::connect(&watch, &QTimer::timeout, [&shown, &last] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != last)
            shown << modal->windowTitle();
        last = modal;
    });
    watch.start(2);
    QVERIFY(App().Router()->Dispatch(24053));
    QVERIFY(step.Ran());
    QTest::qWait(100);
    // Exactly one caption means that no further modal window, such as one of a running extraction,
    // was seen after the options dialog.
    QCOMPARE(shown, QStringList{QStringLiteral("UnZip Options")});
    QCOMPARE(App().Settings.GetUnZipSettings().Action, 2);
    QCOMPARE(App().Settings.GetUnZipSettings().LFtoCRLF, 1);
    QVERIFY(!QFileInfo::exists(root_ + QStringLiteral("/out")));
}

void ExtractCommandsTest::directoriesEditsTheSettings_data() {
    QTest::addColumn<int>("button");
    QTest::newRow("OK") << 1;
    QTest::newRow("Cancel") << 2;
}

void ExtractCommandsTest::directoriesEditsTheSettings() {
    QFETCH(int, button);
    QVERIFY(QDir(root_).mkpath(QStringLiteral("start")));
    DirectorySettings& dirs = App().Settings.GetDirectories();
    // Only "start" exists, so the chooser has to fall back to it from "start/gone".
    dirs.StartUpPath = root_ + QStringLiteral("/start/gone");
    // The private default, not made until it is used; the test's cache home is its own.
    dirs.TempPath = ZINISettings::DefaultTempPath();
    // Removed first, so that finding the directory while the dialog is up proves that the command
    // made it.
    QDir(dirs.TempPath).removeRecursively();
    // A copy, because dirs refers to the live settings that the dialog edits.
    const DirectorySettings before = dirs;
    bool tempThere = false;
    ModalStep step(QStringLiteral("ZDirOptionsDlg"), [button, &tempThere, &dirs](QDialog& d) {
        // Sampled inside the step, since the directory has to be there while the dialog is still
        // open.
        tempThere = QFileInfo(dirs.TempPath).isDir();
        ModalStep chooser(QStringLiteral("XPathDialog"), [](QDialog& c) { Click(c, 1); });
        Click(d, 20152);
        QVERIFY(chooser.Ran());
        Click(d, button);
    });
    QVERIFY(App().Router()->Dispatch(24051));
    QVERIFY(step.Ran());
    QVERIFY(tempThere);
    // The mask keeps the read, write and execute bits of owner, current user, group and others.
    // Equality with the owner and user bits alone means mode 0700: nothing for group or others.
    QCOMPARE(QFile::permissions(before.TempPath) & 0x7777, QFile::ReadOwner | QFile::WriteOwner |
                                                               QFile::ExeOwner | QFile::ReadUser |
                                                               QFile::WriteUser | QFile::ExeUser);
    QCOMPARE(dirs.TempPath, before.TempPath);
    // OK stores the existing parent, ".../start"; Cancel leaves ".../start/gone" although the
    // chooser was confirmed.
    QCOMPARE(dirs.StartUpPath, button == 1 ? root_ + QStringLiteral("/start") : before.StartUpPath);
    QCOMPARE(dirs.UnZipPath, before.UnZipPath);
}

// Checked twice: with no archive window, and with one that has nothing selected. Neither state may
// disable the two options commands.
void ExtractCommandsTest::optionsCommandsAlwaysEnabled() {
    App().Router()->Update();
    QVERIFY(Action(24051)->isEnabled());
    QVERIFY(Action(24053)->isEnabled());
    QVERIFY(!Action(24042)->isEnabled()); // no archive window
    ZAddExtract* list = OpenArchive();
    QVERIFY(list);
    list->DeselectAll();
    App().Router()->Update();
    QVERIFY(Action(24051)->isEnabled());
    QVERIFY(Action(24053)->isEnabled());
}

void ExtractCommandsTest::dropsOffWhileADialogIsUp_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("dialog");
    // Each row pairs a command with the name of the dialog it opens, which the step waits for.
    QTest::newRow("Extract") << 24042 << "ZUnZipOptionsDlg";
    QTest::newRow("UnZip Preferences") << 24053 << "ZUnZipOptionsDlg";
    QTest::newRow("Directories") << 24051 << "ZDirOptionsDlg";
}

void ExtractCommandsTest::dropsOffWhileADialogIsUp() {
    QFETCH(int, command);
    QFETCH(QString, dialog);
    ZAddExtract* list = OpenArchive();
    QVERIFY(list);
    list->SelectAll();
    // Both the frame and the client's viewport accept drops, so both have to be switched off and
    // on again.
    QWidget* viewport = Frame().Client()->viewport();
    QVERIFY(Frame().acceptDrops());
    QVERIFY(viewport->acceptDrops());
    // Start as true, so the checks below fail if the step never gets to sample them.
    bool frameTook = true, viewportTook = true;
    ModalStep step(dialog, [&](QDialog& d) {
        frameTook = Frame().acceptDrops();
        viewportTook = viewport->acceptDrops();
        // Cancel, so the Extract row ends without writing files.
        Click(d, 2);
    });
    QVERIFY(App().Router()->Dispatch(command));
    QVERIFY(step.Ran());
    QVERIFY(!frameTook);
    QVERIFY(!viewportTook);
    // The drops must come back once the dialog is closed, even after a cancel.
    QVERIFY(Frame().acceptDrops());
    QVERIFY(viewport->acceptDrops());
}

// The macro turns off quitting on the last closed window, since every test here closes its frame
// and the next one starts another.
QBX_ZAPP_TEST_MAIN(ExtractCommandsTest)
#include "tst_ExtractCommands.moc"
