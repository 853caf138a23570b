#include "superio/http.h"

#include "http/body_stream.h"
#include "http/client.h"
#include "superio/logger.h"
#include "superio/relay_request.h"
#include "superio/socket_io.h"
#include "util/spawn.h"

#include <QCoroAbstractSocket>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace ravo::superio {

namespace {

constexpr qsizetype maxRequestHead = 16 * 1024;
constexpr qint64 writeHighWater = 256 * 1024;

// The reason doubles as the body, so "Not Found" is sent with a content-length of 9.
void reply(QTcpSocket &socket, int status, const QByteArray &reason)
{
    socket.write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
                 + "\r\ncontent-type: text/plain; charset=utf-8\r\ncontent-length: "
                 + QByteArray::number(reason.size()) + "\r\nconnection: close\r\n\r\n" + reason);
}

// Matches lower-case names only. The relay writes its own connection header and sends the body
// without chunk framing, so a copied transfer-encoding would make the reader misparse it.
bool isHopByHop(const QByteArray &name)
{
    return name == "connection" || name == "keep-alive" || name == "transfer-encoding" || name == "upgrade"
        || name == "proxy-connection";
}

// Waits until the browser side took most of what was written, so a slow reader slows
// the upstream transfer instead of filling memory. False when the reader went away.
QCoro::Task<bool> drain(QTcpSocket &socket, std::chrono::milliseconds timeout)
{
    while (socket.bytesToWrite() > writeHighWater) {
        if (socket.state() != QAbstractSocket::ConnectedState)
            co_return false;
        const bool written = co_await waitWritten(socket, timeout);
        if (!written)
            co_return false;
    }
    co_return socket.state() == QAbstractSocket::ConnectedState;
}

// 128 bits from the system's secure source, as hex.
QByteArray randomToken()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex();
}

} // namespace

HTTP::HTTP(Secure secure, RelayTimeouts timeouts)
    : _secure(std::move(secure)), _timeouts(timeouts), _path("/proxy/" + randomToken())
{
    _client = std::make_shared<http::Client>(http::Options{.connectTimeout = _timeouts.connect,
                                                           .receiveTimeout = _timeouts.idle,
                                                           .responseType = http::ResponseType::Stream});
}

HTTP::~HTTP() = default;

void HTTP::setPort(quint16 port)
{
    if (port == _port)
        return;
    _port = port;
    // Without a running server the new port is just stored, and the next start() picks it up.
    if (_server)
        spawn(restart(), QStringLiteral("relay restart"));
}

quint16 HTTP::serverPort() const
{
    return _server ? _server->serverPort() : 0;
}

QCoro::Task<> HTTP::start()
{
    if (_server)
        co_return;
    // Kept in a local until listening succeeds, so a failed start leaves _server empty and can be
    // tried again.
    auto server = std::make_unique<QTcpServer>();
    // A _port of 0 already lets the system choose a free port; the second attempt falls back to
    // that when the wanted port is taken.
    if (!server->listen(QHostAddress::LocalHost, _port)) {
        SuperioLogger::log(QStringLiteral("http server start failed. retrying to start at random port."),
                           server->errorString());
        if (!server->listen(QHostAddress::LocalHost, 0)) {
            SuperioLogger::log(QStringLiteral("http server start failed."), server->errorString());
            co_return;
        }
    }
    QTcpServer *raw = server.get();
    // The server is the context object, so the handler goes away with it; raw stays valid after
    // the move into _server.
    QObject::connect(raw, &QTcpServer::newConnection, raw, [this, raw] {
        while (QTcpSocket *socket = raw->nextPendingConnection()) {
            socket->setParent(nullptr); // owned by its own request, which may outlive the server
            // deleteLater() puts the deletion off to the event loop, since the last reference may
            // be dropped while the socket is still emitting a signal.
            spawn(serve(std::shared_ptr<QTcpSocket>(socket, [](QTcpSocket *s) { s->deleteLater(); })),
                  QStringLiteral("relay request"));
        }
    });
    QObject::connect(raw, &QTcpServer::acceptError, raw, [raw](QAbstractSocket::SocketError) {
        SuperioLogger::log(QStringLiteral("http server error. error: ") + raw->errorString());
    });
    _server = std::move(server);
    SuperioLogger::log(QStringLiteral("http server started at %1.").arg(_server->serverPort()));
}

QCoro::Task<> HTTP::stop()
{
    if (!_server)
        co_return;
    // Emptying _server first makes serverPort() return 0 and lets start() build a new listener;
    // requests under way keep their own sockets.
    std::unique_ptr<QTcpServer> server = std::move(_server);
    server->close();
    SuperioLogger::log(QStringLiteral("http server stopped."));
}

QCoro::Task<> HTTP::restart()
{
    // The order matters: start() returns at once while _server is still set.
    co_await stop();
    co_await start();
}

QCoro::Task<std::optional<QString>> HTTP::wrap(QString url)
{
    co_await start();
    if (!_server || _server->serverPort() < 1)
        co_return std::nullopt;
    co_return QStringLiteral("http://127.0.0.1:%1%2?uri=%3")
        .arg(_server->serverPort())
        .arg(QString::fromLatin1(_path), QString::fromLatin1(QUrl::toPercentEncoding(url)));
}

QCoro::Task<> HTTP::serve(std::shared_ptr<QTcpSocket> socket)
{
    QByteArray head;
    try {
        while (!head.contains("\r\n\r\n")) {
            if (head.size() > maxRequestHead) {
                socket->abort();
                co_return;
            }
            // Kept out of conditions: GCC 12 mishandles co_await inside them.
            const bool readable = co_await waitReadable(*socket, _timeouts.idle);
            if (!readable) {
                socket->abort();
                co_return;
            }
            head += socket->readAll();
        }
    } catch (const http::TransportError &) {
        socket->abort(); // a client that never finished its request
        co_return;
    }
    const RelayRequest request = readRelayRequest(head, _path);
    if (request.status != 0) {
        reply(*socket, request.status, request.reason);
    } else {
        // The target only: the path holds this run's token.
        SuperioLogger::log(QStringLiteral("http server request: GET ") + request.target);
        co_await relay(*socket, request.target);
    }
    // Deleting a socket drops what it has not sent yet: let it flush and close first.
    socket->disconnectFromHost();
    if (socket->state() != QAbstractSocket::UnconnectedState)
        co_await qCoro(socket.get()).waitForDisconnected(_timeouts.idle);
}

QCoro::Task<> HTTP::relay(QTcpSocket &socket, QString target)
{
    bool headSent = false;
    std::optional<QString> failure;
    try {
        _secure(*_client);
        http::Response response = co_await _client->get(target);
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.statusCode ? response.statusCode : 200) + ' '
                        + (response.statusMessage.isEmpty() ? QByteArray("OK") : response.statusMessage.toLatin1())
                        + "\r\n";
        for (const auto &[name, value] : response.headers.fields()) {
            if (!isHopByHop(name))
                head += name + ": " + value + "\r\n";
        }
        // The body runs until the connection closes unless upstream gave its length.
        head += "connection: close\r\n\r\n";
        socket.write(head);
        headSent = true;
        while (true) {
            const std::optional<QByteArray> chunk = co_await response.stream->next();
            if (!chunk)
                break;
            socket.write(*chunk);
            const bool drained = co_await drain(socket, _timeouts.idle);
            if (!drained)
                co_return; // the reader left; dropping the stream cancels the upstream transfer
        }
        co_return;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    SuperioLogger::log(QStringLiteral("http server proxy error. error: ") + *failure);
    if (headSent) {
        socket.abort(); // too late for a status: cut the body short so the reader sees the failure
        co_return;
    }
    reply(socket, 500, "Internal Server Error");
}

} // namespace ravo::superio
