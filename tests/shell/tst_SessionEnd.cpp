// SPDX-License-Identifier: MIT
// The end of a session with the real program: SIGTERM, SIGHUP and SIGINT end every modal loop,
// before and inside the event loop, and the settings are saved; a closed standard error is
// harmless.
#include "platform/DropBlock.h"
#include "platform/InstanceChannel.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

const QString kFrameClass = QStringLiteral("QuillboxClass");
// Long enough for the reading's message box to be up on a loaded machine.
constexpr int kBoxSettleMs = 1500;

// The real program, offscreen, with this test's display name and the given settings directory.
// A modifier runs in the child before the program starts.
std::unique_ptr<QProcess> StartProgram(const QString& configDir, const QStringList& args,
                                       const std::function<void()>& modifier = {},
                                       const QProcessEnvironment& extra = {}) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QUILLBOX_CONFIG_DIR", configDir);
    env.remove("WAYLAND_DISPLAY");
    env.insert(extra);
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (modifier)
        p->setChildProcessModifier(modifier);
    p->start(qEnvironmentVariable("QBX_PROGRAM"), args);
    return p;
}

bool Finished(QProcess& p, int ms) {
    return p.state() == QProcess::NotRunning || p.waitForFinished(ms);
}

// Ends a program a failed check left running, so that no test hangs on it.
struct Reaper {
    QProcess* p;
    ~Reaper() {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
};

// What the save at the end writes: the frame's placement and its bars.
QByteArray SavedSettings(const QTemporaryDir& config) {
    QFile ini(config.filePath(QStringLiteral("Quillbox.ini")));
    if (!ini.open(QIODevice::ReadOnly))
        return {};
    return ini.readAll();
}

void AddSignalRows() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGINT") << int(SIGINT);
}

// Sends the signal and checks the program saved its settings and ended with 0 within seconds.
void CheckEndsAndSaves(QProcess& p, int signalNumber, const QTemporaryDir& config) {
    ::kill(pid_t(p.processId()), signalNumber);
    QVERIFY2(Finished(p, 5000), "the signal did not end the program");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    const QByteArray text = SavedSettings(config);
    QVERIFY2(text.contains("Window=") && text.contains("ToolBar=1"), text.constData());
}

} // namespace

class SessionEndTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void startUpMessageBoxEndsOnSignal_data();
    void startUpMessageBoxEndsOnSignal();
    void signalAsSoonAsTheInstanceIsFound_data();
    void signalAsSoonAsTheInstanceIsFound();
    void messageBoxInsideTheLoopEndsOnSignal_data();
    void messageBoxInsideTheLoopEndsOnSignal();
    void closedStandardErrorKillsNothing();
    void refusalBoxEndsOnSignalWithoutSaving();
};

void SessionEndTest::initTestCase() {
    QVERIFY2(QFile::exists(qEnvironmentVariable("QBX_PROGRAM")), "QBX_PROGRAM is not built");
}

void SessionEndTest::init() {
    QTRY_VERIFY_WITH_TIMEOUT(!InstanceChannel::Exists(kFrameClass), 5000);
}

void SessionEndTest::startUpMessageBoxEndsOnSignal_data() {
    AddSignalRows();
}

// An archive that cannot be read shows its message box before the event loop runs.
void SessionEndTest::startUpMessageBoxEndsOnSignal() {
    QFETCH(int, signalNumber);
    QTemporaryDir config;
    auto p = StartProgram(config.path(), {config.filePath(QStringLiteral("missing.zip"))});
    Reaper reaper{p.get()};
    QTRY_VERIFY_WITH_TIMEOUT(InstanceChannel::Exists(kFrameClass), 15000);
    QTest::qWait(kBoxSettleMs);
    QCOMPARE(p->state(), QProcess::Running);
    CheckEndsAndSaves(*p, signalNumber, config);
}

void SessionEndTest::signalAsSoonAsTheInstanceIsFound_data() {
    AddSignalRows();
}

// The signal lands wherever start-up is: building the frame, reading, or the box.
void SessionEndTest::signalAsSoonAsTheInstanceIsFound() {
    QFETCH(int, signalNumber);
    QTemporaryDir config;
    auto p = StartProgram(config.path(), {config.filePath(QStringLiteral("missing.zip"))});
    Reaper reaper{p.get()};
    QTRY_VERIFY_WITH_TIMEOUT(InstanceChannel::Exists(kFrameClass), 15000);
    CheckEndsAndSaves(*p, signalNumber, config);
}

void SessionEndTest::messageBoxInsideTheLoopEndsOnSignal_data() {
    AddSignalRows();
}

// A handed-over archive that cannot be read: its box runs inside the reading's meter, inside
// the event loop.
void SessionEndTest::messageBoxInsideTheLoopEndsOnSignal() {
    QFETCH(int, signalNumber);
    QTemporaryDir config;
    auto p = StartProgram(config.path(), {});
    Reaper reaper{p.get()};
    QTRY_VERIFY_WITH_TIMEOUT(InstanceChannel::Exists(kFrameClass), 15000);
    const QByteArray name = QFile::encodeName(config.filePath(QStringLiteral("missing.zip")));
    const auto result = InstanceChannel::HandOver(kFrameClass, {}, [name] {
        return std::optional<std::vector<QByteArray>>({DropBlock::ForHandOver(name)->Bytes()});
    });
    QCOMPARE(result, InstanceChannel::HandOverResult::HandedOver);
    QTest::qWait(kBoxSettleMs);
    QCOMPARE(p->state(), QProcess::Running);
    CheckEndsAndSaves(*p, signalNumber, config);
}

// Standard error is a pipe nobody reads any more, and Qt's plug-in tracing writes to it from
// the first moments of the program on.
void SessionEndTest::closedStandardErrorKillsNothing() {
    int fds[2];
    QCOMPARE(::pipe2(fds, O_CLOEXEC), 0);
    ::close(fds[0]);
    const int writeEnd = fds[1];
    QTemporaryDir config;
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1"));
    auto p = StartProgram(
        config.path(), {},
        [writeEnd] {
            ::dup2(writeEnd, STDERR_FILENO);
            // The program itself must ignore it: nothing inherited may do that for it.
            ::signal(SIGPIPE, SIG_DFL);
        },
        extra);
    Reaper reaper{p.get()};
    ::close(writeEnd);
    QTRY_VERIFY_WITH_TIMEOUT(
        InstanceChannel::Exists(kFrameClass) || p->state() == QProcess::NotRunning, 15000);
    QTest::qWait(500);
    QVERIFY2(p->state() == QProcess::Running, "the closed standard error ended the program");
    CheckEndsAndSaves(*p, SIGTERM, config);
}

// Beside the sibling program the refusal's box shows before any frame; a signal ends it, and the
// start ends as refused: status 0, nothing saved.
void SessionEndTest::refusalBoxEndsOnSignalWithoutSaving() {
    InstanceChannel sibling;
    QVERIFY(sibling.Listen(QStringLiteral("CrateworksClass")));
    QTemporaryDir config;
    auto p = StartProgram(config.path(), {config.filePath(QStringLiteral("a.zip"))});
    Reaper reaper{p.get()};
    QVERIFY(p->waitForStarted(15000));
    QTest::qWait(kBoxSettleMs);
    QCOMPARE(p->state(), QProcess::Running);
    ::kill(pid_t(p->processId()), SIGTERM);
    QVERIFY2(Finished(*p, 5000), "the signal did not end the refused start");
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    QCOMPARE(p->exitCode(), 0);
    QVERIFY(!InstanceChannel::Exists(kFrameClass));
    QVERIFY(!QFile::exists(config.filePath(QStringLiteral("Quillbox.ini"))));
}

int main(int argc, char** argv) {
    // This test's instances meet only each other: a display name of their own.
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("DISPLAY", QByteArray("qbx-session-") + QByteArray::number(::getpid()));
    QCoreApplication app(argc, argv);
    SessionEndTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SessionEnd.moc"
