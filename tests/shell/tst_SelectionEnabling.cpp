// SPDX-License-Identifier: MIT
// Extract and Delete Files follow the list's selection in the running frame, whatever changed
// it: the mouse, the keys, the selection commands or a new reading.
#include "ShellTestSupport.h"

#include "platform/MessageBox.h"
#include "resources/CommandIds.h"
#include "tests/settings/ModalStep.h"
#include "view/ZAddExtract.h"

#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace {

ZAddExtract* ActiveList() {
    QMdiSubWindow* child = Frame().Client()->currentSubWindow();
    return child ? child->findChild<ZAddExtract*>() : nullptr;
}

// The toolbar button of command id.
QWidget* Button(int id) {
    return Frame().ToolBar()->widgetForAction(Action(id));
}

// Whether Extract and Delete Files, and their toolbar buttons, are all enabled (on) or all
// disabled (off).
bool ArchiveCommandsAre(bool on) {
    for (int id : {cmd::ExtractFiles, cmd::DeleteFiles}) {
        if (Action(id)->isEnabled() != on)
            return false;
        if (QWidget* b = Button(id); b && b->isEnabled() != on)
            return false;
    }
    return true;
}

QPoint RowPoint(const ZAddExtract& list, int row) {
    return list.ItemRect(row).center();
}

} // namespace

class SelectionEnablingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void mouseClickEnables();
    void mouseClickBelowTheRowsDisables();
    void rightClickTogglesEnabling();
    void keysEnable();
    void selectionCommandsEnable_data();
    void selectionCommandsEnable();
    void keypadKeysEnable();
    void newReadingDisables();
    void ctrlEAfterAClickShowsTheOptions();

private:
    // Opens the archive of four entries with nothing selected, the keyboard in its list, and
    // waits until the commands show that nothing is selected.
    ZAddExtract* OpenArchive();

    std::unique_ptr<QTemporaryDir> dir_;
    QString archive_;
};

void SelectionEnablingTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    archive_ = dir_->path() + QStringLiteral("/four.zip");
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                 "    for n in 'abcd': z.writestr(n + '.txt', n * 10)\n"),
                  archive_});
    QVERIFY2(python.waitForFinished(30000) && python.exitCode() == 0,
             "python3 (installed by scripts) could not make the archive");
    App().Settings.GetWindowState() = WindowState{};
    App().Settings.GetViewSettings() = ViewSettings{};
    App().Settings.GetDirectories().UnZipPath = dir_->path() + QStringLiteral("/out");
    App().StartFrame({});
    AttachMessageBoxResponder(&Frame(), [](const MessageBoxCall&) { return 1; });
    QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
}

void SelectionEnablingTest::cleanup() {
    App().EndFrame();
    dir_.reset();
}

ZAddExtract* SelectionEnablingTest::OpenArchive() {
    App().Client->OpenArchive(archive_);
    ZAddExtract* list = ActiveList();
    if (!list)
        return nullptr;
    Frame().activateWindow();
    list->setFocus();
    if (!QTest::qWaitFor([list] { return QApplication::focusWidget() == list; }, 5000))
        return nullptr;
    // Every source of an update (focus, activation) has had its say before the test acts.
    QTest::qWait(50);
    if (list->Count() != 4 || list->SelectedCount() != 0 || !ArchiveCommandsAre(false))
        return nullptr;
    return list;
}

void SelectionEnablingTest::mouseClickEnables() {
    ZAddExtract* list = OpenArchive();
    QVERIFY(list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowPoint(*list, 1));
    QCOMPARE(list->SelectedCount(), 1);
    QTRY_VERIFY(ArchiveCommandsAre(true));
    // Ctrl+click takes the one row out again.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, RowPoint(*list, 1));
    QCOMPARE(list->SelectedCount(), 0);
    QTRY_VERIFY(ArchiveCommandsAre(false));
}

void SelectionEnablingTest::mouseClickBelowTheRowsDisables() {
    ZAddExtract* list = OpenArchive();
    QVERIFY(list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowPoint(*list, 2));
    QTRY_VERIFY(ArchiveCommandsAre(true));
    // A click below the last row clears the selection when it is released there.
    const QPoint below(RowPoint(*list, 0).x(), list->ItemRect(3).bottom() + 20);
    QVERIFY(below.y() < list->viewport()->height());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
    QCOMPARE(list->SelectedCount(), 0);
    QTRY_VERIFY(ArchiveCommandsAre(false));
}

void SelectionEnablingTest::rightClickTogglesEnabling() {
    ZAddExtract* list = OpenArchive();
    QVERIFY(list);
    // A right click acts as a Ctrl+left click, posted to the list.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, RowPoint(*list, 3));
    QTRY_COMPARE(list->SelectedCount(), 1);
    QTRY_VERIFY(ArchiveCommandsAre(true));
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, RowPoint(*list, 3));
    QTRY_COMPARE(list->SelectedCount(), 0);
    QTRY_VERIFY(ArchiveCommandsAre(false));
}

void SelectionEnablingTest::keysEnable() {
    ZAddExtract* list = OpenArchive();
    QVERIFY(list);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->SelectedCount(), 1);
    QTRY_VERIFY(ArchiveCommandsAre(true));
    // Ctrl+Space takes the caret row out of the selection.
    QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(list->SelectedCount(), 0);
    QTRY_VERIFY(ArchiveCommandsAre(false));
}

void SelectionEnablingTest::selectionCommandsEnable_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("from"); // whether every row is selected before the command
    QTest::addColumn<bool>("enabled");
    QTest::newRow("Select All") << int(cmd::SelectAll) << false << true;
    QTest::newRow("Deselect All") << int(cmd::DeselectAll) << true << false;
    QTest::newRow("Invert from none") << int(cmd::InvertSelection) << false << true;
    QTest::newRow("Invert from all") << int(cmd::InvertSelection) << true << false;
}

void SelectionEnablingTest::selectionCommandsEnable() {
    QFETCH(int, command);
    QFETCH(bool, from);
    QFETCH(bool, enabled);
    ZAddExtract* list = OpenArchive();
    QVERIFY(list);
    if (from) {
        QVERIFY(Action(cmd::SelectAll)->isEnabled());
        Action(cmd::SelectAll)->trigger();
        QTRY_VERIFY(ArchiveCommandsAre(true));
    }
    // As the menu item does it.
    QVERIFY(Action(command)->isEnabled());
    Action(command)->trigger();
    QCOMPARE(list->SelectedCount(), enabled ? 4 : 0);
    QTRY_VERIFY(ArchiveCommandsAre(enabled));
}

void SelectionEnablingTest::keypadKeysEnable() {
    ZAddExtract* list = OpenArchive();
    QVERIFY(list);
    QTest::keyClick(list, Qt::Key_Plus, Qt::KeypadModifier);
    QCOMPARE(list->SelectedCount(), 4);
    QTRY_VERIFY(ArchiveCommandsAre(true));
    QTest::keyClick(list, Qt::Key_Minus, Qt::KeypadModifier);
    QCOMPARE(list->SelectedCount(), 0);
    QTRY_VERIFY(ArchiveCommandsAre(false));
}

void SelectionEnablingTest::newReadingDisables() {
    ZAddExtract* list = OpenArchive();
    QVERIFY(list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowPoint(*list, 0));
    QTRY_VERIFY(ArchiveCommandsAre(true));
    // Read again without the command's own update: the rows come back unselected.
    QCOMPARE(list->ReadArchive(), 1);
    QCOMPARE(list->Count(), 4);
    QCOMPARE(list->SelectedCount(), 0);
    QTRY_VERIFY(ArchiveCommandsAre(false));
}

void SelectionEnablingTest::ctrlEAfterAClickShowsTheOptions() {
    ZAddExtract* list = OpenArchive();
    QVERIFY(list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowPoint(*list, 1));
    ModalStep step(QStringLiteral("ZUnZipOptionsDlg"), [](QDialog& d) { d.done(2); });
    // The key comes as soon as the user can press it: before any queued work has run.
    QTest::keyClick(list, Qt::Key_E, Qt::ControlModifier);
    QTRY_VERIFY(step.Ran());
}

QBX_ZAPP_TEST_MAIN(SelectionEnablingTest)
#include "tst_SelectionEnabling.moc"
