#pragma once

#include <QPointer>
#include <QTcpServer>

class QTcpSocket;

namespace ravo::service {

// How a node answers the latency probe; tests change it through the admin interface.
struct ProbeBehaviour
{
    int delayMs = 0;
    QByteArray reply = "pong";
    bool split = false;  // send the reply in two chunks ("po", "ng")
    bool silent = false; // accept, never answer
    bool tunnelSilent = false; // tunnel clients are accepted and never relayed (a node gone quiet)
};

// A node's public port. A connection whose first bytes are exactly "ping" is a latency
// probe: it gets "pong" (after the node's delay) and is closed. Anything else is a
// shadowsocks client and is relayed byte for byte to the node's ss-server.
class ProbeFront : public QTcpServer
{
    Q_OBJECT
public:
    explicit ProbeFront(QObject *parent = nullptr) : QTcpServer(parent) {}

    void setRelayPort(quint16 port) { _relayPort = port; }
    void setBehaviour(const ProbeBehaviour &behaviour) { _behaviour = behaviour; }
    const ProbeBehaviour &behaviour() const { return _behaviour; }
    // Bytes relayed to and from the tunnel server since the start (not the probes).
    qint64 bytesUp() const { return _bytesUp; }
    qint64 bytesDown() const { return _bytesDown; }
    void countUp(qint64 bytes) { _bytesUp += bytes; }
    void countDown(qint64 bytes) { _bytesDown += bytes; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    quint16 _relayPort = 0;
    ProbeBehaviour _behaviour;
    qint64 _bytesUp = 0;
    qint64 _bytesDown = 0;
};

// One accepted connection of a ProbeFront.
class FrontConnection : public QObject
{
    Q_OBJECT
public:
    FrontConnection(QTcpSocket *socket, quint16 relayPort, ProbeBehaviour behaviour, ProbeFront *front);

private:
    void onClientData();
    void answerProbe();
    void startRelay();
    void finish();

    QTcpSocket *_client;
    QTcpSocket *_upstream = nullptr;
    quint16 _relayPort;
    ProbeBehaviour _behaviour;
    ProbeFront *_front;
    QByteArray _pending;
    bool _probing = false;
};

} // namespace ravo::service
