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
// and its activation token, at most 1,024 bytes); the listener asks to be raised and answers one
// byte: 1 when it takes names and can open them now, 2 when it takes them but opens them later
// (a dialog or a reading is under way: they wait in its queue), 0 when it takes none (it is
// closing).
// After a 1 the newcomer sends its dropped-files blocks one by one ("QBXD", a 32-bit length, a
// block of at most 64 KiB), and the listener answers each block it has taken with the byte 1.
// Lengths are little-endian. A name is handed over only when its block's answer came.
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
        NotAnswered, // a listener took the connection but gave no answer in time (to the
                     // hello or to a block): it is stopped or hung
        Dropped,     // it closed the connection without an answer (it is closing, or dropped
                     // what it was sent)
        Raised,      // the running instance was raised; nothing was handed over
        Refused,     // it takes no names now (it is closing); no block was sent
        HandedOver,  // every block was taken
        OutOfMemory, // the blocks could not be built
    };
    // The blocks of a hand-over, each at most DropBlock::kMaxForeignSize bytes; none when their
    // memory cannot be had.
    using BlockMaker = std::function<std::optional<std::vector<QByteArray>>()>;
    // The longest activation token sent; a longer one is cut.
    static constexpr int kMaxToken = 1024;

    explicit InstanceChannel(QObject* parent = nullptr);
    ~InstanceChannel() override;

    // The abstract name of className for this user and display (without the leading NUL).
    static QByteArray SocketName(const QString& className);
    // Whether a process of this user listens on className's name.
    static bool Exists(const QString& className);
    // The newcomer's side. makeBlocks is called only when the listener takes names; a null one
    // sends no block. Waits at most timeoutMs for each answer. blocksTaken, when given, gets
    // how many blocks were answered (the first ones; the rest were not taken).
    static HandOverResult HandOver(const QString& className, const QByteArray& activationToken,
                                   const BlockMaker& makeBlocks, int timeoutMs = 10000,
                                   int* blocksTaken = nullptr);

    // Binds and listens on className's name; false when another process holds it.
    bool Listen(const QString& className);
    bool IsListening() const { return fd_ >= 0; }
    void Close();
    // Asked for the answer of each hello and again when a block arrives: whether names are
    // taken now. Without it none are.
    void SetTakesNames(std::function<bool()> takes) { takes_ = std::move(takes); }
    // Asked with each hello that is answered yes: whether the names wait before they open.
    void SetBusy(std::function<bool()> busy) { busy_ = std::move(busy); }

    // How the user id of a socket's peer is read: true and the id, or false when it cannot be.
    using PeerUidReader = bool (*)(int fd, unsigned& uid);
    // Replaces the reader (tests stand in for a peer of another user); null restores
    // SO_PEERCRED.
    static void SetPeerUidReader(PeerUidReader reader);

Q_SIGNALS:
    // A newcomer asked for the frame to come to the top (token may be empty).
    void RaiseRequested(const QByteArray& activationToken);
    // A complete block arrived that passed DropBlock::FromBytes's check; it has been answered.
    void BlockReceived(const QByteArray& block);

private:
    struct Connection;
    void AcceptPending();
    void ReadFrom(Connection* c);
    bool Parse(Connection* c); // false: drop the connection
    void Drop(Connection* c);

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::function<bool()> takes_;
    std::function<bool()> busy_;
    std::vector<std::unique_ptr<Connection>> connections_;
};
