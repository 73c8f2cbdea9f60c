// SPDX-License-Identifier: MIT
// Window-class lookups between processes: local sockets in the abstract namespace.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;

// One abstract socket name per window class, user and display: the class name, the user id, '/'
// and $WAYLAND_DISPLAY (else $DISPLAY). An abstract name leaves nothing behind when its owner
// dies, and only one process can bind it.
//
// The running instance listens. A newcomer connects and sends a hello ("QBXH", a 16-bit length
// and its activation token); the listener asks to be raised and answers one byte: 1 when it
// accepts dropped files now, else 0. After a 1 the newcomer may send its dropped-files block
// ("QBXD", a 32-bit length, the block). Lengths are little-endian.
//
// Both ends check the peer's user id (SO_PEERCRED): the newcomer sends nothing to a listener of
// another user and counts it as no instance; the listener drops every connection from another
// user, and anything malformed, oversized or slow. It holds at most 16 connections at a time,
// dropping the oldest when another arrives.
class InstanceChannel : public QObject {
    Q_OBJECT

public:
    enum class HandOverResult {
        NoInstance,  // nobody listens on the name
        Stranger,    // a process of another user listens on it; nothing was sent
        NotAnswered, // a listener took the connection but gave no answer
        Raised,      // the running instance was raised; nothing was handed over
        Refused,     // it does not accept dropped files now; the block was not sent
        HandedOver,  // the block was sent
        OutOfMemory, // the block could not be built
    };

    explicit InstanceChannel(QObject* parent = nullptr);
    ~InstanceChannel() override;

    // The abstract name of className for this user and display (without the leading NUL).
    static QByteArray SocketName(const QString& className);
    // Whether a process of this user listens on className's name.
    static bool Exists(const QString& className);
    // The newcomer's side. makeBlock is called only when the listener accepts drops; it returns
    // the block to send, or nothing when its memory cannot be had (OutOfMemory). A null
    // makeBlock sends no block. Waits at most timeoutMs for the answer.
    static HandOverResult HandOver(const QString& className, const QByteArray& activationToken,
                                   const std::function<std::optional<QByteArray>()>& makeBlock,
                                   int timeoutMs = 5000);

    // Binds and listens on className's name; false when another process holds it.
    bool Listen(const QString& className);
    bool IsListening() const { return fd_ >= 0; }
    void Close();
    // Asked for the answer of each hello and again when a block arrives.
    void SetAcceptsDrops(std::function<bool()> accepts) { accepts_ = std::move(accepts); }

Q_SIGNALS:
    // A newcomer asked for the frame to come to the top (token may be empty).
    void RaiseRequested(const QByteArray& activationToken);
    // A complete block arrived that passed DropBlock::FromBytes's check.
    void BlockReceived(const QByteArray& block);

private:
    struct Connection;
    void AcceptPending();
    void ReadFrom(Connection* c);
    bool Parse(Connection* c); // false: drop the connection
    void Drop(Connection* c);

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::function<bool()> accepts_;
    std::vector<std::unique_ptr<Connection>> connections_;
};
