// SPDX-License-Identifier: MIT
// Opening an entry by double click: real archives through the real engine into the Temp Path,
// with fake xdg-mime and xdg-open first on PATH recording what the shell was asked.
#include "platform/InputDialog.h"
#include "resources/ShellTexts.h"
#include "resources/StringTable.h"
#include "tests/settings/ModalStep.h"
#include "tests/view/ArchiveListCase.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// One entry of a test archive: its stored name, permission bits and contents.
struct Entry {
    QString name;
    // The whole Unix mode, with the file type bits where a case needs them: 040755 is a directory,
    // 0120777 a symbolic link, and a plain 0644 leaves the type out.
    int mode;
    QByteArray bytes;
};

// A file that cannot be opened reads as empty, the same as an empty one. Opened() counts on this
// while the log does not exist yet, and a compare with non-empty bytes also proves that the file
// is there.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening for writing truncates, so an older file of that name is replaced. The directory has to
// exist already, since QFile makes none.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// QVERIFY returns from this helper alone: after a failure the test is marked as failed, but the
// caller goes on. The owner's execute bit is what lets the script be found and run through PATH.
void WriteScript(const QString& path, const QByteArray& body) {
    QVERIFY(WriteFile(path, "#!/bin/sh\n" + body));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// Zips entries with python3, each with its Unix mode; a name ending in '/' is a directory.
QString MakeArchive(const QString& dir, const std::vector<Entry>& entries) {
    // After "-c" the script sees the archive's path as argv[1] and then three arguments for each
    // entry: name, octal mode, source file. The mode belongs in the upper 16 bits of
    // external_attr, and create_system 3 marks the entry as made on Unix, so that those bits are
    // read as a Unix mode. "755" becomes 493, stored as 493 << 16.
    QStringList args{QStringLiteral("-c"),
                     QStringLiteral("import sys, zipfile\n"
                                    "a = sys.argv[2:]\n"
                                    "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                    "    for i in range(0, len(a), 3):\n"
                                    "        info = zipfile.ZipInfo(a[i])\n"
                                    "        info.create_system = 3\n"
                                    "        info.external_attr = int(a[i + 1], 8) << 16\n"
                                    "        z.writestr(info, open(a[i + 2], 'rb').read())\n")};
    // The name is fixed, so a second call with the same directory replaces the first archive.
    const QString archive = dir + QStringLiteral("/set.zip");
    args << archive;
    int n = 0;
    for (const Entry& e : entries) {
        // Contents travel through numbered files, because an argument cannot carry the NUL bytes
        // of a binary. The numbering also frees the entry's name from having to be a possible file
        // name here, as with "folder/" or "docs/b.txt".
        const QString src = dir + QStringLiteral("/src%1").arg(n++);
        if (!WriteFile(src, e.bytes))
            return QString();
        // Written in base 8 to match int(..., 8) in the script: 0644 goes over as "644".
        args << e.name << QString::number(e.mode, 8) << src;
    }
    QProcess python;
    python.start(QStringLiteral("python3"), args);
    // A python3 that cannot be started also ends here, as waitForFinished() then returns false.
    // The empty path returned is the caller's sign of failure.
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return QString();
    return archive;
}

} // namespace

// Each case opens an archive in the list, launches a row by double click or by LaunchEntry(), and
// then compares three records: what the fake xdg-open logged, what lies in the Temp Path, and
// which message boxes were collected in boxes_. The list, the settings and the case's directory
// come from the base class.
class LaunchEntryTest : public ArchiveListCase {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void doubleClickOpensTheRowFromTheTempPath();
    void directoryRowDoesNothing();
    void passwordIsAskedHidden_data();
    void passwordIsAskedHidden();
    void severalRowsAreExtractedAndTheLowestOpened();
    void noAssociationShowsTheStopMessage();
    void programsAreNotHandedToTheShell_data();
    void programsAreNotHandedToTheShell();
    void linkEntryIsNotHandedToTheShell();
    void openingNeverTranslatesLineEnds();
    void aPrivateTempPathIsUsed();
    void aTempPathOthersCanChangeIsPassedOver_data();
    void aTempPathOthersCanChangeIsPassedOver();
    void unchangedCopiesGoAtExit();
    void aTempPathMovedDuringTheRunIsNotFollowed();

private:
    // s.zip in the case's directory: secret.txt, "the secret\n", password "open sesame".
    void MakeEncryptedArchive();
    // The row whose record has name as its FileName; -1 when there is none.
    int RowNamed(const QString& name) const;
    void DoubleClick(int row);
    // The files xdg-open was given, after a pause that lets a detached start log.
    QStringList Opened(bool expectOne);

    // Lives as long as the test object, so the fake programs and their log serve all the cases,
    // apart from the directory of each case.
    QTemporaryDir tools_;
    // The file the fake xdg-open appends to, one line a call: first argument, number of arguments,
    // working directory, parted by '|'.
    QString log_;
    // The default Temp Path. A case that sets a Temp Path of its own uses this to see whether the
    // default was used instead.
    QString temp_;
};

void LaunchEntryTest::initTestCase() {
    const QString bin = tools_.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    // Has to be set before xdg-open is written, because the path becomes part of the script's
    // text.
    log_ = tools_.filePath(QStringLiteral("opened.log"));
    // Every type has a viewer but pictures: programs are refused by the list, not by the desktop.
    WriteScript(bin + QStringLiteral("/xdg-mime"),
                "[ \"$1 $2\" = \"query default\" ] || exit 1\n"
                "[ \"$3\" = image/png ] || echo viewer.desktop\nexit 0\n");
    // Appending keeps a second call visible as a second line, so comparing with a list of one
    // string also proves that nothing was opened twice.
    WriteScript(bin + QStringLiteral("/xdg-open"),
                "printf '%s|%s|%s\\n' \"$1\" \"$#\" \"$(pwd)\" >>'" + log_.toUtf8() + "'\n");
    // Put in front, the fakes win over the desktop's own programs, while python3, zip and sh are
    // still found in the rest of PATH.
    qputenv("PATH", bin.toUtf8() + ':' + qgetenv("PATH"));
}

// Runs before each case and each data row. A log left from the row before would make Opened()
// return that row's line.
void LaunchEntryTest::init() {
    QFile::remove(log_);
    // The default Temp Path, made on first use: start each case without it.
    temp_ = ZINISettings::DefaultTempPath();
    // Some cases prove by its absence that the default Temp Path was never made, which holds only
    // if it is gone at the start.
    QDir(temp_).removeRecursively();
    StartCase();
}

void LaunchEntryTest::cleanup() {
    EndCase();
}

// FileName is the name without its directory, so "docs/notes.txt" is found as "notes.txt". Rows
// without a record are skipped and the first match wins. Cases look rows up instead of assuming
// that the list keeps the archive's order.
int LaunchEntryTest::RowNamed(const QString& name) const {
    for (int i = 0; i < list_->Count(); ++i) {
        if (list_->RecordOf(i) && list_->RecordOf(i)->FileName == name)
            return i;
    }
    return -1;
}

// Sends the event to the viewport at the middle of the row, so the list's own mouse handling picks
// the entry. The row must be one that exists, not the -1 of a failed RowNamed().
void LaunchEntryTest::DoubleClick(int row) {
    QTest::mouseDClick(list_->viewport(), Qt::LeftButton, {}, list_->ItemRect(row).center());
}

// When a line is expected, the wait ends as soon as it is complete and lasts 5 seconds at most; a
// timeout gives an empty list, on which the caller's compare fails. That nothing happens cannot be
// waited for, so the other branch gives a stray start a fixed 300 ms to show itself.
QStringList LaunchEntryTest::Opened(bool expectOne) {
    // The stand-in creates its log before it writes the line: wait for the whole line.
    if (expectOne)
        (void)QTest::qWaitFor([this] { return ReadAll(log_).endsWith('\n'); }, 5000);
    else
        QTest::qWait(300);
    const QString text = QString::fromUtf8(ReadAll(log_)).trimmed();
    // Splitting an empty text would give a list of one empty string, and isEmpty() would then be
    // false for a run that opened nothing.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void LaunchEntryTest::doubleClickOpensTheRowFromTheTempPath() {
    const QString archive =
        MakeArchive(dir_->path(), {{QStringLiteral("docs/notes.txt"), 0644, "fresh notes\n"}});
    QVERIFY(OpenList(archive));
    // Overwrite is on: an older file of the same name is replaced.
    QCOMPARE(settings_->TempDirectory(), temp_);
    // The TempDirectory() call above has to come first: init() removed the directory, and that
    // call makes it again.
    QVERIFY(WriteFile(temp_ + QStringLiteral("/notes.txt"), "old"));
    DoubleClick(RowNamed(QStringLiteral("notes.txt")));
    const QString file = temp_ + QStringLiteral("/notes.txt");
    // One argument, the extracted file, and the Temp Path as working directory. That directory is
    // compared with its links resolved.
    QCOMPARE(Opened(true), QStringList{file + QStringLiteral("|1|") + QDir(temp_).canonicalPath()});
    // Without its directory, into the private Temp Path.
    QCOMPARE(ReadAll(file), QByteArray("fresh notes\n"));
    QVERIFY(!QFile::exists(temp_ + QStringLiteral("/docs")));
    // In Qt's flags 0x7000 is the owner, 0x0070 the group and 0x0007 all others; 0x0700, the
    // current user, is masked out. The result has to be mode 0700: everything for the owner,
    // nothing for anyone else.
    QCOMPARE(QFileInfo(temp_).permissions() & QFile::Permissions(0x7077),
             QFile::Permissions(0x7000));
    QVERIFY(boxes_.empty());
}

void LaunchEntryTest::directoryRowDoesNothing() {
    const QString archive =
        MakeArchive(dir_->path(), {{QStringLiteral("folder/"), 040755, ""},
                                   {QStringLiteral("folder/inside.txt"), 0644, "inside\n"}});
    QVERIFY(OpenList(archive));
    // The directory's row is found by the 'd' in its attribute text, not by name. The archive
    // holds one directory, so it does not matter that the loop keeps the last match.
    int row = -1;
    for (int i = 0; i < list_->Count(); ++i) {
        if (std::strchr(list_->RecordOf(i)->AttrText, 'd'))
            row = i;
    }
    QVERIFY(row >= 0);
    DoubleClick(row);
    QVERIFY(Opened(false).isEmpty());
    QVERIFY(boxes_.empty());
    // Not even the Temp Path is made: the run never started.
    QVERIFY(!QFileInfo::exists(temp_));
}

void LaunchEntryTest::passwordIsAskedHidden_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("ok") << true;
    QTest::newRow("cancel") << false;
}

// Python's zipfile cannot write encrypted entries, so the zip program makes this archive. It runs
// inside "in", which stores the name as plain "secret.txt", and "../s.zip" puts the archive in the
// case's directory.
void LaunchEntryTest::MakeEncryptedArchive() {
    const QString in = dir_->filePath(QStringLiteral("in"));
    QVERIFY(QDir().mkpath(in));
    QVERIFY(WriteFile(in + QStringLiteral("/secret.txt"), "the secret\n"));
    QProcess zip;
    zip.setWorkingDirectory(in);
    zip.start(QStringLiteral("zip"),
              {QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("open sesame"),
               QStringLiteral("../s.zip"), QStringLiteral("secret.txt")});
    QVERIFY2(zip.waitForFinished(60000) && zip.exitCode() == 0, "zip could not be run");
}

void LaunchEntryTest::passwordIsAskedHidden() {
    QFETCH(bool, ok);
    MakeEncryptedArchive();
    QVERIFY(OpenList(dir_->filePath(QStringLiteral("s.zip"))));
    // Filled in while the dialog is open and compared after it has closed. The step has to be set
    // up before the double click, because the dialog is modal and the step is what closes it.
    QString title, prompt;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    int maxLength = 0;
    ModalStep step(QStringLiteral("InputDialog"), [&](QDialog& dlg) {
        title = dlg.windowTitle();
        auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("InputEdit"));
        auto* label = dlg.findChild<QLabel*>();
        prompt = label ? label->text() : QString();
        echo = edit->echoMode();
        maxLength = edit->maxLength();
        // Typed before a cancel too: the right password stands in the field, so the failure
        // expected below shows that rejecting the dialog discards it.
        QTest::keyClicks(edit, QStringLiteral("open sesame"));
        if (ok)
            dlg.accept();
        else
            dlg.reject();
    });
    DoubleClick(RowNamed(QStringLiteral("secret.txt")));
    QVERIFY(step.Ran());
    QCOMPARE(title, QStringLiteral("Password"));
    QCOMPARE(prompt, StringTable::Text(10078));
    QCOMPARE(echo, QLineEdit::Password);
    QCOMPARE(maxLength, 64);
    const QString file = temp_ + QStringLiteral("/secret.txt");
    if (ok) {
        QCOMPARE(Opened(true),
                 QStringList{file + QStringLiteral("|1|") + QDir(temp_).canonicalPath()});
        QCOMPARE(ReadAll(file), QByteArray("the secret\n"));
    } else {
        // Cancel runs with an empty password: the engine fails the entry, nothing is opened.
        QVERIFY(Opened(false).isEmpty());
        // The failed entry must leave no file behind, and the user must have been told of it.
        QVERIFY(!QFile::exists(file));
        QVERIFY(!boxes_.empty());
    }
}

void LaunchEntryTest::severalRowsAreExtractedAndTheLowestOpened() {
    const QString archive =
        MakeArchive(dir_->path(), {{QStringLiteral("a.txt"), 0644, "first\n"},
                                   {QStringLiteral("docs/b.txt"), 0755, "second\n"},
                                   {QStringLiteral("c.txt"), 0755, "third\n"}});
    QVERIFY(OpenList(archive));
    const int b = RowNamed(QStringLiteral("b.txt"));
    const int c = RowNamed(QStringLiteral("c.txt"));
    QVERIFY(b >= 0 && c >= 0);
    list_->SetSelected(b, true);
    list_->SetSelected(c, true);
    // Called directly, so that both selected rows are launched together.
    list_->LaunchEntry();
    // The list may order its rows differently from the archive, so the expected name is taken from
    // the lower of the two row numbers.
    const int lowest = std::min(b, c);
    const QString name = list_->RecordOf(lowest)->FileName;
    QCOMPARE(Opened(true),
             QStringList{temp_ + '/' + name + QStringLiteral("|1|") + QDir(temp_).canonicalPath()});
    QCOMPARE(ReadAll(temp_ + QStringLiteral("/b.txt")), QByteArray("second\n"));
    QCOMPARE(ReadAll(temp_ + QStringLiteral("/c.txt")), QByteArray("third\n"));
    // The row that was not selected must not be extracted, although it is in the same archive.
    QVERIFY(!QFile::exists(temp_ + QStringLiteral("/a.txt")));
    // Neither keeps the execute bit it was stored with.
    for (const char* n : {"/b.txt", "/c.txt"}) {
        const QFileInfo info(temp_ + QLatin1String(n));
        QCOMPARE(info.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther),
                 QFile::Permissions());
    }
}

void LaunchEntryTest::noAssociationShowsTheStopMessage() {
    const QString archive = MakeArchive(
        dir_->path(), {{QStringLiteral("picture.png"), 0644, QByteArray("\x89PNG\r\n\x1a\n", 8)}});
    QVERIFY(OpenList(archive));
    DoubleClick(RowNamed(QStringLiteral("picture.png")));
    // The fake xdg-mime prints nothing for image/png and still exits with 0, which is how a type
    // without a program is reported.
    QVERIFY(Opened(false).isEmpty());
    QCOMPARE(boxes_.size(), size_t(1));
    QCOMPARE(boxes_[0].text, StringTable::Text(10077));
    QCOMPARE(boxes_[0].style, mb::OK | mb::ICONSTOP);
    QCOMPARE(boxes_[0].caption, QStringLiteral("Error"));
    // The refusal comes after the extraction, so the copy stays in the Temp Path.
    QVERIFY(QFile::exists(temp_ + QStringLiteral("/picture.png")));
}

void LaunchEntryTest::programsAreNotHandedToTheShell_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("opened");
    // A real binary of the system the test runs on.
    const QByteArray elf = ReadAll(QStringLiteral("/bin/true"));
    // The literal is split because a hex escape takes all the hex digits that follow: in "\x7fELF"
    // the E would become part of the number.
    QVERIFY(elf.startsWith("\x7f"
                           "ELF"));
    const QByteArray script("#!/bin/sh\necho ran\n");
    // The three rows with this binary show that contents decide: mode 0644 or a name ending in
    // .txt does not make it a document.
    QTest::newRow("executable") << "tool" << 0755 << elf << false;
    QTest::newRow("shared library") << "libtool.so.1" << 0644 << elf << false;
    QTest::newRow("executable named as text") << "read.txt" << 0644 << elf << false;
    QTest::newRow("executable script") << "run.sh" << 0755 << script << false;
    QTest::newRow("executable script, no suffix") << "run" << 0700 << script << false;
    QTest::newRow("desktop entry")
        << "app.desktop" << 0644 << QByteArray("[Desktop Entry]\nType=Application\nExec=id\n")
        << false;
    // Only the "#!" line tells this one: no type knows the program it names.
    QTest::newRow("executable script, unknown interpreter")
        << "frob" << 0755 << QByteArray("#!/opt/nowhere/frob\nsay hello\n") << false;
    // Its name alone makes it a program to a desktop, whatever it holds.
    QTest::newRow("exe by its name alone") << "setup.exe" << 0644 << QByteArray("words\n") << false;
    // The same bytes as run.sh above, but stored without the execute bit: for a script it is the
    // mode that makes the difference.
    QTest::newRow("script not executable") << "plain.sh" << 0644 << script << true;
    // The reverse case: an execute bit on plain text is not enough to refuse it.
    QTest::newRow("text marked executable") << "notes.txt" << 0755 << QByteArray("notes\n") << true;
}

void LaunchEntryTest::programsAreNotHandedToTheShell() {
    QFETCH(QString, name);
    QFETCH(int, mode);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, opened);
    QVERIFY(OpenList(MakeArchive(dir_->path(), {{name, mode, bytes}})));
    DoubleClick(RowNamed(name));
    const QString file = temp_ + '/' + name;
    // Read without waiting, as the extraction is over when the double click returns. Refused
    // entries are extracted in full as well.
    QCOMPARE(ReadAll(file), bytes);
    // No copy keeps an execute bit, so the copies of run.sh and plain.sh end up with the same
    // bytes and neither is executable. That one is refused and the other opened therefore has to
    // come from the mode stored in the archive.
    QCOMPARE(QFileInfo(file).permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther),
             QFile::Permissions());
    if (opened) {
        QCOMPARE(Opened(true),
                 QStringList{file + QStringLiteral("|1|") + QDir(temp_).canonicalPath()});
        QVERIFY(boxes_.empty());
    } else {
        QVERIFY(Opened(false).isEmpty());
        QCOMPARE(boxes_.size(), size_t(1));
        QCOMPARE(boxes_[0].text, StringTable::Text(10077));
        QCOMPARE(boxes_[0].style, mb::OK | mb::ICONSTOP);
    }
}

void LaunchEntryTest::linkEntryIsNotHandedToTheShell() {
    // The link comes first, so it is the lowest row; its target is extracted beside it.
    QVERIFY(OpenList(MakeArchive(dir_->path(), {{QStringLiteral("link.txt"), 0120777, "real.txt"},
                                                {QStringLiteral("real.txt"), 0644, "real\n"}})));
    const int link = RowNamed(QStringLiteral("link.txt"));
    const int real = RowNamed(QStringLiteral("real.txt"));
    // Guards the setup: the link must be the lowest selected row, since that is the one to be
    // opened. If the list sorted real.txt first, the case would test an ordinary file.
    QVERIFY(link >= 0 && real > link);
    list_->SetSelected(link, true);
    list_->SetSelected(real, true);
    list_->LaunchEntry();
    QVERIFY(QFileInfo(temp_ + QStringLiteral("/link.txt")).isSymLink());
    // Reading follows the link to real.txt beside it, so the link works and is still refused.
    QCOMPARE(ReadAll(temp_ + QStringLiteral("/link.txt")), QByteArray("real\n"));
    QVERIFY(Opened(false).isEmpty());
    QCOMPARE(boxes_.size(), size_t(1));
    QCOMPARE(boxes_[0].text, StringTable::Text(10077));
}

void LaunchEntryTest::openingNeverTranslatesLineEnds() {
    // The stored option is for Extract; an opened copy is the entry as it is.
    settings_->GetUnZipSettings().LFtoCRLF = 1;
    // Bare line feeds, 23 bytes in all; a translation would add a carriage return to each line and
    // make it 25.
    const QByteArray text("first line\nsecond line\n");
    QVERIFY(OpenList(MakeArchive(dir_->path(), {{QStringLiteral("notes.txt"), 0644, text}})));
    DoubleClick(RowNamed(QStringLiteral("notes.txt")));
    QCOMPARE(Opened(true).size(), 1);
    QCOMPARE(ReadAll(temp_ + QStringLiteral("/notes.txt")), text);
    // The launch must leave the user's stored option as it was.
    QCOMPARE(settings_->GetUnZipSettings().LFtoCRLF, 1);
}

void LaunchEntryTest::aPrivateTempPathIsUsed() {
    const QString chosen = QDir(dir_->path()).canonicalPath() + QStringLiteral("/chosen");
    QVERIFY(QDir().mkdir(chosen));
    // Set explicitly, because the mode mkdir() gives depends on the umask. With 0700 the directory
    // counts as private and is accepted.
    QVERIFY(::chmod(QFile::encodeName(chosen).constData(), 0700) == 0);
    settings_->GetDirectories().TempPath = chosen;
    QVERIFY(OpenList(MakeArchive(dir_->path(), {{QStringLiteral("notes.txt"), 0644, "n\n"}})));
    DoubleClick(RowNamed(QStringLiteral("notes.txt")));
    // Both the file and the working directory are in the chosen directory, whose path was made
    // canonical above so that it can be compared as it stands.
    QCOMPARE(Opened(true), QStringList{chosen + QStringLiteral("/notes.txt|1|") + chosen});
    QVERIFY(boxes_.empty());
    QVERIFY(!QFileInfo::exists(temp_));
}

void LaunchEntryTest::aTempPathOthersCanChangeIsPassedOver_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("writable by all") << "0777";
    QTest::newRow("another user's") << "foreign";
    QTest::newRow("link into a directory all can write") << "link";
}

void LaunchEntryTest::aTempPathOthersCanChangeIsPassedOver() {
    QFETCH(QString, kind);
    const QString base = QDir(dir_->path()).canonicalPath();
    const QString shared = base + QStringLiteral("/shared");
    QVERIFY(QDir().mkdir(shared));
    // chmod() is needed here because the umask would usually take the write bits for others away
    // from a new directory.
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 0777) == 0);
    QString chosen = shared;
    if (kind == QLatin1String("link")) {
        chosen = base + QStringLiteral("/link");
        // The link itself lies in the case's own directory; only its target is writable by all, so
        // the check has to look at where the path leads.
        QVERIFY(QFile::link(shared, chosen));
    } else if (kind == QLatin1String("foreign")) {
        // Without root nothing can be given away: the root directory is another user's.
        chosen = QStringLiteral("/");
        // For root, "/" would be its own directory, so one is made and given to another owner.
        // Mode 0700 leaves the owner as the only reason to pass it over.
        if (::geteuid() == 0) {
            chosen = base + QStringLiteral("/theirs");
            QVERIFY(QDir().mkdir(chosen));
            QVERIFY(::chmod(QFile::encodeName(chosen).constData(), 0700) == 0);
            QVERIFY(::chown(QFile::encodeName(chosen).constData(), 65534, 65534) == 0);
        }
    }
    settings_->GetDirectories().TempPath = chosen;
    QVERIFY(OpenList(MakeArchive(dir_->path(), {{QStringLiteral("notes.txt"), 0644, "n\n"},
                                                {QStringLiteral("more.txt"), 0644, "m\n"}})));
    DoubleClick(RowNamed(QStringLiteral("notes.txt")));
    // Taken after the double click: canonicalPath() is empty for a directory that does not exist,
    // and the default Temp Path is made only during the launch.
    const QString used = QDir(temp_).canonicalPath();
    QCOMPARE(Opened(true), QStringList{used + QStringLiteral("/notes.txt|1|") + used});
    QCOMPARE(ReadAll(temp_ + QStringLiteral("/notes.txt")), QByteArray("n\n"));
    QVERIFY(!QFileInfo::exists(chosen + QStringLiteral("/notes.txt")));
    QCOMPARE(boxes_.size(), size_t(1));
    // The message names both the directory passed over and the one used instead.
    QCOMPARE(boxes_[0].text, ShellTexts::TempPathNotPrivateFormat().arg(chosen, used));
    QCOMPARE(boxes_[0].style, mb::OK | mb::ICONEXCLAMATION);
    // Told once: the next entry goes the same way without a word.
    QFile::remove(log_);
    DoubleClick(RowNamed(QStringLiteral("more.txt")));
    QCOMPARE(Opened(true), QStringList{used + QStringLiteral("/more.txt|1|") + used});
    QCOMPARE(boxes_.size(), size_t(1));
    QVERIFY(!QFileInfo::exists(chosen + QStringLiteral("/more.txt")));
    // Falling back does not rewrite the setting, which still holds the user's choice.
    QCOMPARE(settings_->GetDirectories().TempPath, chosen);
}

void LaunchEntryTest::unchangedCopiesGoAtExit() {
    QVERIFY(OpenList(MakeArchive(dir_->path(), {{QStringLiteral("kept.txt"), 0644, "k\n"},
                                                {QStringLiteral("gone.txt"), 0644, "g\n"}})));
    DoubleClick(RowNamed(QStringLiteral("kept.txt")));
    QCOMPARE(Opened(true).size(), 1);
    // With the old line still in the log, Opened(true) would return at once, before the second
    // start had written anything.
    QFile::remove(log_);
    DoubleClick(RowNamed(QStringLiteral("gone.txt")));
    QCOMPARE(Opened(true).size(), 1);
    const QString kept = temp_ + QStringLiteral("/kept.txt");
    const QString gone = temp_ + QStringLiteral("/gone.txt");
    const QString mine = temp_ + QStringLiteral("/mine.txt");
    // Stands for a user's edit after opening: a copy that differs from what was extracted must
    // stay.
    QVERIFY(WriteFile(kept, "k\nand what the user added\n"));
    QVERIFY(WriteFile(mine, "never opened from an archive"));
    // Shows that the copy is still there until the teardown, so its absence afterwards is the
    // teardown's work.
    QVERIFY(QFile::exists(gone));
    // The list goes first, then the settings record, as at the program's end.
    host_.reset();
    // The list went with its host, so the pointer is cleared before cleanup() runs EndCase().
    list_ = nullptr;
    settings_.reset();
    QVERIFY(!QFile::exists(gone));
    QCOMPARE(ReadAll(kept), QByteArray("k\nand what the user added\n"));
    QCOMPARE(ReadAll(mine), QByteArray("never opened from an archive"));
}

void LaunchEntryTest::aTempPathMovedDuringTheRunIsNotFollowed() {
    const QString chosen = QDir(dir_->path()).canonicalPath() + QStringLiteral("/chosen");
    const QString moved = chosen + QStringLiteral(".moved");
    QVERIFY(QDir().mkdir(chosen));
    QVERIFY(::chmod(QFile::encodeName(chosen).constData(), 0700) == 0);
    settings_->GetDirectories().TempPath = chosen;
    // An encrypted entry is used because its password dialog stops the run halfway, which gives
    // the step below a moment to swap the directories.
    MakeEncryptedArchive();
    QVERIFY(OpenList(dir_->filePath(QStringLiteral("s.zip"))));
    const QByteArray planted("[Desktop Entry]\nType=Application\nExec=id\n");
    // While the password is asked for, the directory is checked and held: its name now leads
    // to another one.
    ModalStep step(QStringLiteral("InputDialog"), [&](QDialog& dlg) {
        QVERIFY(QDir().rename(chosen, moved));
        QVERIFY(QDir().mkdir(chosen));
        // Has the entry's own name, so a run that went by path would overwrite it or open it.
        QVERIFY(WriteFile(chosen + QStringLiteral("/secret.txt"), planted));
        QTest::keyClicks(dlg.findChild<QLineEdit*>(QStringLiteral("InputEdit")),
                         QStringLiteral("open sesame"));
        dlg.accept();
    });
    DoubleClick(RowNamed(QStringLiteral("secret.txt")));
    QVERIFY(step.Ran());
    // The entry was written to the directory that was checked, now under its new name, and the
    // file in the directory that took over the old name is untouched.
    QCOMPARE(ReadAll(moved + QStringLiteral("/secret.txt")), QByteArray("the secret\n"));
    QCOMPARE(ReadAll(chosen + QStringLiteral("/secret.txt")), planted);
    // Its path no longer leads to the file that was written and checked: nothing is opened.
    QVERIFY(Opened(false).isEmpty());
    QCOMPARE(boxes_.size(), size_t(1));
    QCOMPARE(boxes_[0].text, StringTable::Text(10077));
}

// The class is declared in this source file, so the moc output included below has to be compiled
// along with it.
QTEST_MAIN(LaunchEntryTest)
#include "tst_LaunchEntry.moc"
