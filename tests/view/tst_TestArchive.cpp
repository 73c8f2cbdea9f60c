// SPDX-License-Identifier: MIT
// Archive > Test Archive: every entry of a real archive tested by the real engine in the meter,
// nothing written, and one message at the end naming the damaged entries.
#include "resources/CommandIds.h"
#include "tests/settings/ModalStep.h"
#include "tests/view/ArchiveListCase.h"

#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

namespace {

// Makes t.zip in dir with python3: a.txt, docs/ (a directory entry), docs/b.txt and
// docs/bad.txt; with a bad CRC the stored CRC of docs/bad.txt is wrong in both its records.
QString MakeArchive(const QString& dir, bool badCrc) {
    // Each name is found by search and its CRC by stepping back from it. A local header is 30
    // bytes with the CRC at offset 14, so it starts at i - 16. A central directory header is 46
    // bytes with the CRC at offset 16, so it starts at i - 30. The signature check skips a match
    // that follows neither header. XOR with 0xFF flips the CRC's first stored byte, so the value
    // is sure to change, while the compressed data stays intact and still unpacks.
    const QString script =
        QStringLiteral("import sys, zipfile\n"
                       "p = sys.argv[1]\n"
                       "with zipfile.ZipFile(p, 'w', zipfile.ZIP_DEFLATED) as z:\n"
                       "    z.writestr('a.txt', b'alpha ' * 3000)\n"
                       "    z.writestr('docs/', b'')\n"
                       "    z.writestr('docs/b.txt', b'beta\\n' * 100)\n"
                       "    z.writestr('docs/bad.txt', b'gamma ' * 500)\n"
                       "if sys.argv[2] == '1':\n"
                       "    d = bytearray(open(p, 'rb').read())\n"
                       "    i = d.find(b'docs/bad.txt')\n"
                       "    while i >= 0:\n"
                       "        if d[i - 30:i - 26] == b'PK\\x03\\x04': d[i - 16] ^= 0xFF\n"
                       "        if d[i - 46:i - 42] == b'PK\\x01\\x02': d[i - 30] ^= 0xFF\n"
                       "        i = d.find(b'docs/bad.txt', i + 1)\n"
                       "    open(p, 'wb').write(d)\n");
    const QString archive = dir + QStringLiteral("/t.zip");
    QProcess python;
    // With -c, Python puts "-c" itself in sys.argv[0], so the archive path is argv[1] and the flag
    // argv[2].
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, archive,
                                             badCrc ? QStringLiteral("1") : QStringLiteral("0")});
    // This also covers a python3 that can't be started. The empty string tells the caller that
    // there is no archive to test.
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return QString();
    return archive;
}

// Every file and directory below dir.
QStringList Tree(const QString& dir) {
    QStringList all;
    // Hidden is included so that a temporary file with a dot name would show up too.
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        all << it.next();
    // A directory is listed in no fixed order, so two snapshots can be compared only once sorted.
    // They hold paths, not sizes or contents.
    all.sort();
    return all;
}

} // namespace

// The temporary folder, the list under test and the recorded message boxes (dir_, list_, boxes_)
// come from the base class. A test builds its archive in dir_, opens it with OpenList, runs the
// command and then reads boxes_.
class TestArchiveTest : public ArchiveListCase {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void theCommandIsAlwaysEnabledAndTestsTheWholeArchive_data();
    void theCommandIsAlwaysEnabledAndTestsTheWholeArchive();
    void anEncryptedArchiveAsksForThePassword_data();
    void anEncryptedArchiveAsksForThePassword();
};

// Qt Test calls init and cleanup around each data row, not just each function, so the rows don't
// share a case.
void TestArchiveTest::init() {
    StartCase();
}

// Runs after a failed row as well, since a failing QVERIFY only returns from the test function.
void TestArchiveTest::cleanup() {
    EndCase();
}

void TestArchiveTest::theCommandIsAlwaysEnabledAndTestsTheWholeArchive_data() {
    QTest::addColumn<bool>("badCrc");
    QTest::addColumn<QString>("text");
    QTest::addColumn<unsigned>("icon");
    // The archive has four entries but the count is 3, because the directory entry docs/ is not
    // counted as a file.
    QTest::newRow("whole") << false << QStringLiteral("No errors found in 3 file(s)")
                           << mb::ICONINFORMATION;
    // One bad entry does not stop the test: the total is still 3, and the damaged entry is listed
    // by its full name inside the archive.
    QTest::newRow("a bad CRC") << true
                               << QStringLiteral("Errors found in 1 of 3 file(s):\n\n"
                                                 "docs/bad.txt: Bad CRC")
                               << mb::ICONEXCLAMATION;
}

void TestArchiveTest::theCommandIsAlwaysEnabledAndTestsTheWholeArchive() {
    QFETCH(bool, badCrc);
    QFETCH(QString, text);
    QFETCH(unsigned, icon);
    const QString archive = MakeArchive(dir_->path(), badCrc);
    QVERIFY(!archive.isEmpty());
    QVERIFY(OpenList(archive));
    // Enabled with no row selected: the test is of the archive, not of a selection.
    list_->SelectRange(0, list_->Count() - 1, false);
    CommandState state;
    // Two separate answers are checked: the return value, and the enabled flag written into state.
    QVERIFY(list_->CommandEnable(cmd::TestArchive, state));
    QVERIFY(state.enabled);
    // Taken after the archive is made and opened, so only what the command itself leaves behind
    // can make a difference.
    const QStringList before = Tree(dir_->path());
    // The checks below follow without any wait, so the test and its message must be finished when
    // CommandRun returns.
    list_->CommandRun(cmd::TestArchive);
    QCOMPARE(int(boxes_.size()), 1);
    QCOMPARE(boxes_[0].text, text);
    QCOMPARE(boxes_[0].caption, QStringLiteral("Test Archive"));
    QCOMPARE(boxes_[0].style, mb::OK | icon);
    QCOMPARE(boxes_[0].owner, list_);
    // Nothing was written, not even a temporary name.
    QCOMPARE(Tree(dir_->path()), before);
}

void TestArchiveTest::anEncryptedArchiveAsksForThePassword_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("text");
    QTest::newRow("right") << QStringLiteral("open sesame")
                           << QStringLiteral("No errors found in 2 file(s)");
    // A wrong password is reported per entry in the same form as damage, so both files are listed
    // and counted as errors.
    QTest::newRow("wrong") << QStringLiteral("closed")
                           << QStringLiteral("Errors found in 2 of 2 file(s):\n\n"
                                             "one.txt: Bad or missing password\n"
                                             "two.txt: Bad or missing password");
}

void TestArchiveTest::anEncryptedArchiveAsksForThePassword() {
    QFETCH(QString, password);
    QFETCH(QString, text);
    QDir src(dir_->filePath(QStringLiteral("src")));
    QVERIFY(src.mkpath(QStringLiteral(".")));
    QFile one(src.filePath(QStringLiteral("one.txt"))),
        two(src.filePath(QStringLiteral("two.txt")));
    QVERIFY(one.open(QIODevice::WriteOnly) && one.write(QByteArray(4000, 'x')) > 0);
    QVERIFY(two.open(QIODevice::WriteOnly) && two.write("two\n") > 0);
    // QFile buffers its writes. Without the close, zip could read files that are still empty or
    // short.
    one.close();
    two.close();
    QProcess zip;
    // Running inside src stores the bare names one.txt and two.txt, which the expected message
    // repeats. The archive goes one level up, into dir_.
    zip.setWorkingDirectory(src.path());
    // The password is given with -P so that zip doesn't stop to prompt for it.
    zip.start(QStringLiteral("zip"),
              {QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("open sesame"),
               QStringLiteral("../e.zip"), QStringLiteral("one.txt"), QStringLiteral("two.txt")});
    QVERIFY(zip.waitForFinished(30000) && zip.exitCode() == 0);
    QVERIFY(OpenList(dir_->filePath(QStringLiteral("e.zip"))));
    bool hidden = false;
    // Set up before TestArchive is called, because the password dialog is modal and opens inside
    // that call. The echo mode is only recorded here: a failing QVERIFY in the lambda would return
    // before accept and leave the dialog open.
    ModalStep step(QStringLiteral("InputDialog"), [&](QDialog& dlg) {
        auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("InputEdit"));
        hidden = edit->echoMode() == QLineEdit::Password;
        QTest::keyClicks(edit, password);
        dlg.accept();
    });
    // The result is 1 for the wrong password too, so it doesn't tell whether errors were found.
    // The message text does.
    QCOMPARE(list_->TestArchive(), 1);
    QVERIFY(step.Ran());
    QVERIFY(hidden);
    QCOMPARE(int(boxes_.size()), 1);
    QCOMPARE(boxes_[0].text, text);
}

QTEST_MAIN(TestArchiveTest)
#include "tst_TestArchive.moc"
