// SPDX-License-Identifier: MIT
// UnZip Options: its template, the transfer both ways, the full path beside the abbreviation,
// "&Change >>", Cancel, Help, the hidden and forgotten password, the settings round trip and
// the drops switched off.
#include "engine/ZUnZipOptionsDlg.h"

#include "platform/DialogBuilder.h"
#include "platform/DropSwitch.h"
#include "platform/HelpWindow.h"
#include "resources/DialogTemplates.h"
#include "settings/AbbreviatePath.h"
#include "settings/ZINISettings.h"
#include "tests/platform/DialogDriver.h"
#include "tests/platform/HelpBookFixture.h"
#include "tests/settings/ModalStep.h"

#include <QAbstractButton>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <memory>

namespace {

QAbstractButton* Box(QWidget& dlg, int id) {
    return qobject_cast<QAbstractButton*>(DialogBuilder::Control(&dlg, id));
}
QLineEdit* Edit(QWidget& dlg, int id) {
    return qobject_cast<QLineEdit*>(DialogBuilder::Control(&dlg, id));
}

// The checked state of the six boxes in transfer order, as "101010".
QString BoxStates(QWidget& dlg) {
    QString states;
    for (int id : ZUnZipOptionsDlg::BoxIds) {
        QAbstractButton* box = Box(dlg, id);
        states += !box ? QLatin1Char('?') : box->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    }
    return states;
}

QString RecordBoxes(const UNZIPOPTIONSSTRUCT& o) {
    QString states;
    for (uint16_t v :
         {o.ExtractBox, o.FreshenBox, o.UpdateBox, o.RestoreBox, o.OverwriteBox, o.LfToCrLfBox})
        states += QString::number(v);
    return states;
}

// Five levels, longer than the field's 30 characters.
const QString kFiveLevels = QStringLiteral("/home/someone/Archives/Projects/Clients/OldData");

} // namespace

class TestZUnZipOptionsDlg : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void templateControls_data();
    void templateControls();
    void controlsShowTheRecord();
    void okWritesEveryControl();
    void cancelWritesNothing();
    void changeTakesTheChosenDirectory();
    void changeCancelledKeepsThePath();
    void passwordIsHiddenAndForgotten();
    void longPasswordIsCut();
    void passwordTakesCharactersNotBytes_data();
    void passwordTakesCharactersNotBytes();
    void helpOpensTheIndex();
    void actionFromSettings_data();
    void actionFromSettings();
    void roundTripStoresTheChoices();
    void roundTripCancelChangesNothing();
    void storedPathIsWhole();
    void dropsOffWhileItExists();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString root_;
};

void TestZUnZipOptionsDlg::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    root_ = QDir(dir_->path()).canonicalPath();
    QVERIFY(QDir(root_).mkpath(QStringLiteral("chosen")));
}

void TestZUnZipOptionsDlg::cleanup() {
    dir_.reset();
}

void TestZUnZipOptionsDlg::templateControls_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("rect");
    using C = DialogControl;
    const struct {
        int id;
        int kind;
        const char* text;
        QRect rect;
    } rows[] = {
        {1, C::DefPushButton, "OK", {204, 11, 50, 14}},
        {2, C::PushButton, "Cancel", {204, 29, 50, 14}},
        {988, C::PushButton, "Help", {204, 47, 50, 14}},
        {-1, C::GroupBox, "Action", {4, 6, 95, 48}},
        {20251, C::RadioButton, "&Extract files", {9, 14, 53, 12}},
        {20252, C::RadioButton, "&Freshen files", {9, 26, 53, 12}},
        {20253, C::RadioButton, "&Update files", {9, 38, 53, 12}},
        {-1, C::GroupBox, "", {4, 56, 196, 70}},
        {-1, C::LText, "UnZip Path:", {9, 66, 60, 8}},
        {20254, C::Edit, "", {9, 77, 143, 12}},
        {20255, C::PushButton, "&Change >>", {158, 76, 38, 14}},
        {-1, C::LText, "&Password:", {9, 95, 60, 10}},
        {20257, C::Edit, "", {9, 107, 74, 12}},
        {-1, C::GroupBox, "", {103, 6, 97, 48}},
        {20258, C::CheckBox, "&Restore directories", {109, 13, 85, 12}},
        {20259, C::CheckBox, "&Overwrite existing files", {109, 25, 85, 12}},
        {20260, C::CheckBox, "&Translate LF to CRLF", {109, 37, 85, 12}},
    };
    int index = 0;
    for (const auto& r : rows) {
        QTest::addRow("%d: %d", index, r.id)
            << index << r.id << r.kind << QString(r.text) << r.rect;
        ++index;
    }
}

void TestZUnZipOptionsDlg::templateControls() {
    QFETCH(int, index);
    QFETCH(int, id);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QRect, rect);
    const DialogTemplateData* t = FindDialogTemplate(20250);
    QVERIFY(t);
    QCOMPARE(t->caption, QStringLiteral("UnZip Options"));
    QCOMPARE(t->fontName, QStringLiteral("MS Sans Serif"));
    QCOMPARE(t->fontPoint, 8);
    QCOMPARE(t->rect, QRect(70, 75, 258, 133));
    QVERIFY(size_t(index) < t->controls.size());
    const DialogControl& c = t->controls.at(size_t(index));
    QCOMPARE(c.id, id);
    QCOMPARE(int(c.kind), kind);
    QCOMPARE(c.text, text);
    QCOMPARE(c.rect, rect);
    QVERIFY(!c.hidden);
}

void TestZUnZipOptionsDlg::controlsShowTheRecord() {
    UNZIPOPTIONSSTRUCT o;
    o.UpdateBox = 1;
    o.OverwriteBox = 1;
    o.PathText = kFiveLevels;
    ZUnZipOptionsDlg dlg(nullptr, o);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("UnZip Options"));
    QCOMPARE(BoxStates(dlg), QStringLiteral("001010"));
    QLineEdit* path = Edit(dlg, 20254);
    QVERIFY(path);
    QVERIFY(!path->isEnabled());
    QCOMPARE(path->text(), AbbreviatePath(kFiveLevels, 30));
    QVERIFY(path->text().startsWith(QLatin1String("/...")));
    QVERIFY(path->text().endsWith(QLatin1String("/OldData"))); // the case kept as stored
    QCOMPARE(dlg.FullPath(), kFiveLevels);
}

void TestZUnZipOptionsDlg::okWritesEveryControl() {
    UNZIPOPTIONSSTRUCT o;
    o.ExtractBox = 1;
    o.RestoreBox = 1;
    o.PathText = kFiveLevels;
    ZUnZipOptionsDlg dlg(nullptr, o);
    const int result = RunDriven(dlg, [](QDialog& d) {
        Click(d, 20252); // Freshen
        Click(d, 20258); // Restore off
        Click(d, 20260); // LF to CRLF on
        QTest::keyClicks(Edit(d, 20257), QStringLiteral("Sesam"));
        Click(d, 1);
    });
    QCOMPARE(result, 1);
    QCOMPARE(RecordBoxes(o), QStringLiteral("010001"));
    QCOMPARE(o.PathText, kFiveLevels); // never the abbreviation the edit showed
    QCOMPARE(QByteArray(o.PasswordText), QByteArray("Sesam"));
}

void TestZUnZipOptionsDlg::cancelWritesNothing() {
    UNZIPOPTIONSSTRUCT o;
    o.ExtractBox = 1;
    o.PathText = kFiveLevels;
    ZUnZipOptionsDlg dlg(nullptr, o);
    const int result = RunDriven(dlg, [](QDialog& d) {
        Click(d, 20253);
        Click(d, 20259);
        QTest::keyClicks(Edit(d, 20257), QStringLiteral("typed"));
        ModalStep chooser(QStringLiteral("XPathDialog"), [](QDialog& c) { Click(c, 1); });
        Click(d, 20255);
        QVERIFY(chooser.Ran());
        Click(d, 2);
    });
    QCOMPARE(result, 2);
    QCOMPARE(RecordBoxes(o), QStringLiteral("100000"));
    QCOMPARE(o.PathText, kFiveLevels);
    QVERIFY(!o.HasPassword());
}

void TestZUnZipOptionsDlg::changeTakesTheChosenDirectory() {
    UNZIPOPTIONSSTRUCT o;
    o.ExtractBox = 1;
    o.PathText = root_ + QStringLiteral("/chosen/not/there");
    ZUnZipOptionsDlg dlg(nullptr, o);
    QString caption, shown;
    const int result = RunDriven(dlg, [&](QDialog& d) {
        ModalStep chooser(QStringLiteral("XPathDialog"), [&caption](QDialog& c) {
            caption = c.windowTitle();
            Click(c, 1);
        });
        Click(d, 20255);
        QVERIFY(chooser.Ran());
        shown = Edit(d, 20254)->text();
        Click(d, 1);
    });
    QCOMPARE(result, 1);
    QCOMPARE(caption, QStringLiteral("UnZip Path"));
    QCOMPARE(shown, AbbreviatePath(root_ + QStringLiteral("/chosen"), 30));
    QCOMPARE(o.PathText, root_ + QStringLiteral("/chosen"));
}

void TestZUnZipOptionsDlg::changeCancelledKeepsThePath() {
    UNZIPOPTIONSSTRUCT o;
    o.ExtractBox = 1;
    o.PathText = kFiveLevels;
    ZUnZipOptionsDlg dlg(nullptr, o);
    QString shown;
    QString full;
    const int result = RunDriven(dlg, [&](QDialog& d) {
        ModalStep chooser(QStringLiteral("XPathDialog"), [](QDialog& c) { Click(c, 2); });
        Click(d, 20255);
        QVERIFY(chooser.Ran());
        shown = Edit(d, 20254)->text();
        full = static_cast<ZUnZipOptionsDlg&>(d).FullPath();
        Click(d, 1);
    });
    QCOMPARE(result, 1);
    QCOMPARE(shown, AbbreviatePath(kFiveLevels, 30));
    QCOMPARE(full, kFiveLevels);
    QCOMPARE(o.PathText, kFiveLevels);
}

void TestZUnZipOptionsDlg::passwordIsHiddenAndForgotten() {
    UNZIPOPTIONSSTRUCT o;
    o.ExtractBox = 1;
    ZUnZipOptionsDlg dlg(nullptr, o);
    QLineEdit* password = Edit(dlg, 20257);
    QVERIFY(password);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    const int result = RunDriven(dlg, [](QDialog& d) {
        QTest::keyClicks(Edit(d, 20257), QStringLiteral("geheim"));
        QVERIFY(Edit(d, 20257)->isUndoAvailable());
        Click(d, 1);
    });
    QCOMPARE(result, 1);
    QCOMPARE(QByteArray(o.PasswordText), QByteArray("geheim"));
    // The dialog still exists; its edit holds nothing typed, not even in its undo history.
    QCOMPARE(password->text(), QString());
    QVERIFY(!password->isUndoAvailable());
}

void TestZUnZipOptionsDlg::passwordTakesCharactersNotBytes_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    const QString e = QStringLiteral("é");
    const QString clef = QString::fromUcs4(U"\U0001D11E"); // outside the 16-bit plane
    QTest::newRow("40 two-byte") << e.repeated(40) << e.repeated(40);
    QTest::newRow("70 two-byte") << e.repeated(70) << e.repeated(65);
    QTest::newRow("65 four-byte") << clef.repeated(65) << clef.repeated(65);
    QTest::newRow("66 four-byte") << clef.repeated(66) << clef.repeated(65);
}

void TestZUnZipOptionsDlg::passwordTakesCharactersNotBytes() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    UNZIPOPTIONSSTRUCT o;
    ZUnZipOptionsDlg dlg(nullptr, o);
    const int result = RunDriven(dlg, [&typed, &kept](QDialog& d) {
        QLineEdit* edit = Edit(d, 20257);
        // One character at a time, each through the field's limit: typed as keys, a surrogate
        // pair (which no single key event carries) inserted as an input method would.
        for (int i = 0; i < typed.size(); ++i) {
            if (typed.at(i).isHighSurrogate()) {
                edit->insert(typed.mid(i, 2));
                ++i;
            } else {
                // As an X keyboard sends it: a key with its text, any letter at all.
                QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed.mid(i, 1));
                QApplication::sendEvent(edit, &key);
            }
        }
        QCOMPARE(edit->text(), kept);
        Click(d, 1);
    });
    QCOMPARE(result, 1);
    QCOMPARE(QByteArray(o.PasswordText), kept.toUtf8());
}

void TestZUnZipOptionsDlg::longPasswordIsCut() {
    UNZIPOPTIONSSTRUCT o;
    ZUnZipOptionsDlg dlg(nullptr, o);
    const QString typed(80, QLatin1Char('x'));
    const int result = RunDriven(dlg, [&typed](QDialog& d) {
        QTest::keyClicks(Edit(d, 20257), typed);
        QCOMPARE(Edit(d, 20257)->text().size(), 65);
        Click(d, 1);
    });
    QCOMPARE(result, 1);
    QCOMPARE(std::strlen(o.PasswordText), size_t(65));
}

void TestZUnZipOptionsDlg::helpOpensTheIndex() {
    UNZIPOPTIONSSTRUCT o;
    ZUnZipOptionsDlg dlg(nullptr, o);
    QVERIFY(HelpButtonShowsTheBook(dlg));
}

void TestZUnZipOptionsDlg::actionFromSettings_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("shown");
    QTest::newRow("0 shows Extract") << 0 << "100";
    QTest::newRow("1 Extract") << 1 << "100";
    QTest::newRow("2 Freshen") << 2 << "010";
    QTest::newRow("3 Update") << 3 << "001";
    QTest::newRow("7 shows Extract") << 7 << "100";
}

void TestZUnZipOptionsDlg::actionFromSettings() {
    QFETCH(int, action);
    QFETCH(QString, shown);
    UnZipSettings unzip;
    unzip.Action = action;
    DirectorySettings directories;
    directories.UnZipPath = kFiveLevels;
    UNZIPOPTIONSSTRUCT o;
    QString seen;
    ModalStep step(QStringLiteral("ZUnZipOptionsDlg"), [&seen](QDialog& d) {
        seen = BoxStates(d).left(3);
        Click(d, 1);
    });
    QCOMPARE(ZUnZipOptionsDlg::EditOptions(nullptr, unzip, directories, o), 1);
    QVERIFY(step.Ran());
    QCOMPARE(seen, shown);
    // OK stores the action shown: 1 for the 0 and the 7 alike.
    QCOMPARE(unzip.Action, shown == "100" ? 1 : action);
}

void TestZUnZipOptionsDlg::roundTripStoresTheChoices() {
    UnZipSettings unzip; // Action 1, LFtoCRLF 0, Overwrite 1, Restore 1
    DirectorySettings directories;
    directories.UnZipPath = root_ + QStringLiteral("/chosen/not/there");
    directories.TempPath = QStringLiteral("/temp/kept");
    UNZIPOPTIONSSTRUCT o;
    QString seen;
    ModalStep step(QStringLiteral("ZUnZipOptionsDlg"), [&seen](QDialog& d) {
        seen = BoxStates(d);
        Click(d, 20253); // Update
        Click(d, 20259); // Overwrite off
        Click(d, 20260); // LF to CRLF on
        QTest::keyClicks(Edit(d, 20257), QStringLiteral("pw"));
        ModalStep chooser(QStringLiteral("XPathDialog"), [](QDialog& c) { Click(c, 1); });
        Click(d, 20255);
        QVERIFY(chooser.Ran());
        Click(d, 1);
    });
    QCOMPARE(ZUnZipOptionsDlg::EditOptions(nullptr, unzip, directories, o), 1);
    QVERIFY(step.Ran());
    QCOMPARE(seen, QStringLiteral("100110"));
    QCOMPARE(unzip.Action, 3);
    QCOMPARE(unzip.Overwrite, 0);
    QCOMPARE(unzip.LFtoCRLF, 1);
    QCOMPARE(unzip.Restore, 1);
    QCOMPARE(directories.UnZipPath, root_ + QStringLiteral("/chosen"));
    QCOMPARE(directories.TempPath, QStringLiteral("/temp/kept"));
    // The record is the run's: the password is there, and only there.
    QCOMPARE(QByteArray(o.PasswordText), QByteArray("pw"));
    QCOMPARE(RecordBoxes(o), QStringLiteral("001101"));

    // The next showing starts from the stored choices and an empty password.
    UNZIPOPTIONSSTRUCT next;
    QString again, typed = QStringLiteral("?");
    ModalStep second(QStringLiteral("ZUnZipOptionsDlg"), [&again, &typed](QDialog& d) {
        again = BoxStates(d);
        typed = Edit(d, 20257)->text();
        Click(d, 2);
    });
    QCOMPARE(ZUnZipOptionsDlg::EditOptions(nullptr, unzip, directories, next), 2);
    QVERIFY(second.Ran());
    QCOMPARE(again, QStringLiteral("001101"));
    QCOMPARE(typed, QString());
    QVERIFY(!next.HasPassword());
}

void TestZUnZipOptionsDlg::roundTripCancelChangesNothing() {
    UnZipSettings unzip;
    unzip.Action = 7; // OK would store 1 for it
    unzip.Restore = 0;
    DirectorySettings directories;
    directories.UnZipPath = kFiveLevels;
    UNZIPOPTIONSSTRUCT o;
    ModalStep step(QStringLiteral("ZUnZipOptionsDlg"), [](QDialog& d) {
        Click(d, 20251);
        Click(d, 20258);
        Click(d, 20259);
        Click(d, 20260);
        Click(d, 2);
    });
    QCOMPARE(ZUnZipOptionsDlg::EditOptions(nullptr, unzip, directories, o), 2);
    QVERIFY(step.Ran());
    QCOMPARE(unzip.Action, 7);
    QCOMPARE(unzip.Restore, 0);
    QCOMPARE(unzip.Overwrite, 1);
    QCOMPARE(unzip.LFtoCRLF, 0);
    QCOMPARE(directories.UnZipPath, kFiveLevels);
}

void TestZUnZipOptionsDlg::storedPathIsWhole() {
    UnZipSettings unzip;
    DirectorySettings directories;
    directories.UnZipPath = kFiveLevels;
    UNZIPOPTIONSSTRUCT o;
    QString shown;
    ModalStep step(QStringLiteral("ZUnZipOptionsDlg"), [&shown](QDialog& d) {
        shown = Edit(d, 20254)->text();
        Click(d, 1);
    });
    QCOMPARE(ZUnZipOptionsDlg::EditOptions(nullptr, unzip, directories, o), 1);
    QCOMPARE(shown, AbbreviatePath(kFiveLevels, 30));
    QVERIFY(shown != kFiveLevels);
    QCOMPARE(directories.UnZipPath, kFiveLevels);
}

void TestZUnZipOptionsDlg::dropsOffWhileItExists() {
    QWidget frame, viewport;
    DropSwitch::Install(&frame, {&viewport, &frame});
    {
        UNZIPOPTIONSSTRUCT o;
        ZUnZipOptionsDlg dlg(&frame, o);
        QVERIFY(!frame.acceptDrops());
        QVERIFY(!viewport.acceptDrops());
    }
    QVERIFY(frame.acceptDrops());
    QVERIFY(viewport.acceptDrops());
}

QTEST_MAIN(TestZUnZipOptionsDlg)
#include "tst_ZUnZipOptionsDlg.moc"
