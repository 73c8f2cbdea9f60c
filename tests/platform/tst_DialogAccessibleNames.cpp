// SPDX-License-Identifier: MIT
// The names a screen reader gives the fields of dialogs built from templates: their labels'.
#include "platform/DialogBuilder.h"

#include "resources/DialogTemplates.h"

#include <QAccessible>
#include <QDialog>
#include <QLabel>
#include <QTest>

class TestDialogAccessibleNames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fieldsAreNamedByTheirLabels_data() {
        QTest::addColumn<int>("dialog");
        QTest::addColumn<int>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label"); // the label that is the field's buddy; "" for none
        // UnZip Options: a plain label and one with a mnemonic.
        QTest::newRow("unzip path") << 20250 << 20254 << "UnZip Path:"
                                    << "UnZip Path:";
        QTest::newRow("password") << 20250 << 20257 << "Password:"
                                  << "&Password:";
        // Path Options: each path field sits in a titled group box.
        QTest::newRow("start up") << 20150 << 20151 << "Start Up"
                                  << "";
        QTest::newRow("temporary") << 20150 << 20153 << "Temporary"
                                   << "";
        QTest::newRow("unzip") << 20150 << 20254 << "UnZip"
                               << "";
        // Create Directory: the name field follows "Name:", not the path display before it.
        QTest::newRow("new name") << 20010 << 101 << "Name:"
                                  << "Name:";
        // The directory chooser: an edit, a list and a combo box.
        QTest::newRow("chooser path") << 20400 << 20412 << "Path:"
                                      << "Path:";
        QTest::newRow("directories") << 20400 << 1121 << "Directories:"
                                     << "&Directories:";
        QTest::newRow("drives") << 20400 << 1137 << "Drives:"
                                << "Dri&ves:";
    }
    void fieldsAreNamedByTheirLabels() {
        QFETCH(int, dialog);
        QFETCH(int, control);
        QFETCH(QString, name);
        QFETCH(QString, label);
        const DialogTemplateData* t = FindDialogTemplate(dialog);
        QVERIFY(t);
        QDialog dlg;
        DialogBuilder::Build(&dlg, *t);
        QWidget* field = DialogBuilder::Control(&dlg, control);
        QVERIFY(field);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), name);
        if (label.isEmpty())
            return;
        QLabel* buddyOf = nullptr;
        for (QLabel* l : dlg.findChildren<QLabel*>())
            if (l->text() == label)
                buddyOf = l;
        QVERIFY(buddyOf);
        QCOMPARE(buddyOf->buddy(), field);
    }

    // Buttons and check boxes carry their own text; a label never names them.
    void buttonsKeepTheirText() {
        QDialog dlg;
        DialogBuilder::Build(&dlg, *FindDialogTemplate(20250));
        auto name = [&dlg](int id) {
            return QAccessible::queryAccessibleInterface(DialogBuilder::Control(&dlg, id))
                ->text(QAccessible::Name);
        };
        QCOMPARE(name(20255), QStringLiteral("Change >>"));
        QCOMPARE(name(20258), QStringLiteral("Restore directories"));
        QCOMPARE(name(1), QStringLiteral("OK"));
        QVERIFY(DialogBuilder::Control(&dlg, 20255)->accessibleName().isEmpty());
    }

    // A label whose '&' is no mnemonic names its field as written; "&&" is one '&'.
    void mnemonicMarksAreDropped() {
        DialogTemplateData t{
            1,
            QStringLiteral("T"),
            QString(),
            8,
            400,
            QRect(0, 0, 100, 60),
            {{-1, DialogControl::LText, QStringLiteral("Fish && &Chips"), 0, QRect(2, 2, 40, 8),
              false},
             {10, DialogControl::Edit, QString(), 0, QRect(2, 12, 40, 10), false},
             {-1, DialogControl::LText, QStringLiteral("A&B"), dlg::SS_NOPREFIX,
              QRect(2, 24, 40, 8), false},
             {11, DialogControl::Edit, QString(), 0, QRect(2, 34, 40, 10), false},
             {12, DialogControl::Edit, QString(), 0, QRect(2, 46, 40, 10), false}}};
        QDialog dlg;
        DialogBuilder::Build(&dlg, t);
        QCOMPARE(DialogBuilder::Control(&dlg, 10)->accessibleName(),
                 QStringLiteral("Fish & Chips"));
        QCOMPARE(DialogBuilder::Control(&dlg, 11)->accessibleName(), QStringLiteral("A&B"));
        // A field after another field has no label of its own.
        QCOMPARE(DialogBuilder::Control(&dlg, 12)->accessibleName(), QString());
    }
};

QTEST_MAIN(TestDialogAccessibleNames)
#include "tst_DialogAccessibleNames.moc"
