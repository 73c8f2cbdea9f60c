// SPDX-License-Identifier: MIT
// The help stand-in: the book's pages, the one window and its owner, quitting, a missing book;
// and the contents page naming every menu command.
#include "platform/HelpWindow.h"

#include "platform/MessageBox.h"
#include "platform/MessageBoxResponderScope.h"
#include "resources/MenuTables.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

class HelpWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void indexAndUsingHelpInOneWindow();
    void quitClosesTheWindow();
    void missingBookIsReported();
    void contentsDescribesEveryMenuCommand();

private:
    // A box left unanswered would hang the run: every test of this program answers them.
    const MessageBoxResponderScope answerAll_{[](const MessageBoxCall&) { return mb::IDOK; }};
};

void HelpWindowTest::indexAndUsingHelpInOneWindow() {
    QWidget owner;
    QVERIFY(HelpWindow::Run(&owner, "qboxlite.hlp", HelpWindow::Index));
    HelpWindow* window = HelpWindow::Current();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->parentWidget(), &owner);
    QVERIFY(window->source().toLocalFile().endsWith("qboxlite/index.html"));
    QVERIFY(window->toPlainText().contains("Contents"));
    QVERIFY(HelpWindow::Run(&owner, "qboxlite.hlp", HelpWindow::HelpOnHelp));
    QCOMPARE(HelpWindow::Current(), window);
    QVERIFY(window->source().toLocalFile().endsWith("qboxlite/using.html"));
    QWidget other;
    QVERIFY(HelpWindow::Run(&other, "qboxlite.hlp", HelpWindow::Index));
    QCOMPARE(HelpWindow::Current()->parentWidget(), &other);
    delete HelpWindow::Current();
}

void HelpWindowTest::quitClosesTheWindow() {
    QWidget owner;
    QVERIFY(HelpWindow::Run(&owner, "qboxlite.hlp", HelpWindow::Index));
    QVERIFY(HelpWindow::Current());
    QVERIFY(HelpWindow::Run(&owner, "qboxlite.hlp", HelpWindow::Quit));
    QTRY_VERIFY(!HelpWindow::Current());
    QVERIFY(HelpWindow::Run(&owner, "qboxlite.hlp", HelpWindow::Quit)); // none open: fine
}

void HelpWindowTest::missingBookIsReported() {
    std::vector<MessageBoxCall> boxes;
    QWidget owner;
    AttachMessageBoxResponder(&owner, [&](const MessageBoxCall& c) {
        boxes.push_back(c);
        return mb::IDOK;
    });
    QVERIFY(!HelpWindow::Run(&owner, "nosuch.hlp", HelpWindow::Index));
    QCOMPARE(boxes.size(), size_t(1));
    QVERIFY(boxes[0].text.contains("nosuch.hlp"));
    QCOMPARE(boxes[0].owner, &owner);
    QVERIFY(!HelpWindow::Current());
}

void HelpWindowTest::contentsDescribesEveryMenuCommand() {
    QFile page(HelpWindow::PageFile("qboxlite.hlp", HelpWindow::Index));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(page.readAll());
    QStringList missing;
    const std::function<void(const MenuItemData&)> walk = [&](const MenuItemData& item) {
        if (item.kind == MenuItemData::Command) {
            QString name = QString::fromUtf8(item.text).section('\t', 0, 0);
            name.remove('&').remove("...").remove('.');
            if (!text.contains(name, Qt::CaseInsensitive))
                missing << name;
        }
        for (const MenuItemData& sub : item.items)
            walk(sub);
    };
    for (int id : {kFrameMenuId, kArchiveMenuId})
        for (const MenuItemData& item : FindMenu(id)->items)
            walk(item);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
}

QTEST_MAIN(HelpWindowTest)
#include "tst_HelpWindow.moc"
