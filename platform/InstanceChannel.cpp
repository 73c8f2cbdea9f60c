// SPDX-License-Identifier: MIT
// The abstract-namespace sockets of the instance lookups, listener and newcomer sides.
#include "platform/InstanceChannel.h"

#include "platform/DropBlock.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char kHelloMagic[] = "QBXH";
constexpr char kBlockMagic[] = "QBXD";
constexpr int kConnectionTimeoutMs = 5000;
// Held connections: newcomers of our own user that have not finished. Beyond this the oldest
// goes, so a flood cannot use up the descriptors, and a fresh newcomer is still served.
constexpr size_t kMaxConnections = 16;
// ConnectTo's answer when a process of another user listens on the name.
constexpr int kStranger = -2;

socklen_t Address(const QByteArray& name, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const size_t n = std::min(size_t(name.size()), sizeof addr.sun_path - 1);
    std::memcpy(addr.sun_path + 1, name.constData(), n); // sun_path[0] = 0: abstract
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + n);
}

bool ReadPeerCredentials(int fd, unsigned& uid) {
    ucred cred{};
    socklen_t credLen = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &credLen) != 0 || credLen != sizeof cred)
        return false;
    uid = cred.uid;
    return true;
}

std::atomic<InstanceChannel::PeerUidReader> peerUidReader{&ReadPeerCredentials};

// Whether the peer of fd runs as our user. Abstract names carry no permissions: anyone can
// listen on ours, so the listener must prove itself before it is sent anything.
bool PeerIsOurs(int fd) {
    unsigned uid = 0;
    return peerUidReader.load()(fd, uid) && uid == ::getuid();
}

// A connection to className's listener of our own user; -1 when nobody listens, kStranger when
// another user's process does (that connection is closed before a byte is sent).
int ConnectTo(const QString& className) {
    // Without blocking: a listener that never accepts (anyone can bind our name first) would
    // hold a blocking connect for good once its queue is full. A full queue counts as nobody.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    sockaddr_un addr;
    const socklen_t len = Address(InstanceChannel::SocketName(className), addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    if (!PeerIsOurs(fd)) {
        ::close(fd);
        return kStranger;
    }
    return fd;
}

// Whether the bytes read so far agree with magic (as far as they go): more may follow.
bool AgreesWith(const QByteArray& b, const char* magic) {
    return std::memcmp(b.constData(), magic, size_t(std::min<qsizetype>(b.size(), 4))) == 0;
}

bool WriteAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

void PutLE(QByteArray& out, quint32 v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

quint32 GetLE(const QByteArray& in, int at, int bytes) {
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= quint32(quint8(in[at + i])) << (8 * i);
    return v;
}

constexpr int kTimedOut = -2;
constexpr int kEnded = -1;

// Reads one byte within timeoutMs; kTimedOut when none came in time, kEnded when the peer closed
// the connection or it failed.
int ReadByte(int fd, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return kTimedOut;
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, int(left.count()));
        if (r < 0 && errno == EINTR)
            continue;
        if (r == 0)
            return kTimedOut;
        if (r < 0)
            return kEnded;
        unsigned char c = 0;
        const ssize_t n = ::recv(fd, &c, 1, 0);
        if (n < 0 && errno == EINTR)
            continue;
        return n == 1 ? int(c) : kEnded;
    }
}

// What an answer that is not 1 means for the hand-over.
InstanceChannel::HandOverResult Unanswered(int answer) {
    return answer == kTimedOut ? InstanceChannel::HandOverResult::NotAnswered
                               : InstanceChannel::HandOverResult::Dropped;
}

} // namespace

struct InstanceChannel::Connection {
    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    QTimer* timer = nullptr;
    QByteArray buffer;
    bool answered = false;
};

InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent) {}

InstanceChannel::~InstanceChannel() {
    Close();
}

QByteArray InstanceChannel::SocketName(const QString& className) {
    QByteArray display = qgetenv("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qgetenv("DISPLAY");
    return className.toUtf8() + QByteArray::number(uint(::getuid())) + '/' + display;
}

bool InstanceChannel::Exists(const QString& className) {
    const int fd = ConnectTo(className);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

void InstanceChannel::SetPeerUidReader(PeerUidReader reader) {
    peerUidReader = reader ? reader : &ReadPeerCredentials;
}

namespace {

// Sends every block, each answered before the next goes.
InstanceChannel::HandOverResult SendBlocks(int fd, const std::vector<QByteArray>& blocks,
                                           int timeoutMs, int& taken) {
    for (const QByteArray& block : blocks) {
        QByteArray message(kBlockMagic, 4);
        PutLE(message, quint32(block.size()), 4);
        message.append(block);
        if (!WriteAll(fd, message))
            return InstanceChannel::HandOverResult::Dropped;
        const int answer = ReadByte(fd, timeoutMs);
        if (answer != 1)
            return Unanswered(answer);
        ++taken;
    }
    return InstanceChannel::HandOverResult::HandedOver;
}

} // namespace

InstanceChannel::HandOverResult InstanceChannel::HandOver(const QString& className,
                                                          const QByteArray& activationToken,
                                                          const BlockMaker& makeBlocks,
                                                          int timeoutMs, int* blocksTaken) {
    int taken = 0;
    if (blocksTaken)
        *blocksTaken = 0;
    const int fd = ConnectTo(className);
    if (fd == kStranger)
        return HandOverResult::Stranger;
    if (fd < 0)
        return HandOverResult::NoInstance;
    const QByteArray token = activationToken.left(kMaxToken);
    QByteArray hello(kHelloMagic, 4);
    PutLE(hello, quint32(token.size()), 2);
    hello.append(token);
    HandOverResult result = HandOverResult::Dropped;
    if (WriteAll(fd, hello)) {
        int answer = ReadByte(fd, timeoutMs);
        // Taken now or later: the same for the newcomer.
        if (answer == 2)
            answer = 1;
        if (answer == 1 && makeBlocks) {
            const std::optional<std::vector<QByteArray>> blocks = makeBlocks();
            result =
                blocks ? SendBlocks(fd, *blocks, timeoutMs, taken) : HandOverResult::OutOfMemory;
            if (blocksTaken)
                *blocksTaken = taken;
        } else if (answer == 1) {
            result = HandOverResult::Raised;
        } else if (answer == 0) {
            result = HandOverResult::Refused;
        } else {
            result = Unanswered(answer);
        }
    }
    ::close(fd);
    return result;
}

bool InstanceChannel::Listen(const QString& className) {
    Close();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    sockaddr_un addr;
    const socklen_t len = Address(SocketName(className), addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { AcceptPending(); });
    return true;
}

void InstanceChannel::Close() {
    while (!connections_.empty())
        Drop(connections_.back().get());
    delete notifier_;
    notifier_ = nullptr;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void InstanceChannel::AcceptPending() {
    for (;;) {
        const int cfd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (cfd < 0)
            return;
        if (!PeerIsOurs(cfd)) {
            ::close(cfd); // another user: no answer at all
            continue;
        }
        auto c = std::make_unique<Connection>();
        Connection* raw = c.get();
        c->fd = cfd;
        c->notifier = new QSocketNotifier(cfd, QSocketNotifier::Read, this);
        connect(c->notifier, &QSocketNotifier::activated, this, [this, raw] { ReadFrom(raw); });
        c->timer = new QTimer(this);
        c->timer->setSingleShot(true);
        connect(c->timer, &QTimer::timeout, this, [this, raw] { Drop(raw); });
        c->timer->start(kConnectionTimeoutMs);
        connections_.push_back(std::move(c));
        if (connections_.size() > kMaxConnections)
            Drop(connections_.front().get());
    }
}

void InstanceChannel::ReadFrom(Connection* c) {
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::recv(c->fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            c->buffer.append(chunk, n);
            if (c->buffer.size() > DropBlock::kMaxForeignSize + kMaxToken + 16) {
                Drop(c);
                return;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        const bool ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        if (!Parse(c) || ended)
            Drop(c);
        return;
    }
}

bool InstanceChannel::Parse(Connection* c) {
    QByteArray& b = c->buffer;
    if (!c->answered) {
        if (!AgreesWith(b, kHelloMagic))
            return false;
        if (b.size() < 6)
            return true;
        const quint32 tokenLen = GetLE(b, 4, 2);
        if (tokenLen > kMaxToken)
            return false;
        if (b.size() < 6 + qsizetype(tokenLen))
            return true;
        const QByteArray token = b.mid(6, tokenLen);
        b.remove(0, 6 + tokenLen);
        c->answered = true;
        Q_EMIT RaiseRequested(token);
        const char answer = !(takes_ && takes_()) ? 0 : (busy_ && busy_()) ? 2 : 1;
        if (!WriteAll(c->fd, QByteArray(1, answer)) || answer == 0)
            return false;
    }
    while (!b.isEmpty()) {
        if (!AgreesWith(b, kBlockMagic))
            return false;
        if (b.size() < 8)
            return true;
        const quint32 len = GetLE(b, 4, 4);
        if (len > quint32(DropBlock::kMaxForeignSize))
            return false;
        if (b.size() < 8 + qsizetype(len))
            return true;
        const QByteArray block = b.mid(8, len);
        b.remove(0, 8 + qsizetype(len));
        // Closing since the hello: no answer, so the newcomer knows its names were not taken.
        if (!(takes_ && takes_()) || !DropBlock::FromBytes(block))
            return false;
        Q_EMIT BlockReceived(block);
        if (!WriteAll(c->fd, QByteArray(1, char(1))))
            return false;
        c->timer->start(kConnectionTimeoutMs);
    }
    return true;
}

void InstanceChannel::Drop(Connection* c) {
    auto it = std::find_if(connections_.begin(), connections_.end(),
                           [c](const auto& p) { return p.get() == c; });
    if (it == connections_.end())
        return;
    std::unique_ptr<Connection> owned = std::move(*it);
    connections_.erase(it);
    owned->notifier->setEnabled(false);
    owned->notifier->deleteLater();
    owned->timer->stop();
    owned->timer->deleteLater();
    ::close(owned->fd);
}
