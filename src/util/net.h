#pragma once
// The latency probe of a node: connect, send "ping", expect exactly "pong", then the
// peer closes. The figure is half the time from before the connect to the answer.
#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QString>

#include <chrono>
#include <optional>

namespace ravo {

class Net
{
public:
    // Milliseconds (at least 0), or -1 when no valid answer came: socket errors never
    // escape. `timeout` bounds the connect and, again, the wait for the answer and the
    // close, so a peer that accepts and stays silent cannot hold the probe open.
    static QCoro::Task<int> ping(QString host, quint16 port, std::chrono::milliseconds timeout,
                                 std::optional<QHostAddress> srcAddr = std::nullopt);

    // The figure for an answer after `elapsedMs`: half of it, and above 40 a further
    // 10 + jitter (jitter 0..9) less.
    static int latencyFromRoundTrip(qint64 elapsedMs, int jitter);
};

} // namespace ravo
