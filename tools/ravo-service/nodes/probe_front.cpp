/*
 * Each accepted socket gets a FrontConnection that collects bytes in _pending until they equal
 * "ping" or can no longer become it. The first case sends the configured reply and closes; the
 * second opens a socket to the relay port on localhost and copies bytes both ways, while the front
 * keeps the byte totals. Both cases end in finish(), which may run several times before both
 * sockets are down and the object deletes itself.
 */
#include "nodes/probe_front.h"

#include <QTcpSocket>
#include <QTimer>

namespace ravo::service {
namespace {
constexpr int kFirstBytesTimeoutMs = 10000;
constexpr int kSilentHoldMs = 30000;
const QByteArray kPing = "ping";
} // namespace

void ProbeFront::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Port and behaviour are copied here, so a later change on the front reaches only connections
    // accepted after it. The connection becomes the socket's parent, and the front the
    // connection's.
    new FrontConnection(socket, _relayPort, _behaviour, this);
}

FrontConnection::FrontConnection(QTcpSocket *socket, quint16 relayPort, ProbeBehaviour behaviour, ProbeFront *front)
    : QObject(front), _client(socket), _relayPort(relayPort), _behaviour(std::move(behaviour)), _front(front)
{
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &FrontConnection::onClientData);
    connect(socket, &QTcpSocket::disconnected, this, &FrontConnection::finish);
    // Ends a connection that sends nothing or stops at a partial match such as "pi".
    QTimer::singleShot(kFirstBytesTimeoutMs, this, [this] {
        if (!_upstream && !_probing)
            finish();
    });
}

void FrontConnection::onClientData()
{
    const QByteArray data = _client->readAll();
    if (_upstream) {
        _front->countUp(data.size());
        // Bytes that arrive while the upstream is still connecting join _pending, which the
        // connected handler sends in order.
        if (_upstream->state() == QAbstractSocket::ConnectedState)
            _upstream->write(data);
        else
            _pending += data;
        return;
    }
    if (_probing)
        return; // bytes after "ping" do not change the answer
    _pending += data;
    // TCP may split the probe, so "pi" followed by "ng" still matches, while "pa" or "pingx" is no
    // prefix of "ping" and starts the relay with all bytes collected so far.
    if (_pending == kPing)
        answerProbe();
    else if (!kPing.startsWith(_pending))
        startRelay();
}

void FrontConnection::answerProbe()
{
    _probing = true;
    if (_behaviour.silent) {
        QTimer::singleShot(kSilentHoldMs, this, &FrontConnection::finish);
        return;
    }
    QTimer::singleShot(_behaviour.delayMs, this, [this] {
        if (!_behaviour.split) {
            _client->write(_behaviour.reply);
            _client->disconnectFromHost();
            return;
        }
        // With "pong" half is 2, so "po" is flushed now and "ng" follows 50 ms later.
        const qsizetype half = _behaviour.reply.size() / 2;
        _client->write(_behaviour.reply.left(half));
        _client->flush();
        QTimer::singleShot(50, this, [this, half] {
            _client->write(_behaviour.reply.mid(half));
            _client->disconnectFromHost();
        });
    });
}

void FrontConnection::startRelay()
{
    if (_behaviour.tunnelSilent) {
        _pending.clear();
        _probing = true; // held until the client gives up, as by a server that stopped answering
        QTimer::singleShot(kSilentHoldMs, this, &FrontConnection::finish);
        return;
    }
    if (_relayPort == 0) {
        finish();
        return;
    }
    _upstream = new QTcpSocket(this);
    // Later bytes are counted on arrival, so the connected handler must not count again.
    _front->countUp(_pending.size());
    connect(_upstream, &QTcpSocket::connected, this, [this] {
        _upstream->write(_pending);
        _pending.clear();
    });
    connect(_upstream, &QTcpSocket::readyRead, this, [this] {
        const QByteArray data = _upstream->readAll();
        _front->countDown(data.size());
        _client->write(data);
    });
    connect(_upstream, &QTcpSocket::disconnected, this, &FrontConnection::finish);
    // A refused connect emits errorOccurred without disconnected, so both signals are needed.
    connect(_upstream, &QTcpSocket::errorOccurred, this, &FrontConnection::finish);
    _upstream->connectToHost(QHostAddress::LocalHost, _relayPort);
}

void FrontConnection::finish()
{
    // Close both sides gracefully so relayed bytes still in flight reach their peer;
    // the object goes once both sockets are down.
    if (_client->state() != QAbstractSocket::UnconnectedState)
        _client->disconnectFromHost();
    if (_upstream && _upstream->state() != QAbstractSocket::UnconnectedState)
        _upstream->disconnectFromHost();
    const bool clientDown = _client->state() == QAbstractSocket::UnconnectedState;
    const bool upstreamDown = !_upstream || _upstream->state() == QAbstractSocket::UnconnectedState;
    if (clientDown && upstreamDown)
        deleteLater();
}

} // namespace ravo::service
