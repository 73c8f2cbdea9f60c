// SPDX-License-Identifier: MIT
// The instance sockets: one owner per name, the hand-over, refusals, strangers and garbage.
#include "platform/DropBlock.h"
#include "platform/InstanceChannel.h"
#include "tests/platform/AbstractAddress.h"
#include "tests/platform/StrangerListener.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A class name no other test process uses.
QString TestClass(const char* tag) {
    return QStringLiteral("QbxTest%1%2").arg(tag).arg(::getpid());
}

int RawConnect(const QString& className) {
    return AbstractAddress(InstanceChannel::SocketName(className)).Connect();
}

QByteArray Hello(const QByteArray& token = QByteArray()) {
    QByteArray b("QBXH");
    b.append(char(token.size() & 0xFF));
    b.append(char(token.size() >> 8));
    return b + token;
}

QByteArray BlockMessage(const QByteArray& block, int claimedSize = -1) {
    const quint32 n = claimedSize < 0 ? quint32(block.size()) : quint32(claimedSize);
    QByteArray b("QBXD");
    for (int i = 0; i < 4; ++i)
        b.append(char((n >> (8 * i)) & 0xFF));
    return b + block;
}

} // namespace

class InstanceChannelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nameHasClassUserAndDisplay();
    void oneListenerPerName();
    void handOverDeliversTheBlock();
    void noArgumentOnlyRaises();
    void refusedWhileNamesAreNotTaken();
    void noInstance();
    void blockThatCannotBeBuiltSendsNothing();
    void garbageIsDropped_data();
    void garbageIsDropped();
    void otherUserIsRefused();
    void tokenIsCutAtItsBound();
    void blockOfExactly64KiBIsTakenOneByteMoreIsDropped_data();
    void blockOfExactly64KiBIsTakenOneByteMoreIsDropped();
    void everyBlockIsAnsweredInOrder();
    void busyListenerStillTakesNames();
    void closingSinceTheHelloTakesNoBlock();
    void silentListenerIsNotAnswered();
    void peerOfAnotherUserThroughTheSeam();
    void strangerListenerIsSentNothing_data();
    void strangerListenerIsSentNothing();
    void atMostSixteenConnectionsAreHeld();
    void listenerThatNeverAcceptsDoesNotBlock();
};

void InstanceChannelTest::nameHasClassUserAndDisplay() {
    qputenv("WAYLAND_DISPLAY", "");
    qputenv("DISPLAY", ":7");
    QCOMPARE(InstanceChannel::SocketName("QuillboxClass"),
             QByteArray("QuillboxClass") + QByteArray::number(::getuid()) + "/:7");
    qputenv("WAYLAND_DISPLAY", "wayland-1");
    QVERIFY(InstanceChannel::SocketName("QuillboxClass").endsWith("/wayland-1"));
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("DISPLAY", QByteArray("qbx-test-") + QByteArray::number(::getpid()));
}

void InstanceChannelTest::oneListenerPerName() {
    const QString name = TestClass("Owner");
    InstanceChannel first, second;
    QVERIFY(!InstanceChannel::Exists(name));
    QVERIFY(first.Listen(name));
    QVERIFY(InstanceChannel::Exists(name));
    QVERIFY(!second.Listen(name));
    first.Close();
    QVERIFY(!InstanceChannel::Exists(name));
    QVERIFY(second.Listen(name)); // nothing left behind
}

void InstanceChannelTest::handOverDeliversTheBlock() {
    const QString name = TestClass("Deliver");
    InstanceChannel server;
    QVERIFY(server.Listen(name));
    server.SetTakesNames([] { return true; });
    QSignalSpy raised(&server, &InstanceChannel::RaiseRequested);
    QSignalSpy blocks(&server, &InstanceChannel::BlockReceived);
    std::atomic<int> result{-1};
    std::thread client([&] {
        result = int(InstanceChannel::HandOver(name, "token-1", [] {
            return std::optional<std::vector<QByteArray>>(
                {DropBlock::ForHandOver("rel/a.zip")->Bytes()});
        }));
    });
    QTRY_COMPARE(blocks.size(), 1);
    client.join();
    QCOMPARE(result.load(), int(InstanceChannel::HandOverResult::HandedOver));
    QCOMPARE(raised.size(), 1);
    QCOMPARE(raised.at(0).at(0).toByteArray(), QByteArray("token-1"));
    const auto block = DropBlock::FromBytes(blocks.at(0).at(0).toByteArray());
    QVERIFY(block);
    QCOMPARE(block->FileName(0), QStringLiteral("rel/a.zip"));
    QCOMPARE(block->Point(), QPoint(-10, -10));
}

void InstanceChannelTest::noArgumentOnlyRaises() {
    const QString name = TestClass("Raise");
    InstanceChannel server;
    QVERIFY(server.Listen(name));
    server.SetTakesNames([] { return true; });
    QSignalSpy raised(&server, &InstanceChannel::RaiseRequested);
    QSignalSpy blocks(&server, &InstanceChannel::BlockReceived);
    std::atomic<int> result{-1};
    std::thread client([&] { result = int(InstanceChannel::HandOver(name, {}, nullptr)); });
    QTRY_COMPARE(raised.size(), 1);
    client.join();
    QCOMPARE(result.load(), int(InstanceChannel::HandOverResult::Raised));
    QTest::qWait(50);
    QCOMPARE(blocks.size(), 0);
}

void InstanceChannelTest::refusedWhileNamesAreNotTaken() {
    const QString name = TestClass("Refuse");
    InstanceChannel server;
    QVERIFY(server.Listen(name));
    server.SetTakesNames([] { return false; });
    QSignalSpy blocks(&server, &InstanceChannel::BlockReceived);
    std::atomic<int> result{-1};
    std::atomic<bool> asked{false};
    std::thread client([&] {
        result = int(InstanceChannel::HandOver(name, {}, [&] {
            asked = true;
            return std::optional<std::vector<QByteArray>>({QByteArray()});
        }));
    });
    QTRY_VERIFY(result.load() != -1);
    client.join();
    QCOMPARE(result.load(), int(InstanceChannel::HandOverResult::Refused));
    QVERIFY(!asked.load()); // the block is not even built
    QCOMPARE(blocks.size(), 0);
}

void InstanceChannelTest::blockThatCannotBeBuiltSendsNothing() {
    const QString name = TestClass("Memory");
    InstanceChannel server;
    QVERIFY(server.Listen(name));
    server.SetTakesNames([] { return true; });
    QSignalSpy blocks(&server, &InstanceChannel::BlockReceived);
    std::atomic<int> result{-1};
    std::thread client([&] {
        result = int(InstanceChannel::HandOver(
            name, {}, [] { return std::optional<std::vector<QByteArray>>(); }));
    });
    QTRY_VERIFY(result.load() != -1);
    client.join();
    QCOMPARE(result.load(), int(InstanceChannel::HandOverResult::OutOfMemory));
    QTest::qWait(50);
    QCOMPARE(blocks.size(), 0);
}

void InstanceChannelTest::noInstance() {
    QCOMPARE(InstanceChannel::HandOver(TestClass("Nobody"), {}, nullptr),
             InstanceChannel::HandOverResult::NoInstance);
}

void InstanceChannelTest::garbageIsDropped_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("raises"); // whether the greeting itself passes
    const QByteArray good = DropBlock::ForHandOver("a.zip")->Bytes();
    QByteArray wrongHello = Hello() + BlockMessage(good);
    wrongHello[3] = 'X';
    QByteArray wrongBlock = Hello() + BlockMessage(good);
    wrongBlock[9] = 'X';
    QTest::newRow("wrong magic") << QByteArray("HELLOxxxxxx") << false;
    QTest::newRow("greeting magic wrong before a good block") << wrongHello << false;
    QTest::newRow("greeting beyond the read bound")
        << QByteArray("QBXH\xff\xff", 6) + QByteArray(70000, 't') << false;
    // Whole greetings that stay under the read buffer's bound, so the token's own bound decides.
    QTest::newRow("token too long") << Hello(QByteArray(0xFFFF, 't')) << false;
    QTest::newRow("token one byte too long") << Hello(QByteArray(1025, 't')) << false;
    QTest::newRow("token at its bound, no block") << Hello(QByteArray(1024, 't')) << true;
    QTest::newRow("block claims too much") << Hello() + BlockMessage(good, 0x7fffffff) << true;
    QTest::newRow("block cut short") << Hello() + BlockMessage(good, good.size() + 5) << true;
    QTest::newRow("block without final NUL")
        << Hello() + BlockMessage(good.left(good.size() - 1)) << true;
    QTest::newRow("block with bad offset")
        << Hello() + BlockMessage(QByteArray("\x09\0\0\0\0\0\0\0a\0\0", 11)) << true;
    QTest::newRow("second block magic wrong")
        << Hello() + QByteArray("QBXX\x05\0\0\0aaaaa", 13) << true;
    QTest::newRow("block magic wrong around a good block") << wrongBlock << true;
}

void InstanceChannelTest::garbageIsDropped() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, raises);
    const QString name = TestClass("Garbage");
    InstanceChannel server;
    QVERIFY(server.Listen(name));
    server.SetTakesNames([] { return true; });
    QSignalSpy received(&server, &InstanceChannel::BlockReceived);
    QSignalSpy raised(&server, &InstanceChannel::RaiseRequested);
    const int fd = RawConnect(name);
    QVERIFY(fd >= 0);
    // The listener is done with the bytes once it closes its end (after any answer it gives).
    std::atomic<bool> closed{false};
    std::thread writer([fd, bytes, &closed] {
        ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        char answer[64];
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, 60000) == 1 && ::recv(fd, answer, sizeof answer, 0) > 0) {
        }
        closed = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(closed.load(), 60000);
    writer.join();
    ::close(fd);
    // Whatever was sent, no block that fails the check reaches the program, and the listener
    // still serves the next newcomer.
    QCOMPARE(received.size(), 0);
    QCOMPARE(raised.size(), raises ? 1 : 0);
    std::atomic<int> result{-1};
    std::thread client([&] { result = int(InstanceChannel::HandOver(name, {}, nullptr)); });
    QTRY_VERIFY(result.load() != -1);
    client.join();
    QCOMPARE(result.load(), int(InstanceChannel::HandOverResult::Raised));
}

void InstanceChannelTest::otherUserIsRefused() {
    if (::getuid() != 0)
        QSKIP("needs root to connect as another user id");
    const QString name = TestClass("Stranger");
    InstanceChannel server;
    QVERIFY(server.Listen(name));
    server.SetTakesNames([] { return true; });
    QSignalSpy raised(&server, &InstanceChannel::RaiseRequested);
    const QByteArray socketName = InstanceChannel::SocketName(name);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child: become nobody, knock, and report whether any answer came.
        alarm(5); // never outlive the test
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        const int fd = AbstractAddress(socketName).Connect(0);
        if (fd < 0)
            ::_exit(2);
        const QByteArray hello = Hello();
        ::send(fd, hello.constData(), size_t(hello.size()), MSG_NOSIGNAL);
        char answer = 0;
        ::_exit(::recv(fd, &answer, 1, 0) == 1 ? 1 : 0);
    }
    QVERIFY(pid > 0);
    int status = 0;
    bool reaped = false;
    const auto reap = [&] { return reaped = reaped || ::waitpid(pid, &status, WNOHANG) == pid; };
    QTRY_VERIFY_WITH_TIMEOUT(reap(), 10000);
    QVERIFY2(WIFEXITED(status), "the stranger got no end of its connection");
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(raised.size(), 0);
}

void InstanceChannelTest::tokenIsCutAtItsBound() {
    const QString name = TestClass("Token");
    InstanceChannel server;
    QVERIFY(server.Listen(name));
    server.SetTakesNames([] { return true; });
    QSignalSpy raised(&server, &InstanceChannel::RaiseRequested);
    QByteArray token;
    for (int i = 0; i < 3000; ++i)
        token.append(char('a' + i % 26));
    std::atomic<int> result{-1};
    std::thread client([&] { result = int(InstanceChannel::HandOver(name, token, nullptr)); });
    QTRY_VERIFY(result.load() != -1);
    client.join();
    // Cut by the newcomer, so a long token still raises the frame (the listener drops a
    // greeting whose token is beyond the bound).
    QCOMPARE(result.load(), int(InstanceChannel::HandOverResult::Raised));
    QCOMPARE(raised.size(), 1);
    QCOMPARE(raised.at(0).at(0).toByteArray(), token.left(1024));
}

namespace {

// A valid block of exactly size bytes: names of at most 4,095 bytes filling it.
QByteArray BlockOfSize(qsizetype size) {
    QByteArray list;
    const qsizetype room = size - DropBlock::kNameOffset - 1; // the list's final NUL
    while (list.size() < room) {
        const qsizetype n = std::min<qsizetype>(DropBlock::kMaxName, room - list.size() - 1);
        list += QByteArray(n, 'n') + '\0';
    }
    QByteArray block("\x08\0\xf6\xff\xf6\xff\0\0", 8);
    return block + list + '\0';
}

// Sends bytes on a new raw connection to className, ends its side, and returns every byte that
// comes back until the listener closes the connection.
QByteArray Exchange(const QString& className, const QByteArray& bytes) {
    const int fd = RawConnect(className);
    if (fd < 0)
        return "<no connection>";
    QByteArray answers;
    std::atomic<bool> done{false};
    std::thread peer([&] {
        ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        char c = 0;
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, 5000) == 1 && ::recv(fd, &c, 1, 0) == 1)
            answers.append(c);
        done = true;
    });
    // The listener answers from this thread's loop; the peer gives up after 5 s of silence.
    while (!done.load())
        QTest::qWait(20);
    peer.join();
    ::close(fd);
    return answers;
}

} // namespace

void InstanceChannelTest::blockOfExactly64KiBIsTakenOneByteMoreIsDropped_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("taken");
    QTest::newRow("exactly 64 KiB") << 64 * 1024 << true;
    QTest::newRow("one byte more") << 64 * 1024 + 1 << false;
}

void InstanceChannelTest::blockOfExactly64KiBIsTakenOneByteMoreIsDropped() {
    QFETCH(int, size);
    QFETCH(bool, taken);
    const QString name = TestClass("Big");
    InstanceChannel server;
    QVERIFY(server.Listen(name));
    server.SetTakesNames([] { return true; });
    QSignalSpy received(&server, &InstanceChannel::BlockReceived);
    const QByteArray block = BlockOfSize(size);
    QCOMPARE(block.size(), qsizetype(size));
    QVERIFY(DropBlock::FromBytes(block, size)); // well formed but for its size
    const QByteArray answers = Exchange(name, Hello() + BlockMessage(block));
    // The hello's answer, then the block's own when it was taken.
    QCOMPARE(answers, taken ? QByteArray("\x01\x01") : QByteArray("\x01"));
    QCOMPARE(received.size(), taken ? 1 : 0);
    if (taken)
        QCOMPARE(received.at(0).at(0).toByteArray(), block);
}

void InstanceChannelTest::everyBlockIsAnsweredInOrder() {
    const QString name = TestClass("Blocks");
    InstanceChannel server;
    QVERIFY(server.Listen(name));
    server.SetTakesNames([] { return true; });
    QSignalSpy received(&server, &InstanceChannel::BlockReceived);
    std::vector<QByteArray> names;
    for (int i = 0; i < 40; ++i)
        names.push_back(QByteArray(4000, 'a' + char(i % 26)));
    const auto blocks = DropBlock::HandOverBlocks(names);
    QVERIFY(blocks && blocks->size() >= 3);
    std::atomic<int> result{-1};
    int taken = -1;
    std::thread client([&] {
        result = int(InstanceChannel::HandOver(
            name, {}, [&] { return blocks; }, 5000, &taken));
    });
    QTRY_VERIFY(result.load() != -1);
    client.join();
    QCOMPARE(result.load(), int(InstanceChannel::HandOverResult::HandedOver));
    QCOMPARE(taken, int(blocks->size()));
    QCOMPARE(received.size(), qsizetype(blocks->size()));
    for (size_t i = 0; i < blocks->size(); ++i)
        QCOMPARE(received.at(qsizetype(i)).at(0).toByteArray(), blocks->at(i));
}

void InstanceChannelTest::busyListenerStillTakesNames() {
    const QString name = TestClass("Busy");
    InstanceChannel server;
    QVERIFY(server.Listen(name));
    server.SetTakesNames([] { return true; });
    server.SetBusy([] { return true; }); // a dialog is open: names wait
    QSignalSpy received(&server, &InstanceChannel::BlockReceived);
    QCOMPARE(Exchange(name, Hello()), QByteArray("\x02"));
    std::atomic<int> result{-1};
    std::thread client([&] {
        result = int(InstanceChannel::HandOver(name, {}, [] {
            return std::optional<std::vector<QByteArray>>(
                {DropBlock::ForHandOver("/a.zip")->Bytes()});
        }));
    });
    QTRY_VERIFY(result.load() != -1);
    client.join();
    QCOMPARE(result.load(), int(InstanceChannel::HandOverResult::HandedOver));
    QCOMPARE(received.size(), 1);
}

void InstanceChannelTest::closingSinceTheHelloTakesNoBlock() {
    const QString name = TestClass("Closing");
    InstanceChannel server;
    QVERIFY(server.Listen(name));
    int asked = 0;
    // Takes names at the hello, and is closing when the block comes.
    server.SetTakesNames([&asked] { return ++asked == 1; });
    QSignalSpy received(&server, &InstanceChannel::BlockReceived);
    std::atomic<int> result{-1};
    int taken = -1;
    std::thread client([&] {
        result = int(InstanceChannel::HandOver(
            name, {},
            [] {
                return std::optional<std::vector<QByteArray>>(
                    {DropBlock::ForHandOver("/a.zip")->Bytes()});
            },
            5000, &taken));
    });
    QTRY_VERIFY(result.load() != -1);
    client.join();
    // Told by the closed connection, at once: the newcomer keeps the name.
    QCOMPARE(result.load(), int(InstanceChannel::HandOverResult::Dropped));
    QCOMPARE(taken, 0);
    QCOMPARE(received.size(), 0);
}

void InstanceChannelTest::silentListenerIsNotAnswered() {
    // Bound and listening, never answering: a stopped or hung instance.
    const QString name = TestClass("Silent");
    const int fd = AbstractAddress(InstanceChannel::SocketName(name)).Listen(4);
    QVERIFY(fd >= 0);
    const auto closer = qScopeGuard([fd] { ::close(fd); });
    QCOMPARE(InstanceChannel::HandOver(name, {}, nullptr, 300),
             InstanceChannel::HandOverResult::NotAnswered);
}

namespace {

// Every peer runs as another user.
bool ForeignPeer(int, unsigned& uid) {
    uid = ::getuid() + 1;
    return true;
}

} // namespace

void InstanceChannelTest::peerOfAnotherUserThroughTheSeam() {
    // Runs as any user: the peer's user id is what the check is told it is.
    const QString name = TestClass("Seam");
    InstanceChannel server;
    QVERIFY(server.Listen(name));
    server.SetTakesNames([] { return true; });
    QSignalSpy raised(&server, &InstanceChannel::RaiseRequested);
    QSignalSpy received(&server, &InstanceChannel::BlockReceived);
    InstanceChannel::SetPeerUidReader(&ForeignPeer);
    const auto restore = qScopeGuard([] { InstanceChannel::SetPeerUidReader(nullptr); });
    // The listener's side: a newcomer of another user gets no answer and raises nothing.
    const QByteArray good = DropBlock::ForHandOver("/a.zip")->Bytes();
    QCOMPARE(Exchange(name, Hello("t") + BlockMessage(good)), QByteArray());
    QCOMPARE(raised.size(), 0);
    QCOMPARE(received.size(), 0);
    // The newcomer's side: a listener of another user is no instance, and is sent nothing.
    const QString squatted = TestClass("SeamSquat");
    const int fd = AbstractAddress(InstanceChannel::SocketName(squatted)).Listen(4);
    QVERIFY(fd >= 0);
    const auto closer = qScopeGuard([fd] { ::close(fd); });
    bool asked = false;
    QCOMPARE(InstanceChannel::HandOver(squatted, "secret-token",
                                       [&asked] {
                                           asked = true;
                                           return std::optional<std::vector<QByteArray>>(
                                               {DropBlock::ForHandOver("/s.zip")->Bytes()});
                                       }),
             InstanceChannel::HandOverResult::Stranger);
    QVERIFY(!asked);
    QVERIFY(!InstanceChannel::Exists(squatted));
    const int conn = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    QVERIFY(conn >= 0);
    char c = 0;
    QCOMPARE(::recv(conn, &c, 1, 0), ssize_t(0)); // closed before a byte was sent
    ::close(conn);
    // Back to the truth: the same listener serves our own user again.
    InstanceChannel::SetPeerUidReader(nullptr);
    std::atomic<int> result{-1};
    std::thread client([&] { result = int(InstanceChannel::HandOver(name, {}, nullptr)); });
    QTRY_VERIFY(result.load() != -1);
    client.join();
    QCOMPARE(result.load(), int(InstanceChannel::HandOverResult::Raised));
}

void InstanceChannelTest::strangerListenerIsSentNothing_data() {
    QTest::addColumn<bool>("withBlock");
    QTest::newRow("greeting only") << false;
    QTest::newRow("with a block") << true;
}

void InstanceChannelTest::strangerListenerIsSentNothing() {
    QFETCH(bool, withBlock);
    if (!StrangerListener::CanRun())
        QSKIP("needs root: the listener of another user is a child that changes its user id");
    const QString name = TestClass("Squatter");
    StrangerListener stranger;
    QVERIFY(stranger.Start(InstanceChannel::SocketName(name)));
    InstanceChannel ours;
    QVERIFY(!ours.Listen(name)); // the stranger holds our name
    QVERIFY(!InstanceChannel::Exists(name));
    bool asked = false;
    InstanceChannel::BlockMaker makeBlock;
    if (withBlock) {
        makeBlock = [&asked] {
            asked = true;
            return std::optional<std::vector<QByteArray>>(
                {DropBlock::ForHandOver("/secret/a.zip")->Bytes()});
        };
    }
    QCOMPARE(InstanceChannel::HandOver(name, "secret-token", makeBlock),
             InstanceChannel::HandOverResult::Stranger);
    QVERIFY(!asked);
    const StrangerListener::Report report = stranger.Stop();
    QVERIFY2(report.connections >= 1, "the stranger saw no connection at all");
    QCOMPARE(report.bytes, 0LL);
}

void InstanceChannelTest::atMostSixteenConnectionsAreHeld() {
    const QString name = TestClass("Flood");
    InstanceChannel server;
    QVERIFY(server.Listen(name));
    server.SetTakesNames([] { return true; });
    // Connected from a thread: a connect beyond the kernel's backlog waits for an accept.
    std::vector<int> fds(40, -1);
    std::atomic<bool> connected{false};
    std::thread flood([&] {
        for (int& fd : fds)
            fd = RawConnect(name);
        connected = true;
    });
    QTRY_VERIFY(connected.load());
    flood.join();
    const auto ended = [](int fd) {
        pollfd p{fd, POLLIN, 0};
        char c = 0;
        return ::poll(&p, 1, 0) == 1 && ::recv(fd, &c, 1, MSG_DONTWAIT) == 0;
    };
    const auto endedCount = [&] {
        int n = 0;
        for (int fd : fds)
            n += fd >= 0 && ended(fd);
        return n;
    };
    // Well before the 5 s timeout, the oldest 24 are dropped and the newest 16 held.
    QTRY_COMPARE_WITH_TIMEOUT(endedCount(), 24, 2000);
    for (size_t i = 0; i < fds.size(); ++i) {
        QVERIFY(fds[i] >= 0);
        QVERIFY2(ended(fds[i]) == (i < 24), qPrintable(QString::number(i)));
    }
    std::atomic<int> result{-1};
    std::thread client([&] { result = int(InstanceChannel::HandOver(name, {}, nullptr)); });
    QTRY_VERIFY(result.load() != -1);
    client.join();
    QCOMPARE(result.load(), int(InstanceChannel::HandOverResult::Raised));
    for (int fd : fds)
        ::close(fd);
}

void InstanceChannelTest::listenerThatNeverAcceptsDoesNotBlock() {
    // Anyone may bind a name before us and fill its queue without ever accepting: a start
    // must not wait on it for good.
    const QString name = TestClass("full");
    const AbstractAddress address(InstanceChannel::SocketName(name));
    const int fd = address.Listen(0);
    QVERIFY(fd >= 0);
    std::vector<int> queued;
    for (int i = 0; i < 8; ++i) {
        const int c = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (::connect(c, address.Get(), address.Length()) != 0) {
            ::close(c);
            break;
        }
        queued.push_back(c);
    }
    QVERIFY(!queued.empty());
    std::atomic<int> result{-1};
    std::thread newcomer(
        [&] { result = int(InstanceChannel::HandOver(name, QByteArray(), nullptr, 500)); });
    // Closing the listener wakes a newcomer stuck in connect, so a failure ends the test
    // instead of the test program.
    const auto release = qScopeGuard([&] {
        ::close(fd);
        for (const int c : queued)
            ::close(c);
        newcomer.join();
    });
    QTRY_VERIFY_WITH_TIMEOUT(result != -1, 3000);
    QCOMPARE(result.load(), int(InstanceChannel::HandOverResult::NoInstance));
    QVERIFY(!InstanceChannel::Exists(name));
}

int main(int argc, char** argv) {
    // Keep this process's names apart from any other test's.
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("DISPLAY", QByteArray("qbx-test-") + QByteArray::number(::getpid()));
    QCoreApplication app(argc, argv);
    InstanceChannelTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_InstanceChannel.moc"
