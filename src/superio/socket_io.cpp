/*
 * Turns the signals of a Qt socket into awaitable steps of a connection: connect, TLS handshake,
 * wait for data, wait for writes. Each function gives its signal handlers a copy of one Deferred,
 * holds the connections and the timer in a local Wait, and suspends until a handler resolves the
 * Outcome. Connecting and encrypting report failure by throwing after the socket is aborted, while
 * the two waits answer false for a closed socket and do not abort it.
 */
#include "superio/socket_io.h"

#include "http/deferred.h"
#include "http/transport_error.h"

#include <QPointer>
#include <QSslSocket>
#include <QTimer>

namespace ravo::superio {

namespace {

using http::Deferred;
using http::TransportError;

// Signal connections and a timer that live as long as one wait.
class Wait {
public:
    // The timer starts only for a positive timeout; with an absent, zero or negative one it does
    // not fire, and the wait has no time limit.
    explicit Wait(http::Timeout timeout)
    {
        if (timeout && timeout->count() > 0) {
            _timer.setSingleShot(true);
            _timer.start(*timeout);
        }
    }
    // The socket outlives the wait, so without this the handlers of finished waits would pile up
    // on it and run again on later signals.
    ~Wait()
    {
        for (const auto &connection : _connections)
            QObject::disconnect(connection);
    }

    // The sender's type comes from the signal, so a QSslSocket is accepted for signals that
    // QAbstractSocket declares.
    template<typename Signal, typename Slot>
    void on(const typename QtPrivate::FunctionPointer<Signal>::Object *sender, Signal signal, Slot slot)
    {
        _connections.append(QObject::connect(sender, signal, slot));
    }

    QTimer &timer() { return _timer; }

private:
    QTimer _timer;
    QList<QMetaObject::Connection> _connections;
};

enum class Outcome { Done, Failed, TimedOut };

} // namespace

QCoro::Task<> connectSocket(QAbstractSocket &socket, QString host, quint16 port, http::Timeout timeout)
{
    Deferred<Outcome> outcome;
    Wait wait(timeout);
    wait.on(&socket, &QAbstractSocket::connected, [outcome]() mutable { outcome.resolve(Outcome::Done); });
    wait.on(&socket, &QAbstractSocket::errorOccurred, [outcome](auto) mutable { outcome.resolve(Outcome::Failed); });
    wait.on(&wait.timer(), &QTimer::timeout, [outcome]() mutable { outcome.resolve(Outcome::TimedOut); });
    // Started after the handlers are in place, so an error raised during the call itself still
    // resolves the outcome.
    socket.connectToHost(host, port);
    switch (co_await outcome) {
    case Outcome::Done: co_return;
    case Outcome::TimedOut:
        socket.abort();
        throw TransportError::connectionTimeout(timeout);
    case Outcome::Failed:
        break;
    }
    // Read before abort() resets the socket, so the text still describes this failure.
    const QString reason = socket.errorString();
    socket.abort();
    throw TransportError::connection(QStringLiteral("Cannot connect to %1:%2: %3").arg(host).arg(port).arg(reason));
}

QCoro::Task<> encryptSocket(QSslSocket &socket, http::Timeout timeout)
{
    Deferred<Outcome> outcome;
    Wait wait(timeout);
    wait.on(&socket, &QSslSocket::encrypted, [outcome]() mutable { outcome.resolve(Outcome::Done); });
    wait.on(&socket, &QAbstractSocket::errorOccurred, [outcome](auto) mutable { outcome.resolve(Outcome::Failed); });
    wait.on(&socket, &QAbstractSocket::disconnected, [outcome]() mutable { outcome.resolve(Outcome::Failed); });
    wait.on(&wait.timer(), &QTimer::timeout, [outcome]() mutable { outcome.resolve(Outcome::TimedOut); });
    QStringList sslErrors;
    // Only collects the texts. Unless the errors are ignored, Qt goes on to fail the handshake
    // through errorOccurred, which resolves the outcome.
    wait.on(&socket, &QSslSocket::sslErrors, [&sslErrors](const QList<QSslError> &errors) {
        for (const QSslError &error : errors)
            sslErrors.append(error.errorString());
    });
    socket.startClientEncryption();
    switch (co_await outcome) {
    case Outcome::Done: co_return;
    case Outcome::TimedOut:
        socket.abort();
        throw TransportError::connectionTimeout(timeout);
    case Outcome::Failed:
        break;
    }
    QString reason = socket.errorString();
    if (!sslErrors.isEmpty() && !socket.isEncrypted())
        reason += QStringLiteral(" (%1)").arg(sslErrors.join(QStringLiteral("; ")));
    socket.abort();
    throw TransportError::tls(QStringLiteral("TLS handshake failed: %1").arg(reason));
}

QCoro::Task<bool> waitReadable(QAbstractSocket &socket, http::Timeout timeout)
{
    // Data already buffered raises no new readyRead, so waiting for it could stall until the
    // timeout.
    if (socket.bytesAvailable() > 0)
        co_return true;
    if (socket.state() != QAbstractSocket::ConnectedState)
        co_return false;
    Deferred<Outcome> outcome;
    Wait wait(timeout);
    wait.on(&socket, &QAbstractSocket::readyRead, [outcome]() mutable { outcome.resolve(Outcome::Done); });
    wait.on(&socket, &QAbstractSocket::disconnected, [outcome]() mutable { outcome.resolve(Outcome::Failed); });
    wait.on(&socket, &QAbstractSocket::errorOccurred, [outcome](auto) mutable { outcome.resolve(Outcome::Failed); });
    wait.on(&wait.timer(), &QTimer::timeout, [outcome]() mutable { outcome.resolve(Outcome::TimedOut); });
    switch (co_await outcome) {
    case Outcome::Done: co_return true;
    case Outcome::TimedOut: throw TransportError::receiveTimeout(timeout);
    // Bytes that arrived before the close still count as readable, so the caller can drain them
    // before it sees false.
    case Outcome::Failed: co_return socket.bytesAvailable() > 0;
    }
    co_return false;
}

QCoro::Task<bool> waitWritten(QAbstractSocket &socket, http::Timeout timeout)
{
    // With nothing queued, no bytesWritten would come.
    if (socket.bytesToWrite() == 0)
        co_return true;
    if (socket.state() != QAbstractSocket::ConnectedState)
        co_return false;
    Deferred<Outcome> outcome;
    Wait wait(timeout);
    wait.on(&socket, &QAbstractSocket::bytesWritten, [outcome](qint64) mutable { outcome.resolve(Outcome::Done); });
    wait.on(&socket, &QAbstractSocket::disconnected, [outcome]() mutable { outcome.resolve(Outcome::Failed); });
    wait.on(&socket, &QAbstractSocket::errorOccurred, [outcome](auto) mutable { outcome.resolve(Outcome::Failed); });
    wait.on(&wait.timer(), &QTimer::timeout, [outcome]() mutable { outcome.resolve(Outcome::TimedOut); });
    co_return co_await outcome == Outcome::Done;
}

} // namespace ravo::superio
