// SPDX-License-Identifier: MIT
// The template dialog base: build, control lookup, transfer, OK/Cancel/Help, the drop guard.
#include "platform/TemplateDialog.h"

#include "platform/DropGuard.h"
#include "platform/DropSwitch.h"
#include "platform/HelpWindow.h"
#include "platform/MessageBox.h"
#include "platform/MessageBoxResponderScope.h"
#include "tests/platform/DialogDriver.h"
#include "tests/platform/HelpBookFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

constexpr int kKeep = 10;
constexpr int kName = 11;
constexpr int kMore = 30; // a button of this dialog's own

DialogTemplateData SmallTemplate() {
    using C = DialogControl;
    const unsigned tab = dlg::WS_TABSTOP;
    return {
        900,
        "Small",
        "MS Sans Serif",
        8,
        400,
        QRect(0, 0, 160, 64),
        {
            {kKeep, C::CheckBox, "&Keep", dlg::BS_AUTOCHECKBOX | tab, QRect(5, 5, 80, 12), false},
            {kName, C::Edit, "", dlg::ES_AUTOHSCROLL | tab, QRect(5, 20, 80, 12), false},
            {kMore, C::PushButton, "&More", tab, QRect(5, 40, 50, 14), false},
            {1, C::DefPushButton, "OK", tab, QRect(100, 5, 50, 14), false},
            {2, C::PushButton, "Cancel", tab, QRect(100, 22, 50, 14), false},
            {988, C::PushButton, "Help", tab, QRect(100, 39, 50, 14), false},
        }};
}

struct Buffer {
    bool keep;
    QString name;
};

// A dialog on the small template with a two-field transfer buffer; it counts its hooks.
class SmallDialog : public TemplateDialog {
public:
    SmallDialog(QWidget* parent, Buffer& buffer, Drops drops = Drops::Untouched,
                const QString& helpFile = {}, bool setUp = true)
        : TemplateDialog(parent, SmallTemplate(), drops, helpFile), buffer_(buffer) {
        if (setUp)
            SetupWindow();
    }

    void Command(int id) override {
        if (id == kMore)
            ++mores;
        else
            TemplateDialog::Command(id);
    }

    int ins = 0;
    int outs = 0;
    int mores = 0;
    bool mayClose = true;

protected:
    void TransferIn() override {
        ++ins;
        Control<QCheckBox>(kKeep)->setChecked(buffer_.keep);
        Control<QLineEdit>(kName)->setText(buffer_.name);
    }
    void TransferOut() override {
        ++outs;
        buffer_.keep = Control<QCheckBox>(kKeep)->isChecked();
        buffer_.name = Control<QLineEdit>(kName)->text();
    }
    bool CanClose() override { return mayClose; }

private:
    Buffer& buffer_;
};

// Edits the dialog's controls the way a user would.
void ChangeControls(QDialog& dlg) {
    Click(dlg, kKeep);
    auto* edit = qobject_cast<QLineEdit*>(DialogBuilder::Control(&dlg, kName));
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClicks(edit, "new");
}

} // namespace

class TestTemplateDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buildsAndFindsControlsByNumberAndKind();
    void unknownTemplateGivesAnEmptyDialog();
    void setupTransfersInOnce();
    void showingSetsUpADialogNotYetSetUp();
    void endings_data();
    void endings();
    void okWaitsForCanClose();
    void ownCommandsReachTheDerivedDialog();
    void helpOpensTheGivenBook();
    void helpWithoutABookDoesNothing();
    void dropsOffWhileAGuardedDialogExists_data();
    void dropsOffWhileAGuardedDialogExists();
    void nestedGuardsTurnDropsOnWithTheLast();
    void guardFindsTheSwitchThroughOwningDialogs();
    void guardWithoutSwitchDoesNothing();
    void guardOutlivingItsFrame();
};

void TestTemplateDialog::buildsAndFindsControlsByNumberAndKind() {
    Buffer buffer{false, {}};
    SmallDialog dlg(nullptr, buffer);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Small"));
    QVERIFY(dlg.Control<QCheckBox>(kKeep));
    QCOMPARE(dlg.Control<QCheckBox>(kKeep)->text(), QStringLiteral("&Keep"));
    QVERIFY(dlg.Control<QLineEdit>(kName));
    QCOMPARE(dlg.Control(988), DialogBuilder::Control(&dlg, 988));
    QCOMPARE(dlg.Control<QPushButton>(988)->text(), QStringLiteral("Help"));
    QVERIFY(!dlg.Control<QLineEdit>(kKeep)); // there, but another kind
    QVERIFY(!dlg.Control(12345));
    QCOMPARE(dlg.findChild<QWidget*>(QStringLiteral("ctl11")), dlg.Control(kName));
}

void TestTemplateDialog::unknownTemplateGivesAnEmptyDialog() {
    TemplateDialog dlg(nullptr, 4321, TemplateDialog::Drops::Untouched);
    QVERIFY(DialogBuilder::Controls(&dlg).empty());
    QVERIFY(!dlg.Control(1));
}

void TestTemplateDialog::setupTransfersInOnce() {
    Buffer buffer{true, QStringLiteral("old")};
    SmallDialog dlg(nullptr, buffer);
    QVERIFY(dlg.IsSetUp());
    QCOMPARE(dlg.ins, 1);
    QVERIFY(dlg.Control<QCheckBox>(kKeep)->isChecked());
    QCOMPARE(dlg.Control<QLineEdit>(kName)->text(), QStringLiteral("old"));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.ins, 1); // showing does not transfer again
    QCOMPARE(dlg.outs, 0);
}

void TestTemplateDialog::showingSetsUpADialogNotYetSetUp() {
    Buffer buffer{true, QStringLiteral("late")};
    SmallDialog dlg(nullptr, buffer, TemplateDialog::Drops::Untouched, {}, false);
    QVERIFY(!dlg.IsSetUp());
    QCOMPARE(dlg.ins, 0);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(dlg.IsSetUp());
    QCOMPARE(dlg.ins, 1);
    QCOMPARE(dlg.Control<QLineEdit>(kName)->text(), QStringLiteral("late"));
}

void TestTemplateDialog::endings_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("written");
    QTest::newRow("OK") << "ok" << 1 << true;
    QTest::newRow("Cancel") << "cancel" << 2 << false;
    QTest::newRow("Escape") << "escape" << 2 << false;
    QTest::newRow("close request") << "close" << 2 << false;
}

void TestTemplateDialog::endings() {
    QFETCH(QString, how);
    QFETCH(int, result);
    QFETCH(bool, written);
    Buffer buffer{false, QStringLiteral("old")};
    SmallDialog dlg(nullptr, buffer);
    const int ended = RunDriven(dlg, [how](QDialog& d) {
        ChangeControls(d);
        if (how == "ok")
            Click(d, 1);
        else if (how == "cancel")
            Click(d, 2);
        else if (how == "escape")
            QTest::keyClick(&d, Qt::Key_Escape);
        else
            d.close();
    });
    QCOMPARE(ended, result);
    QCOMPARE(dlg.outs, written ? 1 : 0);
    QCOMPARE(buffer.keep, written);
    QCOMPARE(buffer.name, written ? QStringLiteral("new") : QStringLiteral("old"));
}

void TestTemplateDialog::okWaitsForCanClose() {
    Buffer buffer{false, QStringLiteral("old")};
    SmallDialog dlg(nullptr, buffer);
    dlg.mayClose = false;
    bool stayedOpen = false;
    const int ended = RunDriven(dlg, [&stayedOpen](QDialog& d) {
        ChangeControls(d);
        Click(d, 1);
        stayedOpen = d.isVisible();
        Click(d, 2);
    });
    QVERIFY(stayedOpen);
    QCOMPARE(ended, 2);
    QCOMPARE(dlg.outs, 0);
    QCOMPARE(buffer.name, QStringLiteral("old"));
}

void TestTemplateDialog::ownCommandsReachTheDerivedDialog() {
    Buffer buffer{false, {}};
    SmallDialog dlg(nullptr, buffer);
    const int ended = RunDriven(dlg, [](QDialog& d) {
        Click(d, kMore);
        Click(d, kMore);
        Click(d, 1);
    });
    QCOMPARE(dlg.mores, 2);
    QCOMPARE(ended, 1);
}

void TestTemplateDialog::helpOpensTheGivenBook() {
    QTemporaryDir dir;
    QVERIFY(WriteHelpBook(dir, QStringLiteral("smallbook"),
                          "<html><body>Small contents</body></html>"));
    Buffer buffer{false, {}};
    SmallDialog dlg(nullptr, buffer, TemplateDialog::Drops::Untouched,
                    QStringLiteral("smallbook.hlp"));
    QString shown;
    bool stayedOpen = false;
    const int ended = RunDriven(dlg, [&](QDialog& d) {
        Click(d, 988);
        if (HelpWindow* help = HelpWindow::Current())
            shown = help->toPlainText();
        stayedOpen = d.isVisible();
        d.done(2);
    });
    QCOMPARE(ended, 2);
    QVERIFY(stayedOpen);
    QCOMPARE(shown, QStringLiteral("Small contents"));
    HelpWindow::Run(nullptr, QStringLiteral("smallbook.hlp"), HelpWindow::Quit);
    qunsetenv("QUILLBOX_HELP_DIR");
    QTRY_VERIFY(!HelpWindow::Current());
}

void TestTemplateDialog::helpWithoutABookDoesNothing() {
    int boxes = 0; // a search for a book would report it missing in a box
    Buffer buffer{false, {}};
    SmallDialog dlg(nullptr, buffer);
    bool stayedOpen = false;
    int ended = 0;
    {
        const MessageBoxResponderScope count([&boxes](const MessageBoxCall&) {
            ++boxes;
            return mb::IDOK;
        });
        ended = RunDriven(dlg, [&stayedOpen](QDialog& d) {
            Click(d, 988);
            stayedOpen = d.isVisible();
            d.done(2);
        });
    }
    QCOMPARE(ended, 2);
    QVERIFY(stayedOpen);
    QVERIFY(!HelpWindow::Current());
    QCOMPARE(boxes, 0);
    QCOMPARE(dlg.outs, 0);
}

void TestTemplateDialog::dropsOffWhileAGuardedDialogExists_data() {
    QTest::addColumn<bool>("guarded");
    QTest::newRow("drops off while it exists") << true;
    QTest::newRow("drops untouched") << false;
}

void TestTemplateDialog::dropsOffWhileAGuardedDialogExists() {
    QFETCH(bool, guarded);
    QWidget frame, viewport;
    DropSwitch* sw = DropSwitch::Install(&frame, {&viewport, &frame});
    QVERIFY(frame.acceptDrops() && viewport.acceptDrops());
    {
        Buffer buffer{false, {}};
        SmallDialog dlg(&frame, buffer,
                        guarded ? TemplateDialog::Drops::OffWhileExists
                                : TemplateDialog::Drops::Untouched);
        QCOMPARE(frame.acceptDrops(), !guarded);
        QCOMPARE(viewport.acceptDrops(), !guarded);
        QCOMPARE(sw->Holds(), guarded ? 1 : 0);
    }
    QVERIFY(frame.acceptDrops() && viewport.acceptDrops());
    QCOMPARE(sw->Holds(), 0);
}

void TestTemplateDialog::nestedGuardsTurnDropsOnWithTheLast() {
    QWidget frame, viewport;
    DropSwitch::Install(&frame, {&viewport, &frame});
    viewport.setAcceptDrops(false); // switched off by hand before any guard
    Buffer buffer{false, {}};
    auto* first = new SmallDialog(&frame, buffer, TemplateDialog::Drops::OffWhileExists);
    {
        const DropGuard inner(&frame); // as the Open dialog holds it around its run
        QVERIFY(inner.Holding());
        auto* second = new SmallDialog(&frame, buffer, TemplateDialog::Drops::OffWhileExists);
        delete first;
        QVERIFY(!frame.acceptDrops() && !viewport.acceptDrops());
        delete second;
        QVERIFY(!frame.acceptDrops() && !viewport.acceptDrops());
    }
    // On again with the last, whatever a target was before the first: the switch keeps no state.
    QVERIFY(frame.acceptDrops() && viewport.acceptDrops());
}

void TestTemplateDialog::guardFindsTheSwitchThroughOwningDialogs() {
    QWidget frame;
    QWidget* content = new QWidget(&frame); // a view inside the frame
    DropSwitch* sw = DropSwitch::Install(&frame, {&frame});
    Buffer buffer{false, {}};
    SmallDialog outer(content, buffer); // drops untouched, like a directory chooser
    QCOMPARE(DropSwitch::Find(content), sw);
    QCOMPARE(DropSwitch::Find(&outer), sw);
    {
        SmallDialog inner(&outer, buffer, TemplateDialog::Drops::OffWhileExists);
        QVERIFY(!frame.acceptDrops());
    }
    QVERIFY(frame.acceptDrops());
    // Installing again replaces the first switch.
    DropSwitch* again = DropSwitch::Install(&frame, {&frame});
    QCOMPARE(DropSwitch::Find(content), again);
    QCOMPARE(frame.findChildren<DropSwitch*>().size(), 1);
}

void TestTemplateDialog::guardWithoutSwitchDoesNothing() {
    QWidget frame;
    frame.setAcceptDrops(true);
    QVERIFY(!DropSwitch::Find(&frame));
    QVERIFY(!DropSwitch::Find(nullptr));
    const DropGuard none(nullptr);
    QVERIFY(!none.Holding());
    Buffer buffer{false, {}};
    SmallDialog dlg(&frame, buffer, TemplateDialog::Drops::OffWhileExists);
    QVERIFY(frame.acceptDrops());
    const DropGuard unattached(&frame);
    QVERIFY(!unattached.Holding());
}

void TestTemplateDialog::guardOutlivingItsFrame() {
    auto* frame = new QWidget;
    auto* viewport = new QWidget(frame);
    DropSwitch::Install(frame, {viewport, frame});
    auto guard = std::make_unique<DropGuard>(viewport);
    QVERIFY(guard->Holding());
    QVERIFY(!frame->acceptDrops());
    delete frame; // the switch goes with it; the guard must not reach it afterwards
    QVERIFY(!guard->Holding());
    guard.reset();
}

QTEST_MAIN(TestTemplateDialog)
#include "tst_TemplateDialog.moc"
