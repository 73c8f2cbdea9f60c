// SPDX-License-Identifier: MIT
// Dialogs built from templates: control numbers, geometry in dialog units, commands, groups.
#include "platform/DialogBuilder.h"
#include "platform/ListBox.h"
#include "resources/DialogTemplates.h"
#include "resources/ResourceImages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

// A form with one control of most kinds, to see what the builder makes of each.
DialogTemplateData SampleTemplate() {
    using C = DialogControl;
    return {
        777,
        "Sample",
        "MS Sans Serif",
        8,
        700,
        QRect(10, 10, 200, 140),
        {
            {-1, C::GroupBox, "Action", 0, QRect(4, 6, 95, 48), false},
            {11, C::RadioButton, "&One", dlg::BS_AUTORADIOBUTTON | dlg::WS_GROUP,
             QRect(9, 14, 53, 12), false},
            {12, C::RadioButton, "&Two", dlg::BS_AUTORADIOBUTTON, QRect(9, 26, 53, 12), false},
            {13, C::RadioButton, "T&hree", dlg::BS_AUTORADIOBUTTON | dlg::WS_GROUP,
             QRect(9, 38, 53, 12), false},
            {-1, C::LText, "&Password:", 0, QRect(9, 60, 60, 10), false},
            {20, C::Edit, "", dlg::ES_PASSWORD | dlg::ES_AUTOHSCROLL, QRect(9, 72, 74, 12), false},
            {21, C::Edit, "fixed", dlg::ES_READONLY | dlg::WS_DISABLED, QRect(9, 86, 74, 12),
             false},
            {30, C::CheckBox, "&Restore", dlg::BS_AUTOCHECKBOX, QRect(109, 13, 85, 12), false},
            {31, C::ComboBox, "", dlg::CBS_DROPDOWNLIST, QRect(109, 30, 85, 40), false},
            {32, C::ComboBox, "", dlg::CBS_DROPDOWN, QRect(109, 45, 85, 40), false},
            {40, C::ListBox, "", dlg::WS_VSCROLL, QRect(109, 60, 85, 40), false},
            {1, C::DefPushButton, "OK", dlg::WS_TABSTOP, QRect(40, 120, 50, 14), false},
            {2, C::PushButton, "Cancel", dlg::WS_TABSTOP, QRect(100, 120, 50, 14), false},
        }};
}

QWidget* Ctl(QDialog& dlg, int id) {
    QWidget* w = DialogBuilder::Control(&dlg, id);
    if (!w)
        qWarning("no control %d", id);
    return w;
}

} // namespace

class TestDialogBuilder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void meterTemplates_data();
    void meterTemplates();
    void lookupAcrossTables();
    void dialogUnitsToPixels();
    void buildsControlsByNumberInOrder();
    void controlKindsAndStyles();
    void radioGroupsFollowGroupStyle();
    void groupFrameHoldsItsControls();
    void iconsAndFramesAreDrawn();
    void mnemonicGoesToNextControl();
    void tabOrderIsCreationOrder();
    void buttonsCallHookAndNeverClose();
    void escapeAndCloseRequestAreCancel();
};

void TestDialogBuilder::meterTemplates_data() {
    QTest::addColumn<int>("dialog");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("hidden");
    using C = DialogControl;
    const QString meter = "<<Meter>>";
    QTest::newRow("20300 cancel") << 20300 << 0 << 2 << int(C::DefPushButton) << "Cancel"
                                  << QRect(64, 60, 50, 14) << false;
    QTest::newRow("20300 upper mark")
        << 20300 << 1 << 20301 << int(C::Static) << meter << QRect(9, 15, 160, 12) << true;
    QTest::newRow("20300 lower mark")
        << 20300 << 2 << 20302 << int(C::Static) << meter << QRect(9, 43, 160, 12) << true;
    QTest::newRow("20300 upper line")
        << 20300 << 3 << 20501 << int(C::LText) << "" << QRect(9, 5, 160, 8) << false;
    QTest::newRow("20300 lower line")
        << 20300 << 4 << 20303 << int(C::LText) << "" << QRect(9, 33, 160, 8) << false;
    QTest::newRow("20600 cancel") << 20600 << 0 << 2 << int(C::DefPushButton) << "Cancel"
                                  << QRect(64, 40, 50, 14) << false;
    QTest::newRow("20600 mark") << 20600 << 1 << 20302 << int(C::Static) << meter
                                << QRect(9, 22, 160, 12) << true;
    QTest::newRow("20600 line") << 20600 << 2 << 20501 << int(C::LText) << "" << QRect(9, 4, 160, 8)
                                << false;
}

void TestDialogBuilder::meterTemplates() {
    QFETCH(int, dialog);
    QFETCH(int, index);
    QFETCH(int, id);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QRect, rect);
    QFETCH(bool, hidden);
    const DialogTemplateData* t = FindDialogTemplate(dialog);
    QVERIFY(t);
    QCOMPARE(t->caption, QString());
    QCOMPARE(t->fontName, QString("MS Sans Serif"));
    QCOMPARE(t->fontPoint, 8);
    QCOMPARE(t->rect, dialog == 20300 ? QRect(70, 75, 179, 78) : QRect(70, 75, 179, 59));
    QCOMPARE(int(t->controls.size()), dialog == 20300 ? 5 : 3);
    const DialogControl& c = t->controls.at(size_t(index));
    QCOMPARE(c.id, id);
    QCOMPARE(int(c.kind), kind);
    QCOMPARE(c.text, text);
    QCOMPARE(c.rect, rect);
    QCOMPARE(c.hidden, hidden);
}

void TestDialogBuilder::lookupAcrossTables() {
    QVERIFY(FindDialogTemplate(20300) == &MeterDialogTemplates().at(0));
    QVERIFY(!FindDialogTemplate(12345));
    for (const auto* table : {&MeterDialogTemplates(), &EngineDialogTemplates(),
                              &ShellDialogTemplates(), &ViewDialogTemplates()}) {
        for (const DialogTemplateData& t : *table)
            QCOMPARE(FindDialogTemplate(t.id), &t);
    }
}

void TestDialogBuilder::dialogUnitsToPixels() {
    const QFont font = DialogBuilder::TemplateFont(*FindDialogTemplate(20600));
    const QSize base = DialogBuilder::BaseUnits(font);
    QVERIFY(base.width() > 0 && base.height() > 0);
    // Four units across are one average character, eight down one character height.
    QCOMPARE(DialogBuilder::ToPixels(font, QRect(4, 8, 40, 16)),
             QRect(base.width(), base.height(), 10 * base.width(), 2 * base.height()));
    const QRect r = DialogBuilder::ToPixels(font, QRect(9, 4, 160, 8));
    QCOMPARE(r.width(), 40 * base.width());
    QCOMPARE(r.x(), (9 * base.width() + 2) / 4);
    QCOMPARE(r.y(), (4 * base.height() + 4) / 8);
    // The font the system lacks falls back, keeping its size.
    QCOMPARE(font.pointSize(), 8);
    QVERIFY(!QFontInfo(font).family().isEmpty());
}

void TestDialogBuilder::buildsControlsByNumberInOrder() {
    const DialogTemplateData& t = *FindDialogTemplate(20300);
    QDialog dlg;
    DialogBuilder::Build(&dlg, t);
    const QFont font = dlg.font();
    QCOMPARE(dlg.size(), DialogBuilder::ToPixels(font, t.rect).size());
    QCOMPARE(dlg.minimumSize(), dlg.maximumSize());
    std::vector<QWidget*> made = DialogBuilder::Controls(&dlg);
    QCOMPARE(made.size(), t.controls.size());
    for (size_t i = 0; i < made.size(); ++i) {
        const DialogControl& c = t.controls[i];
        QCOMPARE(made[i], DialogBuilder::Control(&dlg, c.id));
        QCOMPARE(made[i]->objectName(), QString("ctl%1").arg(c.id));
        QCOMPARE(made[i]->property("controlId").toInt(), c.id);
        QCOMPARE(made[i]->geometry(), DialogBuilder::ToPixels(font, c.rect));
    }
    QVERIFY(!DialogBuilder::Control(&dlg, 9999));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* cancel = qobject_cast<QPushButton*>(Ctl(dlg, 2));
    QVERIFY(cancel && cancel->isDefault() && cancel->text() == "Cancel");
    QVERIFY(!Ctl(dlg, 20301)->isVisible());
    QVERIFY(!Ctl(dlg, 20302)->isVisible());
    QVERIFY(Ctl(dlg, 20501)->isVisible());
    QVERIFY(qobject_cast<QLabel*>(Ctl(dlg, 20303)));
    QCOMPARE(dlg.windowTitle(), QString());
}

void TestDialogBuilder::controlKindsAndStyles() {
    QDialog dlg;
    DialogBuilder::Build(&dlg, SampleTemplate());
    QCOMPARE(dlg.windowTitle(), QString("Sample"));
    QCOMPARE(dlg.font().weight(), QFont::Bold);
    auto* password = qobject_cast<QLineEdit*>(Ctl(dlg, 20));
    QVERIFY(password);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QVERIFY(!password->isReadOnly() && password->isEnabled());
    auto* fixed = qobject_cast<QLineEdit*>(Ctl(dlg, 21));
    QVERIFY(fixed && fixed->isReadOnly() && !fixed->isEnabled());
    QCOMPARE(fixed->text(), QString("fixed"));
    QVERIFY(qobject_cast<QCheckBox*>(Ctl(dlg, 30)));
    auto* list = qobject_cast<QComboBox*>(Ctl(dlg, 31));
    auto* editable = qobject_cast<QComboBox*>(Ctl(dlg, 32));
    QVERIFY(list && !list->isEditable() && editable && editable->isEditable());
    QVERIFY(qobject_cast<ListBox*>(Ctl(dlg, 40)));
    auto* group = qobject_cast<QGroupBox*>(Ctl(dlg, -1));
    QVERIFY(group);
    QCOMPARE(group->title(), QString("Action"));
    QVERIFY(qobject_cast<QPushButton*>(Ctl(dlg, 1))->isDefault());
    QVERIFY(!qobject_cast<QPushButton*>(Ctl(dlg, 2))->isDefault());
}

void TestDialogBuilder::radioGroupsFollowGroupStyle() {
    QDialog dlg;
    DialogBuilder::Build(&dlg, SampleTemplate());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* one = qobject_cast<QRadioButton*>(Ctl(dlg, 11));
    auto* two = qobject_cast<QRadioButton*>(Ctl(dlg, 12));
    auto* three = qobject_cast<QRadioButton*>(Ctl(dlg, 13));
    QVERIFY(one && two && three);
    // Radio buttons take clicks on their indicator and text only: click the indicator.
    auto indicator = [](QWidget* w) { return QPoint(6, w->height() / 2); };
    QTest::mouseClick(one, Qt::LeftButton, {}, indicator(one));
    QTest::mouseClick(three, Qt::LeftButton, {}, indicator(three));
    QVERIFY(one->isChecked() && three->isChecked()); // two groups
    QTest::mouseClick(two, Qt::LeftButton, {}, indicator(two));
    QVERIFY(two->isChecked() && !one->isChecked() && three->isChecked());
    // The group box lies under the buttons it frames.
    QCOMPARE(dlg.childAt(two->geometry().topLeft() + indicator(two)), two);
}

void TestDialogBuilder::groupFrameHoldsItsControls() {
    QDialog dlg;
    DialogBuilder::Build(&dlg, SampleTemplate());
    auto* group = qobject_cast<QGroupBox*>(Ctl(dlg, -1));
    QVERIFY(group);
    const QRect content = group->contentsRect().translated(group->pos());
    for (int id : {11, 12, 13})
        QVERIFY2(content.contains(Ctl(dlg, id)->geometry()), qPrintable(QString::number(id)));
    // The frame grows only as far as it must: it keeps its place across the dialog.
    const QRect units = DialogBuilder::ToPixels(dlg.font(), QRect(4, 6, 95, 48));
    QCOMPARE(group->geometry().left(), units.left());
    QCOMPARE(group->geometry().width(), units.width());
    QVERIFY(group->geometry().top() >= 0);
    QVERIFY(group->geometry().top() <= units.top());
    // Controls outside the frame keep their template places.
    QCOMPARE(Ctl(dlg, 30)->geometry(), DialogBuilder::ToPixels(dlg.font(), QRect(109, 13, 85, 12)));
}

void TestDialogBuilder::iconsAndFramesAreDrawn() {
    using C = DialogControl;
    const DialogTemplateData t{
        778,
        "Marks",
        "MS Sans Serif",
        8,
        400,
        QRect(0, 0, 120, 60),
        {
            {-1, C::Icon, "1002", 0, QRect(2, 2, 10, 10), false},
            {-1, C::Static, "", dlg::SS_BLACKFRAME, QRect(0, 36, 120, 1), false},
            {50, C::Static, "mark", 0, QRect(30, 2, 40, 12), false},
        }};
    QDialog dlg;
    DialogBuilder::Build(&dlg, t);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const std::vector<QWidget*> made = DialogBuilder::Controls(&dlg);
    auto* icon = qobject_cast<QLabel*>(made.at(0));
    QVERIFY(icon);
    QCOMPARE(icon->text(), QString());
    QCOMPARE(icon->pixmap().toImage(), ResourceIcon(1002).pixmap(32, 32).toImage());
    QCOMPARE(icon->size(), QSize(32, 32)); // the icon's size, not the template's
    QVERIFY(qobject_cast<QFrame*>(made.at(1)) && !qobject_cast<QLabel*>(made.at(1)));
    const QImage img = dlg.grab().toImage();
    const QRgb ink = dlg.palette().color(QPalette::WindowText).rgb();
    for (int x : {0, 60, made.at(1)->width() - 1})
        QCOMPARE(img.pixel(x, made.at(1)->y()), ink);
    // Any other static control stays a label with its text.
    auto* plain = qobject_cast<QLabel*>(made.at(2));
    QVERIFY(plain);
    QCOMPARE(plain->text(), QString("mark"));
}

void TestDialogBuilder::mnemonicGoesToNextControl() {
    QDialog dlg;
    DialogBuilder::Build(&dlg, SampleTemplate());
    QLabel* label = nullptr;
    for (QLabel* l : dlg.findChildren<QLabel*>()) {
        if (l->text() == "&Password:")
            label = l;
    }
    QVERIFY(label);
    QCOMPARE(label->buddy(), Ctl(dlg, 20));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::keyClick(&dlg, Qt::Key_P, Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget(), Ctl(dlg, 20));
}

void TestDialogBuilder::tabOrderIsCreationOrder() {
    QDialog dlg;
    DialogBuilder::Build(&dlg, SampleTemplate());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    Ctl(dlg, 20)->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), Ctl(dlg, 20));
    // 21 is disabled; then the check box, the two combo boxes, the list, the buttons.
    for (int id : {30, 31, 32, 40, 1, 2}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Ctl(dlg, id));
    }
}

void TestDialogBuilder::buttonsCallHookAndNeverClose() {
    QDialog dlg;
    DialogBuilder::Build(&dlg, *FindDialogTemplate(20600));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QWidget* cancel = Ctl(dlg, 2);
    QTest::mouseClick(cancel, Qt::LeftButton); // no hook yet: nothing happens
    QVERIFY(dlg.isVisible());
    std::vector<int> commands;
    DialogBuilder::SetCommandHook(&dlg, [&](int id) { commands.push_back(id); });
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(commands == std::vector<int>({2, 2}));
    QVERIFY(dlg.isVisible());
    // Enter presses the default button.
    QTest::keyClick(&dlg, Qt::Key_Return);
    QCOMPARE(commands.size(), size_t(3));
    QVERIFY(dlg.isVisible());
}

void TestDialogBuilder::escapeAndCloseRequestAreCancel() {
    QDialog dlg;
    DialogBuilder::Build(&dlg, *FindDialogTemplate(20300));
    std::vector<int> commands;
    DialogBuilder::SetCommandHook(&dlg, [&](int id) { commands.push_back(id); });
    bool stillOpen = false;
    QTimer::singleShot(0, &dlg, [&] {
        QTest::keyClick(&dlg, Qt::Key_Escape);
        dlg.close(); // the window's close request
        stillOpen = dlg.isVisible();
        dlg.done(1); // only the run ends the dialog
    });
    QTimer::singleShot(60000, &dlg, [&] { dlg.done(99); }); // watchdog
    QCOMPARE(dlg.exec(), 1);
    QVERIFY(stillOpen);
    QVERIFY(commands == std::vector<int>({2, 2}));
}

QTEST_MAIN(TestDialogBuilder)
#include "tst_DialogBuilder.moc"
