// SPDX-License-Identifier: MIT
// Path Options: abbreviated fields over full paths, each changed only through the chooser, OK,
// Cancel, Help, the Directories copy and the drops switched off.
#include "settings/ZDirOptionsDlg.h"

#include "platform/DialogBuilder.h"
#include "platform/DropSwitch.h"
#include "platform/HelpWindow.h"
#include "settings/AbbreviatePath.h"
#include "settings/ZINISettings.h"
#include "tests/platform/DialogDriver.h"
#include "tests/platform/HelpBookFixture.h"
#include "tests/settings/ModalStep.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// The cast gives null when the control is not a line edit. The index counts the rows of EditIds,
// which ChangeIds, kCaptions and the path buffer share.
QLineEdit* Field(QWidget& dlg, std::size_t i) {
    return qobject_cast<QLineEdit*>(DialogBuilder::Control(&dlg, ZDirOptionsDlg::EditIds[i]));
}

const QStringList kCaptions{"StartUp Path", "Temp Path", "UnZip Path"};

} // namespace

// QTest calls init() before and cleanup() after each test and each data row, so no row sees the
// directory or paths another one left.
class TestZDirOptionsDlg : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void showsAbbreviations();
    void okAfterOneChange_data();
    void okAfterOneChange();
    void chooserCancelKeepsTheField();
    void cancelWritesNothing();
    void helpOpensTheIndex();
    void editDirectories_data();
    void editDirectories();
    void dropsOffWhileItExists();

private:
    // The chooser, opened from a field whose path is missing below root_/chosen, opens there.
    QString Missing() const { return root_ + "/chosen/not/there"; }

    // Owns the directory on disk: resetting it removes the tree, so paths built from root_ hold
    // only within one test.
    std::unique_ptr<QTemporaryDir> dir_;
    QString root_;
    QString oldCurrent_;
    // Tests copy this and hand the copy to the dialog, which keeps the originals as the expected
    // values.
    DirOptionsBuffer paths_;
};

void TestZDirOptionsDlg::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // Expected paths are built from root_ and compared as text with what the chooser returns, so
    // symbolic links in the temporary path are resolved first.
    root_ = QDir(dir_->path()).canonicalPath();
    // Only "chosen" is made. "not/there" stays absent, which leaves chosen as the nearest existing
    // parent of Missing().
    QVERIFY(QDir(root_).mkpath(QStringLiteral("chosen")));
    oldCurrent_ = QDir::currentPath();
    // Longer than 30, so each field shows an abbreviation; none of them needs to exist.
    paths_ = {QStringLiteral("/srv/quillbox/start/up/directory/of/the/program"),
              QStringLiteral("/var/cache/quillbox/temporary/files/to/open"),
              QStringLiteral("/home/someone/unzipped/archives/of/this/week")};
}

void TestZDirOptionsDlg::cleanup() {
    // Done before the directory is removed, so that the process does not stay in a deleted one.
    QDir::setCurrent(oldCurrent_);
    dir_.reset();
}

void TestZDirOptionsDlg::showsAbbreviations() {
    DirOptionsBuffer buffer = paths_;
    ZDirOptionsDlg dlg(nullptr, buffer);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Path Options"));
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        QLineEdit* field = Field(dlg, i);
        QVERIFY(field);
        QCOMPARE(field->text(), AbbreviatePath(paths_[i], 30));
        // The comparison above would also pass if AbbreviatePath returned its input unchanged;
        // this proves that something was cut.
        QVERIFY(field->text().startsWith(QLatin1String("/...")));
        QVERIFY(field->isReadOnly());
        QVERIFY(!field->isEnabled());
    }
}

// The number serves as index into ChangeIds, EditIds, kCaptions and the buffer alike.
void TestZDirOptionsDlg::okAfterOneChange_data() {
    QTest::addColumn<int>("field");
    QTest::newRow("StartUp") << 0;
    QTest::newRow("Temp") << 1;
    QTest::newRow("UnZip") << 2;
}

void TestZDirOptionsDlg::okAfterOneChange() {
    QFETCH(int, field);
    const auto i = std::size_t(field);
    DirOptionsBuffer buffer = paths_;
    // Only the row under test points below root_. Its path root_/chosen/not/there makes the
    // chooser open at root_/chosen, and OK there returns that; the other two rows must come back
    // in full although their fields show abbreviations.
    buffer[i] = Missing();
    DirOptionsBuffer expected = paths_;
    expected[i] = root_ + "/chosen";
    ZDirOptionsDlg dlg(nullptr, buffer);
    QString caption;
    QString shown;
    const int result = RunDriven(dlg, [&](QDialog& d) {
        // The step has to exist before the click, because the chooser runs its own modal loop
        // inside Click and returns only once it is closed.
        ModalStep chooser(QStringLiteral("XPathDialog"), [&caption](QDialog& c) {
            caption = c.windowTitle();
            Click(c, 1);
        });
        Click(d, ZDirOptionsDlg::ChangeIds[i]);
        QVERIFY(chooser.Ran());
        // Read while the dialog is still up, so this tests the refresh of the field and not the
        // buffer.
        shown = Field(d, i)->text();
        Click(d, 1);
    });
    QCOMPARE(result, 1);
    QCOMPARE(caption, kCaptions[field]);
    QCOMPARE(shown, AbbreviatePath(root_ + "/chosen", 30));
    // Compares all three paths, so a change that landed in the wrong row fails too.
    QCOMPARE(buffer, expected);
}

void TestZDirOptionsDlg::chooserCancelKeepsTheField() {
    DirOptionsBuffer buffer = paths_;
    buffer[1] = Missing();
    ZDirOptionsDlg dlg(nullptr, buffer);
    QString shown;
    const int result = RunDriven(dlg, [&](QDialog& d) {
        ModalStep chooser(QStringLiteral("XPathDialog"), [](QDialog& c) { Click(c, 2); });
        Click(d, ZDirOptionsDlg::ChangeIds[1]);
        QVERIFY(chooser.Ran());
        shown = Field(d, 1)->text();
        // OK after the cancelled chooser makes the dialog write its paths back; only then could an
        // abbreviation reach the buffer.
        Click(d, 1);
    });
    QCOMPARE(result, 1);
    QCOMPARE(shown, AbbreviatePath(Missing(), 30));
    QCOMPARE(buffer[1], Missing()); // the full path, not what the field showed
}

void TestZDirOptionsDlg::cancelWritesNothing() {
    DirOptionsBuffer buffer = paths_;
    buffer[1] = Missing();
    const DirOptionsBuffer before = buffer;
    ZDirOptionsDlg dlg(nullptr, buffer);
    const int result = RunDriven(dlg, [](QDialog& d) {
        // The chooser is accepted here, so the dialog holds a changed path when Cancel is clicked;
        // without that change the test would prove nothing.
        ModalStep chooser(QStringLiteral("XPathDialog"), [](QDialog& c) { Click(c, 1); });
        Click(d, ZDirOptionsDlg::ChangeIds[1]);
        QVERIFY(chooser.Ran());
        Click(d, 2);
    });
    QCOMPARE(result, 2);
    QCOMPARE(buffer, before);
}

void TestZDirOptionsDlg::helpOpensTheIndex() {
    DirOptionsBuffer buffer = paths_;
    ZDirOptionsDlg dlg(nullptr, buffer);
    QVERIFY(HelpButtonShowsTheBook(dlg));
}

// The number is both the button to click and the result EditDirectories must return.
void TestZDirOptionsDlg::editDirectories_data() {
    QTest::addColumn<int>("button");
    QTest::newRow("OK") << 1;
    QTest::newRow("Cancel") << 2;
}

void TestZDirOptionsDlg::editDirectories() {
    QFETCH(int, button);
    DirectorySettings settings;
    settings.StartUpPath = paths_[0];
    settings.TempPath = paths_[1];
    settings.UnZipPath = Missing();
    QStringList shown;
    // EditDirectories creates and runs the dialog itself, so the step waits for it by name;
    // RunDriven would need the dialog in hand.
    ModalStep step(QStringLiteral("ZDirOptionsDlg"), [&shown, &settings, button](QDialog& d) {
        for (std::size_t i = 0; i < 3; ++i)
            shown.append(Field(d, i)->text());
        // Written meanwhile: OK puts back what the dialog holds, Cancel writes nothing at all.
        settings.StartUpPath = QStringLiteral("/changed/meanwhile");
        ModalStep chooser(QStringLiteral("XPathDialog"), [](QDialog& c) { Click(c, 1); });
        Click(d, ZDirOptionsDlg::ChangeIds[2]);
        QVERIFY(chooser.Ran());
        Click(d, button);
    });
    QCOMPARE(ZDirOptionsDlg::EditDirectories(nullptr, settings), button);
    QVERIFY(step.Ran());
    // The fields in the order start-up, temporary, unzip.
    QCOMPARE(shown, (QStringList{AbbreviatePath(paths_[0], 30), AbbreviatePath(paths_[1], 30),
                                 AbbreviatePath(Missing(), 30)}));
    // With OK the start-up path held by the dialog replaces "/changed/meanwhile"; with Cancel that
    // later value survives.
    QCOMPARE(settings.StartUpPath, button == 1 ? paths_[0] : QStringLiteral("/changed/meanwhile"));
    QCOMPARE(settings.TempPath, paths_[1]);
    QCOMPARE(settings.UnZipPath, button == 1 ? root_ + "/chosen" : Missing());
}

void TestZDirOptionsDlg::dropsOffWhileItExists() {
    QWidget frame, viewport;
    DropSwitch::Install(&frame, {&viewport, &frame});
    {
        DirOptionsBuffer buffer = paths_;
        // The dialog gets only the frame as its parent, yet the viewport must be switched too,
        // since both were registered by Install. It is never run: constructing it is enough to
        // turn the drops off, and leaving the block destroys it and turns them on again.
        ZDirOptionsDlg dlg(&frame, buffer);
        QVERIFY(!frame.acceptDrops());
        QVERIFY(!viewport.acceptDrops());
    }
    QVERIFY(frame.acceptDrops());
    QVERIFY(viewport.acceptDrops());
}

QTEST_MAIN(TestZDirOptionsDlg)
#include "tst_ZDirOptionsDlg.moc"
