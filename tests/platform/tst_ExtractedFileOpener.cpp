// SPDX-License-Identifier: MIT
// The opener reaches the file through its directory's descriptor and hands over only that file.
#include "platform/ExtractedFileOpener.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>

namespace {

// Succeeds only if the whole content was written and the permissions were set. They are set
// explicitly at the end, so the process's umask has no say in the result.
bool WriteFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() &&
           f.setPermissions(permissions);
}

constexpr QFile::Permissions kOwnerRw = QFile::ReadOwner | QFile::WriteOwner;

} // namespace

// The desktop's xdg-mime and xdg-open are replaced by small scripts at the front of PATH, and the
// second one writes the path it was given to a log. A test opens a name through dir_ and then
// reads the result code and the log: above 32 means handed over, 31 means refused, and after a
// refusal the log must not exist. The scripts and the log's place last for the whole run, while
// the directory is new for each test.
class ExtractedFileOpenerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void aFileOfTheDirectoryIsHandedOverByItsPath();
    void refusedWithoutAskingTheShell_data();
    void refusedWithoutAskingTheShell();
    void aDirectoryWhoseNameNoLongerLeadsToItHandsNothingOver();
    void executeBitsAreNeverClearedThroughALink();

private:
    QStringList Opened() const;

    // Holds the scripts and the log, outside the directory under test, so that neither appears
    // among its files.
    QTemporaryDir tools_;
    QString log_;
    // Replaced in init(), which removes the previous test's files along with the old object.
    std::unique_ptr<QTemporaryDir> root_;
    QString path_;
    PrivateDirectory dir_;
};

void ExtractedFileOpenerTest::initTestCase() {
    const QString bin = tools_.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    log_ = tools_.filePath(QStringLiteral("opened.log"));
    const QFile::Permissions exe = kOwnerRw | QFile::ExeOwner;
    QVERIFY(WriteFile(bin + QStringLiteral("/xdg-mime"), "#!/bin/sh\necho viewer.desktop\n", exe));
    // Written in one go, then renamed: the log is whole whenever it exists.
    QVERIFY(WriteFile(bin + QStringLiteral("/xdg-open"),
                      "#!/bin/sh\nprintf '%s\\n' \"$1\" >'" + log_.toUtf8() + ".part' && mv '" +
                          log_.toUtf8() + ".part' '" + log_.toUtf8() + "'\n",
                      exe));
    // Put in front of the old PATH and not in its place: the scripts are found first, while the mv
    // they call is still found behind them.
    qputenv("PATH", bin.toUtf8() + ':' + qgetenv("PATH"));
}

void ExtractedFileOpenerTest::init() {
    // The log lies in tools_, which outlives a single test. One left over would look like a
    // hand-over in the tests that expect none.
    QFile::remove(log_);
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    // The opener's path is later compared as text with path_, so links in the temporary
    // directory's own path are resolved here.
    path_ = QDir(root_->path()).canonicalPath() + QStringLiteral("/open");
    QVERIFY(QDir().mkdir(path_));
    // mkdir alone leaves the mode to the umask; the test needs exactly owner access.
    QVERIFY(::chmod(QFile::encodeName(path_).constData(), 0700) == 0);
    dir_ = PrivateDirectory::Open(path_);
    QVERIFY(dir_.IsValid());
}

// An empty list means that no log exists, so nothing was handed over.
QStringList ExtractedFileOpenerTest::Opened() const {
    QFile f(log_);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed().split(QLatin1Char('\n'));
}

void ExtractedFileOpenerTest::aFileOfTheDirectoryIsHandedOverByItsPath() {
    QVERIFY(WriteFile(path_ + QStringLiteral("/notes.txt"), "notes\n", kOwnerRw | QFile::ExeOwner));
    QVERIFY(ExtractedFileOpener::Open(dir_, QStringLiteral("notes.txt")) > 32);
    // The script runs as a process of its own, so the log may appear some time after Open has
    // returned.
    QVERIFY(QTest::qWaitFor([this] { return QFile::exists(log_); }, 10000));
    QCOMPARE(Opened(), QStringList{path_ + QStringLiteral("/notes.txt")});
    // The file was written with the owner's execute bit set, so this shows that opening it took
    // the bit away.
    QCOMPARE(QFile::permissions(path_ + QStringLiteral("/notes.txt")) & QFile::ExeOwner,
             QFile::Permissions());
}

void ExtractedFileOpenerTest::refusedWithoutAskingTheShell_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("link to a text") << "link.txt";
    QTest::newRow("directory") << "folder.txt";
    QTest::newRow("missing") << "none.txt";
    QTest::newRow("below the directory") << "sub/inner.txt";
}

// All the entries are made for every row and only the name asked for changes. Both links lead to
// an ordinary readable text file, so the refusal is due to the way there and not to the target.
void ExtractedFileOpenerTest::refusedWithoutAskingTheShell() {
    QFETCH(QString, name);
    QVERIFY(WriteFile(path_ + QStringLiteral("/real.txt"), "real\n", kOwnerRw));
    QVERIFY(QFile::link(QStringLiteral("real.txt"), path_ + QStringLiteral("/link.txt")));
    QVERIFY(QDir().mkpath(path_ + QStringLiteral("/folder.txt")));
    QVERIFY(QDir().mkpath(path_ + QStringLiteral("/sub")));
    QVERIFY(QFile::link(QStringLiteral("../real.txt"), path_ + QStringLiteral("/sub/inner.txt")));
    QCOMPARE(ExtractedFileOpener::Open(dir_, name), 31);
    QVERIFY(!QFile::exists(log_));
}

void ExtractedFileOpenerTest::aDirectoryWhoseNameNoLongerLeadsToItHandsNothingOver() {
    QVERIFY(WriteFile(path_ + QStringLiteral("/notes.txt"), "ours\n", kOwnerRw));
    // Only the user can do this to a private directory; the opener still gives no path that
    // names another file than the one it checked.
    QVERIFY(QDir().rename(path_, path_ + QStringLiteral(".moved")));
    // Now dir_ still stands for the moved directory, while its old path leads to another one that
    // holds a file of the same name. Handing over that path would open the wrong file.
    QVERIFY(QDir().mkdir(path_));
    QVERIFY(
        WriteFile(path_ + QStringLiteral("/notes.txt"), "[Desktop Entry]\nExec=id\n", kOwnerRw));
    QCOMPARE(ExtractedFileOpener::Open(dir_, QStringLiteral("notes.txt")), 31);
    QVERIFY(!QFile::exists(log_));
}

void ExtractedFileOpenerTest::executeBitsAreNeverClearedThroughALink() {
    const QString outside = root_->filePath(QStringLiteral("tool"));
    const QFile::Permissions exe = kOwnerRw | QFile::ExeOwner;
    QVERIFY(WriteFile(outside, "#!/bin/sh\n", exe));
    QVERIFY(QFile::link(outside, path_ + QStringLiteral("/link")));
    // Tried directly first and then through Open. The tool lies outside the directory, and its
    // execute bit has to survive both.
    QVERIFY(!ExtractedFileOpener::ClearExecuteBits(dir_, QStringLiteral("link")));
    QCOMPARE(QFile::permissions(outside) & QFile::ExeOwner, QFile::ExeOwner);
    QCOMPARE(ExtractedFileOpener::Open(dir_, QStringLiteral("link")), 31);
    QCOMPARE(QFile::permissions(outside) & QFile::ExeOwner, QFile::ExeOwner);
}

QTEST_GUILESS_MAIN(ExtractedFileOpenerTest)
#include "tst_ExtractedFileOpener.moc"
