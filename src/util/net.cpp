#include "util/net.h"

#include <QCoro/QCoroSignal>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTcpSocket>

namespace ravo {

namespace {
const QByteArray pingBytes = QByteArrayLiteral("ping");
const QByteArray pongBytes = QByteArrayLiteral("pong");

// Waits until the socket is in state `until` (or unconnected), at most
// until the deadline.
QCoro::Task<> settle(QTcpSocket &socket, QDeadlineTimer deadline, QAbstractSocket::SocketState until)
{
    auto settled = [&] {
        return socket.state() == until || socket.state() == QAbstractSocket::UnconnectedState;
    };
    // Timers may fire a little early; the deadline decides.
    while (!settled() && !deadline.hasExpired())
        co_await qCoro(&socket, &QAbstractSocket::stateChanged, std::chrono::milliseconds(deadline.remainingTime()));
}
} // namespace

int Net::latencyFromRoundTrip(qint64 elapsedMs, int jitter)
{
    int latency = int(elapsedMs / 2);
    if (latency > 40)
        latency -= 10 + jitter;
    return latency;
}

QCoro::Task<int> Net::ping(QString host, quint16 port, std::chrono::milliseconds timeout,
                           std::optional<QHostAddress> srcAddr)
{
    int result = -1;
    // Started before the connect: setting up the connection is part of the figure.
    QElapsedTimer stopwatch;
    stopwatch.start();

    QTcpSocket socket;
    if (srcAddr && !socket.bind(*srcAddr))
        co_return result;
    // Each arrival is judged on its own: "po" then "ng" is not an answer.
    auto takeChunk = [&] {
        if (socket.readAll() == pongBytes)
            result = latencyFromRoundTrip(stopwatch.elapsed(), int(QRandomGenerator::global()->bounded(10)));
    };
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, takeChunk);

    socket.connectToHost(host, port);
    co_await settle(socket, QDeadlineTimer(timeout), QAbstractSocket::ConnectedState);
    if (socket.state() != QAbstractSocket::ConnectedState) {
        socket.abort();
        co_return result;
    }
    socket.write(pingBytes);
    socket.flush();

    // The answer ends with the peer's close (or an error); a silent peer is cut off
    // after `timeout`.
    co_await settle(socket, QDeadlineTimer(timeout), QAbstractSocket::UnconnectedState);
    if (socket.bytesAvailable() > 0)
        takeChunk();
    socket.abort();
    co_return result;
}

} // namespace ravo
