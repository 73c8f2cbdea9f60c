// SPDX-License-Identifier: MIT
// Start-up rules with the real program: hand-over, raising, refusal while dialogs are open,
// SIGKILL and simultaneous starts, garbage on the socket, SIGTERM saving the settings, and
// listeners of another user on both class names.
#include "platform/DropBlock.h"
#include "platform/InstanceChannel.h"
#include "resources/ShellTexts.h"
#include "tests/platform/AbstractAddress.h"
#include "tests/platform/StrangerListener.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Starts the program named by QBX_PROGRAM as child processes and checks what happens when a
// newcomer finds a class name free, held or released. In some tests this process holds the name
// itself, through an InstanceChannel whose signals are recorded by spies. In others programs run
// on their own and are watched through InstanceChannel::Exists, their exit codes and the settings
// they save. Both sides must see the same display variables, which main sets before anything
// starts. The tests share one frame name, so each has to give it up before the next begins, and
// init checks that.
const QString kFrameClass = QStringLiteral("QuillboxClass");
const QString kSiblingClass = QStringLiteral("CrateworksClass");
constexpr char kNeedsRoot[] =
    "needs root: the listener of another user is a child that changes its user id";

// The real program, offscreen, on this test's own display name and settings directory. Its
// standard error is kept for readAllStandardError() when readErrors is set, else passed on.
std::unique_ptr<QProcess> StartProgram(const QString& configDir, const QStringList& args = {},
                                       const QString& workDir = QString(),
                                       bool readErrors = false) {
    // The caller owns the process. Destroying a QProcess kills a child that still runs, so a test
    // that fails half-way leaves no instance holding the name. start() returns at once, so callers
    // must wait for a visible effect. With an empty workDir the child inherits this process's
    // directory.
    auto p = std::make_unique<QProcess>();
    p->setWorkingDirectory(workDir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QUILLBOX_CONFIG_DIR", configDir);
    env.remove("WAYLAND_DISPLAY");
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(readErrors ? QProcess::SeparateChannels
                                        : QProcess::ForwardedErrorChannel);
    p->start(qEnvironmentVariable("QBX_PROGRAM"), args);
    return p;
}

// The state is looked at first because waitForFinished() returns false for a process that has
// already ended. The wait blocks this thread's event loop, so an InstanceChannel living in this
// process answers nothing meanwhile. Where the child still needs such answers, use a QTRY macro
// instead.
bool Finished(QProcess& p, int ms = 15000) {
    return p.state() == QProcess::NotRunning || p.waitForFinished(ms);
}

} // namespace

class InstancesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void secondStartHandsOverEveryArgument();
    void secondStartWithoutArgumentOnlyRaises();
    void manyNamesGoInSeveralBlocks();
    void refusalIsNotFinal();
    void nameThatIsNotUtf8IsHandedOverByteForByte();
    void killedInstanceBlocksNothing();
    void simultaneousStartsGiveOneInstance();
    void garbageOnTheSocketIsIgnored();
    void sigtermSavesTheSettings();
    void strangerOnTheFrameNameIsNotTrusted();
    void strangerOnTheSiblingNameDoesNotRefuse();

private:
    // One directory for the whole run, so a settings file left by one test is read by the next.
    // Tests that depend on the file being absent at the start make a directory of their own.
    QTemporaryDir config_;
};

void InstancesTest::initTestCase() {
    // When this fails Qt Test runs none of the test functions, which gives one clear message
    // instead of a timeout in each.
    QVERIFY2(QFile::exists(qEnvironmentVariable("QBX_PROGRAM")), "QBX_PROGRAM is not built");
}

void InstancesTest::init() {
    // An instance left over from the test before would answer this test's newcomer, or keep it
    // from taking the name.
    QVERIFY(!InstanceChannel::Exists(kFrameClass));
}

void InstancesTest::secondStartHandsOverEveryArgument() {
    InstanceChannel running;
    QVERIFY(running.Listen(kFrameClass));
    // The answer decides the newcomer's fate: with true it passes its names on and ends, with
    // false it waits, as refusalIsNotFinal shows.
    running.SetTakesNames([] { return true; });
    QSignalSpy raised(&running, &InstanceChannel::RaiseRequested);
    QSignalSpy blocks(&running, &InstanceChannel::BlockReceived);
    // Started elsewhere than the running instance and than its start-up directory.
    QTemporaryDir elsewhere;
    // The start-up directory is set to the root so that a wrong base shows: resolved against it,
    // the relative name would become "/rel/Archive One.zip" instead of a path under elsewhere.
    QFile ini(config_.filePath("Quillbox.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Directories]\nStartUp Path=/\n");
    ini.close();
    auto second =
        StartProgram(config_.path(), {"rel/Archive One.zip", "/abs/second.zip"}, elsewhere.path());
    // QTRY runs the event loop, which lets the channel in this process accept and read. Only after
    // the block has arrived may Finished() block that loop.
    QTRY_COMPARE_WITH_TIMEOUT(blocks.size(), 1, 15000);
    QVERIFY(Finished(*second));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(raised.size(), 1);
    const auto block = DropBlock::FromBytes(blocks.at(0).at(0).toByteArray());
    QVERIFY(block);
    QCOMPARE(block->Count(), 2); // every name, in order
    // A relative name is made whole against the directory the newcomer was started in.
    QCOMPARE(block->FileName(0), QDir(elsewhere.path()).filePath("rel/Archive One.zip"));
    QCOMPARE(block->FileName(1), QStringLiteral("/abs/second.zip"));
    QCOMPARE(block->Point(), QPoint(-10, -10));
    QVERIFY(block->InClientArea());
    // An instance that hands over writes no settings.
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(ini.readAll(), QByteArray("[Directories]\nStartUp Path=/\n"));
    ini.close();
    // config_ is shared, so the start-up path must not reach the later tests.
    ini.remove();
}

void InstancesTest::secondStartWithoutArgumentOnlyRaises() {
    InstanceChannel running;
    QVERIFY(running.Listen(kFrameClass));
    running.SetTakesNames([] { return true; });
    QSignalSpy raised(&running, &InstanceChannel::RaiseRequested);
    QSignalSpy blocks(&running, &InstanceChannel::BlockReceived);
    auto second = StartProgram(config_.path());
    // No block is expected here, so the raise is the event to wait for.
    QTRY_COMPARE_WITH_TIMEOUT(raised.size(), 1, 15000);
    QVERIFY(Finished(*second));
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(blocks.size(), 0);
}

void InstancesTest::manyNamesGoInSeveralBlocks() {
    InstanceChannel running;
    QVERIFY(running.Listen(kFrameClass));
    running.SetTakesNames([] { return true; });
    QSignalSpy blocks(&running, &InstanceChannel::BlockReceived);
    // Forty names of 4,000 bytes: more than one block can hold.
    QStringList names;
    // Each name is 1 + 3990 + 1 + 2 + 4 = 3998 bytes, 159,920 for all forty. The padded number, 00
    // to 39, keeps the lengths equal and the names distinct, so a lost, doubled or swapped name
    // shows in the final comparison. The paths are absolute and so must arrive unchanged; no such
    // files are created.
    for (int i = 0; i < 40; ++i)
        names << QStringLiteral("/%1/%2.zip")
                     .arg(QString(3990, QLatin1Char('n')))
                     .arg(i, 2, 10, QLatin1Char('0'));
    auto second = StartProgram(config_.path(), names);
    // Answered by this process's loop: waited for without blocking it.
    QTRY_VERIFY_WITH_TIMEOUT(second->state() == QProcess::NotRunning, 30000);
    QCOMPARE(second->exitCode(), 0);
    QVERIFY(blocks.size() >= 3);
    QStringList received;
    // Blocks are joined in order of arrival, so the comparison with names also covers the places
    // where one block ends and the next begins.
    for (const QList<QVariant>& args : blocks) {
        const QByteArray bytes = args.at(0).toByteArray();
        QVERIFY(bytes.size() <= DropBlock::kMaxForeignSize);
        const auto block = DropBlock::FromBytes(bytes);
        QVERIFY(block);
        for (int i = 0; i < block->Count(); ++i)
            received << block->FileName(i);
    }
    QCOMPARE(received, names);
}

void InstancesTest::refusalIsNotFinal() {
    // A closing instance takes no names: the newcomer waits for the name and runs in its place.
    auto running = std::make_unique<InstanceChannel>();
    // Held through a pointer so that the name can be released in the middle of the test while the
    // newcomer is waiting.
    QVERIFY(running->Listen(kFrameClass));
    running->SetTakesNames([] { return false; });
    QSignalSpy raised(running.get(), &InstanceChannel::RaiseRequested);
    QTemporaryDir config;
    auto second = StartProgram(config.path(), {"a.zip"});
    // At least one, not exactly one: the newcomer may ask again while it waits.
    QTRY_VERIFY_WITH_TIMEOUT(raised.size() >= 1, 15000);
    running.reset();
    // This process no longer has a channel, so the name can exist again only because the newcomer
    // took it.
    QTRY_VERIFY_WITH_TIMEOUT(InstanceChannel::Exists(kFrameClass), 15000);
    QCOMPARE(second->state(), QProcess::Running);
    second->terminate();
    QVERIFY(Finished(*second));
    QCOMPARE(second->exitCode(), 0);
}

void InstancesTest::nameThatIsNotUtf8IsHandedOverByteForByte() {
    InstanceChannel running;
    QVERIFY(running.Listen(kFrameClass));
    running.SetTakesNames([] { return true; });
    QSignalSpy blocks(&running, &InstanceChannel::BlockReceived);
    QTemporaryDir elsewhere;
    // Arguments are bytes: the shell's printf makes them, as a file manager would pass them.
    auto second = std::make_unique<QProcess>();
    second->setWorkingDirectory(elsewhere.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QUILLBOX_CONFIG_DIR", config_.path());
    second->setProcessEnvironment(env);
    second->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // QProcess takes its arguments as QString, which cannot carry such bytes reliably, so the
    // shell builds them. $0 is the program's path, and exec puts the program in the shell's place,
    // so the state and exit code seen here are the program's own. Octal 351 is the byte E9 and 377
    // is FF; neither forms valid UTF-8 here.
    second->start("sh", {"-c", R"sh(exec "$0" "$(printf 'caf\351.zip')" "$(printf '/x/\377')")sh",
                         qEnvironmentVariable("QBX_PROGRAM")});
    QTRY_COMPARE_WITH_TIMEOUT(blocks.size(), 1, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(second->state() == QProcess::NotRunning, 15000);
    QCOMPARE(second->exitCode(), 0);
    const auto block = DropBlock::FromBytes(blocks.at(0).at(0).toByteArray());
    QVERIFY(block);
    QCOMPARE(block->Count(), 2);
    // Compared through Name(), as bytes, since decoding to a QString could hide a changed byte.
    // The relative name gains the encoded directory in front, and its E9 byte stays as it was.
    QCOMPARE(block->Name(0), QFile::encodeName(elsewhere.path()) + "/caf\xe9.zip");
    QCOMPARE(block->Name(1), QByteArray("/x/\xff"));
}

void InstancesTest::killedInstanceBlocksNothing() {
    auto first = StartProgram(config_.path());
    QTRY_VERIFY_WITH_TIMEOUT(InstanceChannel::Exists(kFrameClass), 15000);
    ::kill(pid_t(first->processId()), SIGKILL);
    QVERIFY(Finished(*first));
    // SIGKILL leaves the program no chance to tidy up. An abstract socket name disappears when its
    // last descriptor closes, so the check needs no retry once the process has ended.
    QVERIFY(!InstanceChannel::Exists(kFrameClass));
    auto next = StartProgram(config_.path());
    QTRY_VERIFY_WITH_TIMEOUT(InstanceChannel::Exists(kFrameClass), 15000);
    // Gives a program that took the name and then gave up time to end, so that the state check
    // would notice.
    QTest::qWait(200);
    QCOMPARE(next->state(), QProcess::Running);
    next->terminate();
    QVERIFY(Finished(*next));
    QCOMPARE(next->exitCode(), 0);
}

void InstancesTest::simultaneousStartsGiveOneInstance() {
    std::vector<std::unique_ptr<QProcess>> starts;
    for (int i = 0; i < 4; ++i)
        starts.push_back(StartProgram(config_.path()));
    QTRY_VERIFY_WITH_TIMEOUT(InstanceChannel::Exists(kFrameClass), 15000);
    // The losers end by themselves with status 0.
    const auto running = [&] {
        // Counts anew on each call. QTRY calls it repeatedly and handles events in between, which
        // is how the QProcess states change, for example from 4 running down to 1.
        int n = 0;
        for (auto& p : starts)
            n += p->state() != QProcess::NotRunning;
        return n;
    };
    QTRY_COMPARE_WITH_TIMEOUT(running(), 1, 15000);
    QTest::qWait(300);
    // Checked a second time because the count could also pass through 1 on its way to 0.
    QCOMPARE(running(), 1);
    for (auto& p : starts) {
        if (p->state() != QProcess::NotRunning) {
            p->terminate();
            QVERIFY(Finished(*p));
        }
        QCOMPARE(p->exitCode(), 0);
    }
}

void InstancesTest::garbageOnTheSocketIsIgnored() {
    auto first = StartProgram(config_.path());
    QTRY_VERIFY_WITH_TIMEOUT(InstanceChannel::Exists(kFrameClass), 15000);
    const QByteArray name = InstanceChannel::SocketName(kFrameClass);
    // The explicit lengths keep zero bytes inside the data; without a length, a QByteArray made
    // from a literal ends at the first zero.
    const QList<QByteArray> garbage = {
        QByteArray("nonsense"), QByteArray("QBXH\xff\xff", 6) + QByteArray(5000, 'x'),
        QByteArray("QBXH\0\0QBXD\xff\xff\xff\x7f", 14),
        QByteArray("QBXH\0\0QBXD\x05\0\0\0\x09\0\0\0\0", 15), QByteArray(100000, '\0')};
    for (const QByteArray& bytes : garbage) {
        // Each piece gets its own connection, closed right after sending, so the program also
        // meets a stream that ends early. MSG_DONTWAIT keeps a full buffer from stalling the test,
        // so a long piece may go out only in part, and MSG_NOSIGNAL prevents a SIGPIPE if the
        // program has already hung up.
        const int fd = AbstractAddress(name).Connect();
        QVERIFY(fd >= 0);
        ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(fd);
    }
    QTest::qWait(300);
    QCOMPARE(first->state(), QProcess::Running);
    // Staying alive is not enough: a proper hand-over without names must still be answered on the
    // same socket.
    QCOMPARE(InstanceChannel::HandOver(kFrameClass, {}, nullptr),
             InstanceChannel::HandOverResult::Raised);
    first->terminate();
    QVERIFY(Finished(*first));
    QCOMPARE(first->exitCode(), 0);
}

void InstancesTest::sigtermSavesTheSettings() {
    // A fresh directory, because config_ may already hold a file saved by an earlier instance, and
    // the check for no file before the signal would then fail.
    QTemporaryDir config;
    auto first = StartProgram(config.path());
    QTRY_VERIFY_WITH_TIMEOUT(InstanceChannel::Exists(kFrameClass), 15000);
    QVERIFY(!QFile::exists(config.filePath("Quillbox.ini"))); // loading writes nothing
    ::kill(pid_t(first->processId()), SIGTERM);
    QVERIFY(Finished(*first));
    QCOMPARE(first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(first->exitCode(), 0);
    QFile ini(config.filePath("Quillbox.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    // With no file to load, these are the values a first start saves. On failure the whole file is
    // printed.
    QVERIFY2(text.contains("Window=131 129 713 519 0 0 0"), text.constData());
    QVERIFY(text.contains("ToolBar=1"));
}

void InstancesTest::strangerOnTheFrameNameIsNotTrusted() {
    if (!StrangerListener::CanRun())
        QSKIP(kNeedsRoot);
    StrangerListener stranger;
    QVERIFY(stranger.Start(InstanceChannel::SocketName(kFrameClass)));
    QTemporaryDir config;
    auto first = StartProgram(config.path(), {}, QString(), true);
    const QByteArray line = ShellTexts::InstanceNameHeld().toLocal8Bit() + '\n';
    QByteArray errors;
    const auto said = [&] {
        // Reading empties the process's buffer, so the pieces are collected: the line may arrive
        // split over two reads, and the count at the end needs the complete output.
        errors += first->readAllStandardError();
        return errors.contains(line);
    };
    QTRY_VERIFY2_WITH_TIMEOUT(said(), errors.constData(), 15000);
    // It runs on with its frame, which SIGTERM's save shows.
    QTest::qWait(300);
    QCOMPARE(first->state(), QProcess::Running);
    first->terminate();
    QVERIFY(Finished(*first));
    QCOMPARE(first->exitCode(), 0);
    // Picks up what was written between the last poll and the exit, so that the count covers the
    // program's whole life.
    errors += first->readAllStandardError();
    QCOMPARE(errors.count(line), 1);
    QFile ini(config.filePath("Quillbox.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(ini.readAll().contains("Window="));
    // Asked once, never retried, and sent nothing: no token, no hello.
    const StrangerListener::Report report = stranger.Stop();
    QCOMPARE(report.connections, 1);
    QCOMPARE(report.bytes, 0LL);
}

void InstancesTest::strangerOnTheSiblingNameDoesNotRefuse() {
    if (!StrangerListener::CanRun())
        QSKIP(kNeedsRoot);
    StrangerListener stranger;
    QVERIFY(stranger.Start(InstanceChannel::SocketName(kSiblingClass)));
    auto first = StartProgram(config_.path());
    QTRY_VERIFY_WITH_TIMEOUT(InstanceChannel::Exists(kFrameClass), 15000);
    first->terminate();
    QVERIFY(Finished(*first));
    QCOMPARE(first->exitCode(), 0);
    const StrangerListener::Report report = stranger.Stop();
    // Without this the check for zero bytes would also pass if the program had never connected at
    // all.
    QVERIFY2(report.connections >= 1, "the start never looked for the sibling");
    QCOMPARE(report.bytes, 0LL);
}

int main(int argc, char** argv) {
    // This test's instances meet only each other: a display name of their own.
    qunsetenv("WAYLAND_DISPLAY");
    // The process id keeps test runs going on at the same time apart: process 4242 uses
    // "qbx-instances-4242". It must be set before the first StartProgram, which copies this
    // environment for the child. No display server is needed under that name, since the children
    // run offscreen and this process is a plain QCoreApplication.
    qputenv("DISPLAY", QByteArray("qbx-instances-") + QByteArray::number(::getpid()));
    QCoreApplication app(argc, argv);
    InstancesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Instances.moc"
