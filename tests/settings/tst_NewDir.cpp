// SPDX-License-Identifier: MIT
// Create Directory: the path label, one directory made inside, names taken whole, refusals.
#include "settings/NewDir.h"

#include "platform/DialogBuilder.h"
#include "platform/DropSwitch.h"
#include "platform/MessageBox.h"
#include "platform/MessageBoxResponderScope.h"
#include "settings/AbbreviatePath.h"
#include "tests/platform/DialogDriver.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

namespace {

QLineEdit* NameEdit(QWidget& dlg) {
    return qobject_cast<QLineEdit*>(DialogBuilder::Control(&dlg, 101));
}

// Types name into the name edit, key by key; a character no key names arrives as key text, as
// an input method delivers it.
void Type(QWidget& dlg, const QString& name) {
    QLineEdit* edit = NameEdit(dlg);
    QVERIFY(edit);
    edit->clear();
    for (QChar c : name) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(edit, c.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
    QCOMPARE(edit->text(), name);
}

// Every path below root, so a test can see that nothing was made.
QStringList Tree(const QString& root) {
    QStringList all;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        all.append(it.next());
    all.sort();
    return all;
}

} // namespace

class TestNewDir : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void targetPath_data();
    void targetPath();
    void labelShowsTheDirectory_data();
    void labelShowsTheDirectory();
    void makesOneInTheCurrentDirectory();
    void makesOneBelow();
    void takesTheNameWhole_data();
    void takesTheNameWhole();
    void refuses_data();
    void refuses();
    void staysOpenAfterAFailure();
    void cancelMakesNothing();
    void dropsUntouched();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString root_; // stands in for the root and the current directory
    QString oldCurrent_;
    std::vector<MessageBoxCall> boxes_;
    // The cases make their dialogs without owners: every box of theirs is recorded here.
    const MessageBoxResponderScope record_{[this](const MessageBoxCall& call) {
        boxes_.push_back(call);
        return mb::IDOK;
    }};
};

void TestNewDir::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    root_ = QDir(dir_->path()).canonicalPath();
    QVERIFY(QDir(root_).mkdir(QStringLiteral("sub")));
    oldCurrent_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(root_));
    boxes_.clear();
}

void TestNewDir::cleanup() {
    QDir::setCurrent(oldCurrent_);
    dir_.reset();
}

void TestNewDir::targetPath_data() {
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("root") << "/"
                          << "data"
                          << "/data";
    QTest::newRow("below") << "/srv/data"
                           << "new"
                           << "/srv/data/new";
}

void TestNewDir::targetPath() {
    QFETCH(QString, directory);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(NewDir::TargetPath(directory, name), path);
}

void TestNewDir::labelShowsTheDirectory_data() {
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("shown");
    QTest::newRow("root") << "/"
                          << "/";
    QTest::newRow("20 characters") << "/srv/archives/income"
                                   << "/srv/archives/income";
    QTest::newRow("21 characters") << "/srv/archives/incomes"
                                   << "/.../incomes";
    QTest::newRow("long") << "/home/user/projects/archive/incoming"
                          << "/.../incoming";
    QTest::newRow("ampersand") << "/srv/a&b"
                               << "/srv/a&b";
}

void TestNewDir::labelShowsTheDirectory() {
    QFETCH(QString, directory);
    QFETCH(QString, shown);
    NewDir dlg(nullptr, directory);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Create Directory"));
    auto* label = qobject_cast<QLabel*>(DialogBuilder::Control(&dlg, 20502));
    QVERIFY(label);
    QCOMPARE(label->text(), shown);
    QCOMPARE(label->textFormat(), Qt::PlainText);
}

void TestNewDir::makesOneInTheCurrentDirectory() {
    NewDir dlg(nullptr);
    QCOMPARE(dlg.Directory(), root_);
    auto* label = qobject_cast<QLabel*>(DialogBuilder::Control(&dlg, 20502));
    QVERIFY(label);
    QCOMPARE(label->text(), AbbreviatePath(root_, 20));
    const int result = RunDriven(dlg, [](QDialog& d) {
        Type(d, QStringLiteral("made"));
        Click(d, 1);
    });
    QCOMPARE(result, 1);
    QVERIFY(QFileInfo(root_ + "/made").isDir());
    QCOMPARE(dlg.Created(), root_ + "/made");
    QCOMPARE(QDir::currentPath(), root_);
    QVERIFY(boxes_.empty());
}

void TestNewDir::makesOneBelow() {
    NewDir dlg(nullptr, root_ + "/sub");
    const int result = RunDriven(dlg, [](QDialog& d) {
        Type(d, QStringLiteral("deeper"));
        Click(d, 1);
    });
    QCOMPARE(result, 1);
    QCOMPARE(dlg.Created(), root_ + "/sub/deeper");
    QVERIFY(QFileInfo(root_ + "/sub/deeper").isDir());
    QCOMPARE(Tree(root_), (QStringList{root_ + "/sub", root_ + "/sub/deeper"}));
    QCOMPARE(QDir::currentPath(), root_);
}

void TestNewDir::takesTheNameWhole_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("past the old 14") << "a-name-of-thirty-two-characters!";
    QTest::newRow("255 bytes") << QString(255, 'x');
    QTest::newRow("255 bytes in 85 characters") << QString(85, QChar(0x20AC));
    QTest::newRow("blanks and signs") << " two words & more ";
}

void TestNewDir::takesTheNameWhole() {
    QFETCH(QString, name);
    NewDir dlg(nullptr);
    const int result = RunDriven(dlg, [name](QDialog& d) {
        Type(d, name);
        Click(d, 1);
    });
    QCOMPARE(result, 1);
    QStringList expected{root_ + '/' + name, root_ + "/sub"};
    expected.sort();
    QCOMPARE(Tree(root_), expected);
    QVERIFY(boxes_.empty());
}

void TestNewDir::refuses_data() {
    QTest::addColumn<QString>("directory"); // relative to the stand-in root, "." for it
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "."
                           << "";
    QTest::newRow("dot") << "."
                         << ".";
    QTest::newRow("dot dot") << "."
                             << "..";
    QTest::newRow("exists") << "."
                            << "sub";
    QTest::newRow("256 bytes") << "." << QString(256, 'x');
    QTest::newRow("258 bytes in 86 characters") << "." << QString(86, QChar(0x20AC));
    QTest::newRow("slash inside") << "."
                                  << "sub/inner";
    QTest::newRow("slash first") << "."
                                 << "/outer";
    QTest::newRow("slash last") << "."
                                << "trailing/";
    QTest::newRow("missing directory") << "gone"
                                       << "x";
}

void TestNewDir::refuses() {
    QFETCH(QString, directory);
    QFETCH(QString, name);
    const QStringList before = Tree(root_);
    NewDir dlg(nullptr, QDir::cleanPath(root_ + '/' + directory));
    bool open = false;
    const int result = RunDriven(dlg, [&open, name](QDialog& d) {
        Type(d, name);
        Click(d, 1);
        open = d.isVisible();
        Click(d, 2);
    });
    QCOMPARE(result, 2);
    QVERIFY(open);
    QCOMPARE(boxes_.size(), std::size_t(1));
    QCOMPARE(boxes_[0].text, QStringLiteral("Error Creating Directory"));
    QCOMPARE(boxes_[0].caption, QStringLiteral("Error"));
    QCOMPARE(boxes_[0].style, mb::OK);
    QCOMPARE(boxes_[0].owner, &dlg);
    QCOMPARE(Tree(root_), before);
    QVERIFY(dlg.Created().isEmpty());
}

void TestNewDir::staysOpenAfterAFailure() {
    // A relative directory names no known place: refused rather than made below the current one.
    NewDir relative(nullptr, QStringLiteral("sub"));
    QCOMPARE(RunDriven(relative,
                       [](QDialog& d) {
                           Type(d, QStringLiteral("x"));
                           Click(d, 1);
                           Click(d, 2);
                       }),
             2);
    QCOMPARE(boxes_.size(), std::size_t(1));
    QVERIFY(!QFileInfo::exists(root_ + "/sub/x"));

    NewDir dlg(nullptr);
    const int result = RunDriven(dlg, [](QDialog& d) {
        Type(d, QString());
        Click(d, 1);
        Type(d, QStringLiteral("second try"));
        Click(d, 1);
    });
    QCOMPARE(result, 1);
    QCOMPARE(boxes_.size(), std::size_t(2));
    QVERIFY(QFileInfo(root_ + "/second try").isDir());
}

void TestNewDir::cancelMakesNothing() {
    const QStringList before = Tree(root_);
    NewDir dlg(nullptr);
    const int result = RunDriven(dlg, [](QDialog& d) {
        Type(d, QStringLiteral("never"));
        Click(d, 2);
    });
    QCOMPARE(result, 2);
    QCOMPARE(Tree(root_), before);
    QVERIFY(boxes_.empty());
}

void TestNewDir::dropsUntouched() {
    QWidget frame, viewport;
    DropSwitch::Install(&frame, {&viewport, &frame});
    NewDir dlg(&frame, root_);
    QVERIFY(frame.acceptDrops());
    QVERIFY(viewport.acceptDrops());
}

QTEST_MAIN(TestNewDir)
#include "tst_NewDir.moc"
