// SPDX-License-Identifier: MIT
// The application's style: greyed menu items that highlight, one look for every check mark.
#include "platform/ApplicationStyle.h"

#include <QActionGroup>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTest>

namespace {

// The kinds of menu item whose looks are compared; every item has the same text.
enum class Item { Plain, Unchecked, Checked, ExclusiveChecked, ExclusiveUnchecked };

} // namespace

Q_DECLARE_METATYPE(Item)

class TestApplicationStyle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void checkMarksLookAlike_data();
    void checkMarksLookAlike();
    void greyedItemsCanBeHighlighted();

private:
    // The menu item of kind drawn on its own, as the menu shows it.
    QImage Drawn(Item kind);

    QMenu* menu_ = nullptr;
    std::map<Item, QAction*> actions_;
};

void TestApplicationStyle::initTestCase() {
    QApplication::setStyle(new ApplicationStyle(QApplication::style()->name()));
    menu_ = new QMenu;
    auto* group = new QActionGroup(menu_); // exclusive by default
    const auto add = [this](Item kind, bool checkable, bool checked, QActionGroup* in) {
        QAction* a = menu_->addAction(QStringLiteral("Sort"));
        a->setCheckable(checkable);
        a->setChecked(checked);
        if (in)
            in->addAction(a);
        actions_[kind] = a;
    };
    // Compared items lie inside the menu, away from its frame.
    menu_->addAction(QStringLiteral("First"));
    add(Item::Plain, false, false, nullptr);
    add(Item::Unchecked, true, false, nullptr);
    add(Item::Checked, true, true, nullptr);
    add(Item::ExclusiveChecked, true, true, group);
    add(Item::ExclusiveUnchecked, true, false, group);
    menu_->addAction(QStringLiteral("Last"));
    QVERIFY(actions_[Item::ExclusiveChecked]->isChecked());
    // Away from the pointer, so that no item is highlighted.
    menu_->popup(QPoint(400, 300));
    QVERIFY(QTest::qWaitForWindowExposed(menu_));
}

void TestApplicationStyle::cleanupTestCase() {
    delete menu_;
}

QImage TestApplicationStyle::Drawn(Item kind) {
    return menu_->grab(menu_->actionGeometry(actions_[kind])).toImage();
}

void TestApplicationStyle::checkMarksLookAlike_data() {
    QTest::addColumn<Item>("first");
    QTest::addColumn<Item>("second");
    QTest::addColumn<bool>("alike");
    QTest::newRow("unchecked draws nothing") << Item::Unchecked << Item::Plain << true;
    QTest::newRow("unchecked in a group draws nothing")
        << Item::ExclusiveUnchecked << Item::Plain << true;
    QTest::newRow("checked in a group draws the same mark")
        << Item::ExclusiveChecked << Item::Checked << true;
    QTest::newRow("checked draws a mark") << Item::Checked << Item::Plain << false;
}

void TestApplicationStyle::checkMarksLookAlike() {
    QFETCH(Item, first);
    QFETCH(Item, second);
    QFETCH(bool, alike);
    const QImage a = Drawn(first);
    const QImage b = Drawn(second);
    QVERIFY(!a.isNull());
    QCOMPARE(a.size(), b.size());
    QCOMPARE(a == b, alike);
}

void TestApplicationStyle::greyedItemsCanBeHighlighted() {
    QCOMPARE(QApplication::style()->styleHint(QStyle::SH_Menu_AllowActiveAndDisabled), 1);
}

QTEST_MAIN(TestApplicationStyle)
#include "tst_ApplicationStyle.moc"
