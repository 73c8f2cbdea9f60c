// SPDX-License-Identifier: MIT
// The directory chooser through ChoosePath: the returned forms, the path field, the places,
// Create Dir., Cancel, and the current directory left as it was.
#include "settings/ChoosePath.h"
#include "settings/XPathDialog.h"

#include "platform/DialogBuilder.h"
#include "platform/DropSwitch.h"
#include "platform/MessageBox.h"
#include "platform/MessageBoxResponderScope.h"
#include "settings/AbbreviatePath.h"
#include "tests/platform/DialogDriver.h"
#include "tests/settings/ModalStep.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <memory>

namespace {

QLineEdit* PathField(QWidget& dlg) {
    return qobject_cast<QLineEdit*>(DialogBuilder::Control(&dlg, 20412));
}
QTreeView* Tree(QWidget& dlg) {
    return qobject_cast<QTreeView*>(DialogBuilder::Control(&dlg, 1121));
}
QComboBox* Places(QWidget& dlg) {
    return qobject_cast<QComboBox*>(DialogBuilder::Control(&dlg, 1137));
}
// The directory of the tree's current item.
QString TreeDirectory(QWidget& dlg) {
    QTreeView* tree = Tree(dlg);
    auto* model = tree ? qobject_cast<QFileSystemModel*>(tree->model()) : nullptr;
    return model ? model->filePath(tree->currentIndex()) : QString();
}

} // namespace

class TestXPathDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void layout();
    void returnsTheOpenDirectory_data();
    void returnsTheOpenDirectory();
    void rootFromThePlaces();
    void cancelKeepsTheOutput_data();
    void cancelKeepsTheOutput();
    void fieldFollowsEveryMove();
    void openDirectoryInView();
    void placesHoldHomeRootAndVolumes();
    void createDirOpensTheNewDirectory_data();
    void createDirOpensTheNewDirectory();
    void dropsUntouched();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QTemporaryDir> current_;
    QString root_; // holds alpha/beta/gamma and alpha/file.txt
    QString here_; // the current directory while a test runs
    QString oldCurrent_;
    // The cases make their dialogs without owners: every box of theirs is answered here.
    const MessageBoxResponderScope answer_{[](const MessageBoxCall&) { return mb::IDOK; }};
};

void TestXPathDialog::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    current_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid() && current_->isValid());
    root_ = QDir(dir_->path()).canonicalPath();
    here_ = QDir(current_->path()).canonicalPath();
    QVERIFY(QDir(root_).mkpath(QStringLiteral("alpha/beta/gamma")));
    QVERIFY(QDir(here_).mkdir(QStringLiteral("sub")));
    QFile file(root_ + "/alpha/file.txt");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    oldCurrent_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(here_));
}

void TestXPathDialog::cleanup() {
    QDir::setCurrent(oldCurrent_);
    dir_.reset();
    current_.reset();
}

void TestXPathDialog::layout() {
    XPathDialog dlg(nullptr, root_, QStringLiteral("StartUp Path"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("StartUp Path"));
    QTreeView* tree = Tree(dlg);
    QVERIFY(tree);
    QVERIFY(Places(dlg));
    QVERIFY(PathField(dlg));
    QVERIFY(!PathField(dlg)->isEnabled());
    auto* places = qobject_cast<QLabel*>(DialogBuilder::Control(&dlg, 1091));
    QVERIFY(places);
    QCOMPARE(places->text(), QStringLiteral("Dri&ves:"));
    QCOMPARE(places->buddy(), Places(dlg));
    bool directoriesLabel = false;
    for (QLabel* label : dlg.findChildren<QLabel*>()) {
        if (label->text() == QLatin1String("&Directories:"))
            directoriesLabel = label->buddy() == tree;
    }
    QVERIFY(directoriesLabel);
    const QList<std::pair<int, QString>> buttons{
        {1, "OK"}, {2, "Cancel"}, {1038, "&Help"}, {1039, "Create Dir."}};
    for (const auto& [id, text] : buttons) {
        auto* button = qobject_cast<QPushButton*>(DialogBuilder::Control(&dlg, id));
        QVERIFY2(button, qPrintable(text));
        QCOMPARE(button->text(), text);
        QCOMPARE(button->isHidden(), id == 1038);
    }
}

void TestXPathDialog::returnsTheOpenDirectory_data() {
    QTest::addColumn<QString>("initial"); // "<root>" and "<here>" stand for the test's folders
    QTest::addColumn<QString>("chosen");
    QTest::newRow("plain") << "<root>/alpha/beta"
                           << "<root>/alpha/beta";
    QTest::newRow("trailing slash") << "<root>/alpha/beta/"
                                    << "<root>/alpha/beta";
    QTest::newRow("missing") << "<root>/alpha/beta/none/deeper"
                             << "<root>/alpha/beta";
    QTest::newRow("a file") << "<root>/alpha/file.txt"
                            << "<root>/alpha";
    QTest::newRow("relative") << "sub/none"
                              << "<here>/sub";
    QTest::newRow("the root") << "/"
                              << "/";
    QTest::newRow("empty") << ""
                           << "<here>";
}

void TestXPathDialog::returnsTheOpenDirectory() {
    QFETCH(QString, initial);
    QFETCH(QString, chosen);
    const auto place = [this](QString s) {
        return s.replace("<root>", root_).replace("<here>", here_);
    };
    initial = place(initial);
    chosen = place(chosen);
    QString output = QStringLiteral("before");
    QString field;
    QString tree;
    ModalStep step(QStringLiteral("XPathDialog"), [&](QDialog& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("Temp Path"));
        field = PathField(d)->text();
        tree = TreeDirectory(d);
        Click(d, 1);
    });
    QCOMPARE(ChoosePath(nullptr, initial, &output, QStringLiteral("Temp Path")), 1);
    QVERIFY(step.Ran());
    QCOMPARE(output, chosen);
    QCOMPARE(tree, chosen);
    QCOMPARE(field, AbbreviatePath(chosen, 34));
    QCOMPARE(QDir::currentPath(), here_);
}

void TestXPathDialog::rootFromThePlaces() {
    QString output;
    QString field;
    ModalStep step(QStringLiteral("XPathDialog"), [&](QDialog& d) {
        QComboBox* places = Places(d);
        QVERIFY(places);
        places->setFocus();
        QTest::keyClick(places, Qt::Key_Home); // home
        QCOMPARE(TreeDirectory(d), QDir::homePath());
        QTest::keyClick(places, Qt::Key_Down); // the root
        field = PathField(d)->text();
        Click(d, 1);
    });
    QCOMPARE(ChoosePath(nullptr, root_ + "/alpha", &output, QStringLiteral("UnZip Path")), 1);
    QVERIFY(step.Ran());
    QCOMPARE(output, QStringLiteral("/"));
    QCOMPARE(field, QStringLiteral("/"));
    QCOMPARE(QDir::currentPath(), here_);
}

void TestXPathDialog::cancelKeepsTheOutput_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Escape") << true;
}

void TestXPathDialog::cancelKeepsTheOutput() {
    QFETCH(bool, escape);
    QString output = QStringLiteral("/kept/as/it/was");
    ModalStep step(QStringLiteral("XPathDialog"), [escape](QDialog& d) {
        QTest::keyClick(Tree(d), Qt::Key_Left); // moves to alpha first
        if (escape)
            QTest::keyClick(&d, Qt::Key_Escape);
        else
            Click(d, 2);
    });
    QCOMPARE(ChoosePath(nullptr, root_ + "/alpha/beta", &output, QStringLiteral("Temp Path")), 2);
    QVERIFY(step.Ran());
    QCOMPARE(output, QStringLiteral("/kept/as/it/was"));
    QCOMPARE(QDir::currentPath(), here_);
}

void TestXPathDialog::fieldFollowsEveryMove() {
    XPathDialog dlg(nullptr, root_ + "/alpha/beta/gamma", QStringLiteral("UnZip Path"));
    const QString gamma = root_ + "/alpha/beta/gamma";
    const int result = RunDriven(dlg, [&](QDialog& d) {
        QLineEdit* field = PathField(d);
        QCOMPARE(field->text(), AbbreviatePath(gamma, 34));
        // A key: Left on a closed item moves to its parent.
        QTest::keyClick(Tree(d), Qt::Key_Left);
        QCOMPARE(dlg.OpenDirectory(), root_ + "/alpha/beta");
        QCOMPARE(field->text(), AbbreviatePath(root_ + "/alpha/beta", 34));
        // A click on another row.
        QTreeView* tree = Tree(d);
        auto* model = qobject_cast<QFileSystemModel*>(tree->model());
        const QRect row = tree->visualRect(model->index(root_ + "/alpha"));
        QVERIFY(row.isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(dlg.OpenDirectory(), root_ + "/alpha");
        QCOMPARE(field->text(), AbbreviatePath(root_ + "/alpha", 34));
        Click(d, 2);
    });
    QCOMPARE(result, 2);
    QVERIFY(AbbreviatePath(gamma, 34).startsWith(QLatin1String("/...")));
}

void TestXPathDialog::openDirectoryInView() {
    // Deep enough below "/" that its row starts out of view, and moves as the tree fills in.
    XPathDialog dlg(nullptr, root_ + "/alpha/beta", QStringLiteral("Temp Path"));
    const int result = RunDriven(dlg, [](QDialog& d) {
        QTreeView* tree = Tree(d);
        const auto inView = [tree] {
            return tree->viewport()->rect().contains(tree->visualRect(tree->currentIndex()));
        };
        // Settled: in view, and still so after a pause for late arrivals.
        QTRY_VERIFY_WITH_TIMEOUT(inView(), 3000);
        QTest::qWait(300);
        QVERIFY(inView());
        Click(d, 2);
    });
    QCOMPARE(result, 2);
}

void TestXPathDialog::placesHoldHomeRootAndVolumes() {
    XPathDialog dlg(nullptr, QDir::homePath(), QStringLiteral("Temp Path"));
    QComboBox* places = Places(dlg);
    QVERIFY(places);
    QStringList items;
    for (int i = 0; i < places->count(); ++i)
        items.append(places->itemText(i));
    QVERIFY(items.size() >= 2);
    QCOMPARE(items[0], QDir::homePath());
    QCOMPARE(items[1], QStringLiteral("/"));
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady())
            QVERIFY2(items.contains(volume.rootPath()), qPrintable(volume.rootPath()));
    }
    QStringList once = items;
    once.removeDuplicates();
    QCOMPARE(once, items);
    QCOMPARE(places->currentText(), QDir::homePath()); // the place holding the open directory
}

void TestXPathDialog::createDirOpensTheNewDirectory_data() {
    QTest::addColumn<int>("button"); // in Create Directory
    QTest::addColumn<QString>("opened");
    QTest::newRow("made") << 1 << "<root>/alpha/fresh";
    QTest::newRow("cancelled") << 2 << "<root>/alpha";
}

void TestXPathDialog::createDirOpensTheNewDirectory() {
    QFETCH(int, button);
    QFETCH(QString, opened);
    opened.replace("<root>", root_);
    QString output;
    QString field;
    QString tree;
    bool created = false;
    ModalStep step(QStringLiteral("XPathDialog"), [&](QDialog& d) {
        ModalStep inner(QStringLiteral("NewDir"), [&, button](QDialog& n) {
            auto* path = qobject_cast<QLabel*>(DialogBuilder::Control(&n, 20502));
            QCOMPARE(path->text(), AbbreviatePath(root_ + "/alpha", 20));
            QTest::keyClicks(DialogBuilder::Control(&n, 101), QStringLiteral("fresh"));
            Click(n, button);
        });
        Click(d, 1039);
        created = inner.Ran();
        field = PathField(d)->text();
        tree = TreeDirectory(d);
        Click(d, 1);
    });
    QCOMPARE(ChoosePath(nullptr, root_ + "/alpha", &output, QStringLiteral("Temp Path")), 1);
    QVERIFY(step.Ran());
    QVERIFY(created);
    QCOMPARE(QFileInfo(root_ + "/alpha/fresh").isDir(), button == 1);
    QCOMPARE(tree, opened);
    QCOMPARE(field, AbbreviatePath(opened, 34));
    QCOMPARE(output, opened);
    QCOMPARE(QDir::currentPath(), here_);
}

void TestXPathDialog::dropsUntouched() {
    QWidget frame, viewport;
    DropSwitch::Install(&frame, {&viewport, &frame});
    XPathDialog dlg(&frame, root_, QStringLiteral("Temp Path"));
    QVERIFY(frame.acceptDrops());
    QVERIFY(viewport.acceptDrops());
}

QTEST_MAIN(TestXPathDialog)
#include "tst_XPathDialog.moc"
