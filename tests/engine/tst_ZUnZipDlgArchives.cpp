// SPDX-License-Identifier: MIT
// The extraction run through the real engine on archives made here: every byte compared, the
// destination made or refused, damaged entries, cancel and passwords leaving nothing partial.
#include "engine/ZUnZipDlg.h"

#include "MeterCase.h"
#include "RowsSource.h"
#include "TargetWindow.h"
#include "platform/DialogBuilder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <sys/resource.h>

namespace {

// Runs python3 with the script and arguments; false (with its error shown) when it fails.
bool Python(const QString& script, const QStringList& args) {
    QProcess python;
    python.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + args);
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        qWarning() << "python3:" << python.errorString() << python.readAllStandardError();
        return false;
    }
    return true;
}

// Every entry of the archive as the list would hand it over, read through the engine.
RowsSource AllEntries(const QString& archive) {
    RowsSource source;
    source.archive = archive;
    const QByteArray path = QFile::encodeName(archive);
    ENGINECMDSTRUCT cmd{};
    cmd.StructSize = sizeof cmd;
    cmd.EngineAction = DUNZIP_ACTION_COUNT;
    cmd.ZipFileName = path.constData();
    if (DUNZIP(&cmd) != 0)
        return source;
    const uint32_t n = cmd.EntryCount;
    for (uint32_t i = 0; i < n; ++i) {
        ENGINEITEMSTRUCT item;
        cmd.EngineAction = DUNZIP_ACTION_NEXT;
        cmd.ItemInfo = &item;
        if (DUNZIP(&cmd) == 0)
            source.rows.push_back(RowsSource::Row(QString::fromUtf8(item.StoredName), item.Index));
    }
    return source;
}

QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Everything below dir, hidden files included, as paths relative to it, sorted.
QStringList Tree(const QString& dir) {
    QStringList names;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(dir).relativeFilePath(it.next());
    names.sort();
    return names;
}

UNZIPOPTIONSSTRUCT Options(const QString& path, uint16_t restore, uint16_t overwrite = 0) {
    UNZIPOPTIONSSTRUCT o;
    o.ExtractBox = 1;
    o.RestoreBox = restore;
    o.OverwriteBox = overwrite;
    o.PathText = path;
    return o;
}

// Entries of several methods and directories, and the same files written out beside the
// archive under expect/ to compare with.
const char* const kMixedArchive = R"(
import os, sys, random, zipfile
random.seed(7)
files = {
    'README.TXT': b'read me first\n',
    'DOCS/README.TXT': b'the docs\n' * 300,
    'DOCS/SUB/data.bin': bytes(random.randrange(256) for _ in range(150000)),
    'Bücher/Übersicht.txt': 'grüße\n'.encode() * 50,
    'empty.txt': b'',
}
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('DOCS/', b'')
    for i, (name, data) in enumerate(files.items()):
        z.writestr(name, data, compress_type=zipfile.ZIP_STORED if i % 2 else zipfile.ZIP_DEFLATED)
for name, data in files.items():
    p = os.path.join(sys.argv[2], name)
    os.makedirs(os.path.dirname(p), exist_ok=True)
    open(p, 'wb').write(data)
)";

// A.TXT, B.TXT and C.TXT deflated; B's compressed data damaged in its middle.
const char* const kDamagedArchive = R"(
import sys, random, zipfile
random.seed(3)
words = [bytes(random.choice(b'abcdefghij') for _ in range(6)) for _ in range(900)]
big = b' '.join(random.choice(words) for _ in range(300000))
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('A.TXT', b'first entry\n' * 100)
    z.writestr('B.TXT', big)
    z.writestr('C.TXT', b'third entry\n')
    b = z.getinfo('B.TXT')
with open(sys.argv[1], 'r+b') as f:
    f.seek(b.header_offset + 26)
    n, m = int.from_bytes(f.read(2), 'little'), int.from_bytes(f.read(2), 'little')
    at = b.header_offset + 30 + n + m + b.compress_size // 2
    f.seek(at)
    chunk = bytearray(f.read(64))
    f.seek(at)
    f.write(bytes(c ^ 0x5A for c in chunk))
)";

// A.TXT, BIG.TXT (600 KB, stored) and C.TXT.
const char* const kBigInTheMiddle = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('A.TXT', b'first entry\n' * 10)
    z.writestr('BIG.TXT', b'x' * 600 * 1024)
    z.writestr('C.TXT', b'third entry\n')
)";

// FILES.zip: 600 small files.
const char* const kManyFiles = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for i in range(600):
        z.writestr('F%03d.TXT' % i, b'file %d' % i)
)";

// Lowers the limit on the size of the files this process writes for its lifetime; the engine
// keeps the signal of a write past it from ending the program.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        const struct rlimit lower = {bytes, saved_.rlim_max};
        ok_ = setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Ok() const { return ok_; }

private:
    struct rlimit saved_ {};
    bool ok_ = false;
};

} // namespace

class TestZUnZipDlgArchives : public MeterCase {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void extractsEveryByteIntoANewDirectory_data();
    void extractsEveryByteIntoANewDirectory();
    void destinationThatCannotBeMadeWritesNothing();
    void damagedEntryInTheMiddle_data();
    void damagedEntryInTheMiddle();
    void cancelLeavesNoPartialFile_data();
    void cancelLeavesNoPartialFile();
    void passwords_data();
    void passwords();
    void diskFullIsToldOnceNamingTheEntry();
    void destinationSwappedDuringTheRun();
    void destinationRenamedBetweenRunsIsMadeAgain();

private:
    void AnswerQuestionsYes();
    int ErrorBoxes() const;

    std::unique_ptr<QTemporaryDir> dir_;
};

void TestZUnZipDlgArchives::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    StartCase();
}

void TestZUnZipDlgArchives::cleanup() {
    ZMeterDlg::SetEngine({});
    EndCase();
    dir_.reset();
}

void TestZUnZipDlgArchives::extractsEveryByteIntoANewDirectory_data() {
    QTest::addColumn<int>("restore");
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("compared"); // "extracted=original", below out and expect
    QTest::addColumn<QStringList>("dropped");
    QTest::newRow("directories restored")
        << 1 << QStringList{"Bücher",   "Bücher/Übersicht.txt", "DOCS",       "DOCS/README.TXT",
                            "DOCS/SUB", "DOCS/SUB/data.bin",    "README.TXT", "empty.txt"}
        << QStringList{"Bücher/Übersicht.txt=Bücher/Übersicht.txt",
                       "DOCS/README.TXT=DOCS/README.TXT", "DOCS/SUB/data.bin=DOCS/SUB/data.bin",
                       "README.TXT=README.TXT", "empty.txt=empty.txt"}
        << QStringList{"DOCS/",
                       "README.TXT",
                       "DOCS/README.TXT",
                       "DOCS/SUB/data.bin",
                       "Bücher/Übersicht.txt",
                       "empty.txt"};
    // Without directories the two README.TXT meet: the later one asks, is kept (49), and the
    // run goes on.
    QTest::newRow("no directories")
        << 0 << QStringList{"README.TXT", "data.bin", "empty.txt", "Übersicht.txt"}
        << QStringList{"README.TXT=README.TXT", "data.bin=DOCS/SUB/data.bin", "empty.txt=empty.txt",
                       "Übersicht.txt=Bücher/Übersicht.txt"}
        << QStringList{"README.TXT", "data.bin", "Übersicht.txt", "empty.txt"};
}

void TestZUnZipDlgArchives::extractsEveryByteIntoANewDirectory() {
    QFETCH(int, restore);
    QFETCH(QStringList, tree);
    QFETCH(QStringList, compared);
    QFETCH(QStringList, dropped);
    const QString archive = dir_->filePath(QStringLiteral("mixed.zip"));
    const QString expect = dir_->filePath(QStringLiteral("expect"));
    QVERIFY(Python(QString::fromUtf8(kMixedArchive), {archive, expect}));
    AttachMessageBoxResponder(parent_, [this](const MessageBoxCall& call) {
        boxes_.push_back(call);
        return mb::IDNO; // keep the file that is there
    });
    // The destination and two parents of it do not exist yet.
    const QString out = dir_->filePath(QStringLiteral("new/deeper/out"));
    RowsSource source = AllEntries(archive);
    QCOMPARE(source.rows.size(), size_t(6));
    TargetWindow window;
    {
        ZUnZipDlg dlg(parent_, &source, 20300, Options(out, uint16_t(restore)), window.Target());
        QCOMPARE(dlg.exec(), 1);
    }
    QCOMPARE(Tree(out), tree);
    for (const QString& pair : compared) {
        const QStringList names = pair.split(QLatin1Char('='));
        QVERIFY2(Contents(out + QLatin1Char('/') + names[0]) ==
                     Contents(expect + QLatin1Char('/') + names[1]),
                 qPrintable(pair));
    }
    QTRY_COMPARE(window.blocks.size(), size_t(1));
    QStringList full;
    for (const QString& name : dropped)
        full << out + QLatin1Char('/') + name;
    QCOMPARE(window.Names(), full);
    QCOMPARE(boxes_.size(), size_t(restore ? 0 : 1));
}

void TestZUnZipDlgArchives::destinationThatCannotBeMadeWritesNothing() {
    const QString archive = dir_->filePath(QStringLiteral("mixed.zip"));
    QVERIFY(Python(QString::fromUtf8(kMixedArchive),
                   {archive, dir_->filePath(QStringLiteral("expect"))}));
    const QString blocker = dir_->filePath(QStringLiteral("work/plain.txt"));
    QVERIFY(QDir().mkpath(dir_->filePath(QStringLiteral("work"))));
    QVERIFY(Write(blocker, "a file, not a directory"));
    RowsSource source = AllEntries(archive);
    for (uint16_t restore : {0, 1}) {
        boxes_.clear();
        ZUnZipDlg dlg(parent_, &source, 20300, Options(blocker + QStringLiteral("/out"), restore));
        QCOMPARE(dlg.exec(), 2);
        QCOMPARE(boxes_.size(), size_t(1));
        QCOMPARE(boxes_[0].text, QStringLiteral("Could not create output file"));
        QCOMPARE(boxes_[0].caption, QStringLiteral("Error"));
    }
    QCOMPARE(Tree(dir_->filePath(QStringLiteral("work"))), QStringList{"plain.txt"});
    QCOMPARE(Contents(blocker), QByteArray("a file, not a directory"));
}

void TestZUnZipDlgArchives::AnswerQuestionsYes() {
    AttachMessageBoxResponder(parent_, [this](const MessageBoxCall& call) {
        boxes_.push_back(call);
        return (call.style & mb::TYPEMASK) == mb::YESNOCANCEL ? mb::IDYES : mb::IDOK;
    });
}

int TestZUnZipDlgArchives::ErrorBoxes() const {
    return int(std::count_if(boxes_.begin(), boxes_.end(), [](const MessageBoxCall& b) {
        return b.caption == QLatin1String("Error");
    }));
}

// An existing file is replaced with the overwrite flag, or without it after a Yes to the
// engine's question: the engine writes each way differently, and neither may leave anything.
void TestZUnZipDlgArchives::damagedEntryInTheMiddle_data() {
    QTest::addColumn<int>("overwrite");
    QTest::newRow("overwrite flag") << 1;
    QTest::newRow("asked, yes") << 0;
}

void TestZUnZipDlgArchives::damagedEntryInTheMiddle() {
    QFETCH(int, overwrite);
    AnswerQuestionsYes();
    const QString archive = dir_->filePath(QStringLiteral("damaged.zip"));
    QVERIFY(Python(QString::fromUtf8(kDamagedArchive), {archive}));
    const QString out = dir_->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    QVERIFY(Write(out + QStringLiteral("/B.TXT"), "an existing B"));
    RowsSource source = AllEntries(archive);
    QCOMPARE(source.rows.size(), size_t(3));
    TargetWindow window;
    {
        ZUnZipDlg dlg(parent_, &source, 20300, Options(out, 1, uint16_t(overwrite)),
                      window.Target());
        QCOMPARE(dlg.exec(), 2);
    }
    QCOMPARE(Tree(out), QStringList({"A.TXT", "B.TXT"}));
    QCOMPARE(Contents(out + QStringLiteral("/A.TXT")), QByteArray("first entry\n").repeated(100));
    QCOMPARE(Contents(out + QStringLiteral("/B.TXT")), QByteArray("an existing B"));
    // The engine told it once (after its question, when it asked); the run added nothing.
    QCOMPARE(ErrorBoxes(), 1);
    QCOMPARE(boxes_.size(), size_t(overwrite ? 1 : 2));
    QTRY_COMPARE(window.blocks.size(), size_t(1));
    QCOMPARE(window.Names(), QStringList{out + QStringLiteral("/A.TXT")});
}

namespace {
// Clicks the meter's Cancel the first time the engine reports progress, then reports on.
int CancellingStatus(const char* text, int32_t percent, void* context) {
    auto* meter = static_cast<ZMeterDlg*>(context);
    if (!meter->CancelFlag())
        QTest::mouseClick(qobject_cast<QPushButton*>(DialogBuilder::Control(meter, 2)),
                          Qt::LeftButton);
    return ZMeterDlg::MinorStatusProc(text, percent, context);
}
} // namespace

void TestZUnZipDlgArchives::cancelLeavesNoPartialFile_data() {
    damagedEntryInTheMiddle_data();
}

void TestZUnZipDlgArchives::cancelLeavesNoPartialFile() {
    QFETCH(int, overwrite);
    AnswerQuestionsYes();
    const QString archive = dir_->filePath(QStringLiteral("damaged.zip"));
    QVERIFY(Python(QString::fromUtf8(kDamagedArchive), {archive}));
    const QString out = dir_->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    QVERIFY(Write(out + QStringLiteral("/C.TXT"), "an existing C"));
    RowsSource source = AllEntries(archive);
    std::swap(source.rows[1], source.rows[2]); // A, then C (cancelled), then B
    int calls = 0;
    // The real engine, with Cancel clicked from inside the second entry's extraction.
    ZMeterDlg::SetEngine([&calls](ENGINECMDSTRUCT* cmd) {
        if (cmd->EngineAction == DUNZIP_ACTION_EXTRACT && ++calls == 2)
            cmd->StatusProc = &CancellingStatus;
        return DUNZIP(cmd);
    });
    TargetWindow window;
    {
        ZUnZipDlg dlg(parent_, &source, 20300, Options(out, 1, uint16_t(overwrite)),
                      window.Target());
        QCOMPARE(dlg.exec(), 2);
        QVERIFY(dlg.CancelFlag());
    }
    QCOMPARE(calls, 2);
    QCOMPARE(Tree(out), QStringList({"A.TXT", "C.TXT"}));
    QCOMPARE(Contents(out + QStringLiteral("/C.TXT")), QByteArray("an existing C"));
    QCOMPARE(ErrorBoxes(), 0); // a cancel has no text
    QTRY_COMPARE(window.blocks.size(), size_t(1));
    QCOMPARE(window.Names(), QStringList{out + QStringLiteral("/A.TXT")});
}

void TestZUnZipDlgArchives::passwords_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("result");
    QTest::newRow("right") << "open sesame" << 1;
    QTest::newRow("wrong") << "open barley" << 2;
    QTest::newRow("none") << "" << 2;
}

void TestZUnZipDlgArchives::passwords() {
    QFETCH(QString, password);
    QFETCH(int, result);
    const QString in = dir_->filePath(QStringLiteral("in"));
    QVERIFY(QDir().mkpath(in));
    const QByteArray secret = QByteArray("classified\n").repeated(4000);
    QVERIFY(Write(in + QStringLiteral("/S.TXT"), secret));
    QProcess zip;
    zip.setWorkingDirectory(in);
    zip.start(QStringLiteral("zip"),
              {QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("open sesame"),
               QStringLiteral("../s.zip"), QStringLiteral("S.TXT")});
    QVERIFY2(zip.waitForFinished(60000) && zip.exitCode() == 0, "zip could not be run");
    const QString out = dir_->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    QVERIFY(Write(out + QStringLiteral("/S.TXT"), "kept"));
    RowsSource source = AllEntries(dir_->filePath(QStringLiteral("s.zip")));
    UNZIPOPTIONSSTRUCT options = Options(out, 0, 1);
    options.SetPassword(password);
    ZUnZipDlg dlg(parent_, &source, 20300, options);
    QCOMPARE(dlg.exec(), result);
    QCOMPARE(Tree(out), QStringList{"S.TXT"});
    QCOMPARE(Contents(out + QStringLiteral("/S.TXT")), result == 1 ? secret : QByteArray("kept"));
    // A failure is told by the engine, at least once, and the run never asks again.
    QCOMPARE(boxes_.empty(), result == 1);
    QVERIFY(!dlg.Options().HasPassword());
}

// One cause, one box: the lack of room is told with the entry's name and the bytes it needs,
// while the meter's upper line names that entry, not the one before it.
void TestZUnZipDlgArchives::diskFullIsToldOnceNamingTheEntry() {
    const QString archive = dir_->filePath(QStringLiteral("big.zip"));
    QVERIFY(Python(QString::fromUtf8(kBigInTheMiddle), {archive}));
    const QString out = dir_->filePath(QStringLiteral("out"));
    RowsSource source = AllEntries(archive);
    QCOMPARE(source.rows.size(), size_t(3));
    QStringList upperLines;
    AttachMessageBoxResponder(parent_, [&](const MessageBoxCall& call) {
        boxes_.push_back(call);
        auto* meter = qobject_cast<ZMeterDlg*>(call.owner);
        upperLines << (meter ? meter->UpperText()->text() : QStringLiteral("<no meter>"));
        return mb::IDOK;
    });
    int result = 0;
    {
        const FileSizeLimit limit(256 * 1024);
        QVERIFY(limit.Ok());
        ZUnZipDlg dlg(parent_, &source, 20300, Options(out, 1, 1));
        result = dlg.exec();
    }
    QCOMPARE(result, 2);
    QCOMPARE(boxes_.size(), size_t(1));
    QVERIFY2(boxes_[0].text.startsWith(QStringLiteral("BIG.TXT\nneeds 614400 bytes")),
             qPrintable(boxes_[0].text));
    QCOMPARE(boxes_[0].caption, QStringLiteral("Error"));
    QCOMPARE(boxes_[0].style & mb::ICONMASK, mb::ICONSTOP);
    QCOMPARE(upperLines, QStringList{"BIG.TXT"});
    QCOMPARE(Tree(out), QStringList{"A.TXT"});
}

// Someone who can write the destination's parent renames it during the run and puts a link to
// a place of their choosing under its name: nothing lands there, and the run stops with one box
// that names the destination.
void TestZUnZipDlgArchives::destinationSwappedDuringTheRun() {
    const QString archive = dir_->filePath(QStringLiteral("files.zip"));
    QVERIFY(Python(QString::fromUtf8(kManyFiles), {archive}));
    const QString out = dir_->filePath(QStringLiteral("out"));
    const QString elsewhere = dir_->filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    RowsSource source = AllEntries(archive);
    QCOMPARE(source.rows.size(), size_t(600));
    int calls = 0;
    bool swapped = false;
    ZMeterDlg::SetEngine([&](ENGINECMDSTRUCT* cmd) {
        if (cmd->EngineAction == DUNZIP_ACTION_EXTRACT && ++calls == 200)
            swapped = QFile::rename(out, dir_->filePath(QStringLiteral("moved"))) &&
                      QFile::link(elsewhere, out);
        return DUNZIP(cmd);
    });
    {
        ZUnZipDlg dlg(parent_, &source, 20300, Options(out, 1, 1));
        QCOMPARE(dlg.exec(), 2);
    }
    QVERIFY(swapped);
    QCOMPARE(calls, 200);
    QCOMPARE(Tree(elsewhere), QStringList());
    QCOMPARE(Tree(dir_->filePath(QStringLiteral("moved"))).size(), 199);
    QCOMPARE(boxes_.size(), size_t(1));
    QVERIFY2(boxes_[0].text.startsWith(out + QLatin1Char('\n')), qPrintable(boxes_[0].text));
    QCOMPARE(boxes_[0].caption, QStringLiteral("Error"));
}

// The user renames the destination between two runs and extracts there again: the second run
// makes the destination anew.
void TestZUnZipDlgArchives::destinationRenamedBetweenRunsIsMadeAgain() {
    const QString archive = dir_->filePath(QStringLiteral("files.zip"));
    QVERIFY(Python(QString::fromUtf8(kManyFiles), {archive}));
    const QString out = dir_->filePath(QStringLiteral("out"));
    RowsSource source = AllEntries(archive);
    source.rows.resize(3);
    for (int run = 0; run < 2; ++run) {
        ZUnZipDlg dlg(parent_, &source, 20300, Options(out, 1, 1));
        QCOMPARE(dlg.exec(), 1);
        if (run == 0)
            QVERIFY(QFile::rename(out, dir_->filePath(QStringLiteral("old"))));
    }
    QCOMPARE(Tree(out), QStringList({"F000.TXT", "F001.TXT", "F002.TXT"}));
    QCOMPARE(Tree(dir_->filePath(QStringLiteral("old"))),
             QStringList({"F000.TXT", "F001.TXT", "F002.TXT"}));
    QCOMPARE(boxes_.size(), size_t(0));
}

QTEST_MAIN(TestZUnZipDlgArchives)
#include "tst_ZUnZipDlgArchives.moc"
