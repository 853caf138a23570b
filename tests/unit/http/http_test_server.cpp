#include "http_test_server.h"

#include "util/spawn.h"

#include <QCoroTimer>
#include <QPointer>
#include <QTimer>

namespace ravo::test {

HttpTestServer::HttpTestServer()
{
    _server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&_server, &QTcpServer::newConnection, [this] {
        while (QTcpSocket *socket = _server.nextPendingConnection()) {
            ++_connections;
            spawn(serve(socket), QStringLiteral("test server request"));
        }
    });
}

HttpTestServer::~HttpTestServer()
{
    // Requests still being answered end with their connection: a pausing handler hears it.
    _server.close();
    for (QTcpSocket *socket : _server.findChildren<QTcpSocket *>())
        socket->abort();
}

QString HttpTestServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort());
}

void HttpTestServer::respond(QTcpSocket &socket, int status, const QByteArray &body,
                             const QList<std::pair<QByteArray, QByteArray>> &headers)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
    for (const auto &[name, value] : headers)
        head += name + ": " + value + "\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    socket.write(head + body);
    // Closes only after the pending bytes are written, so the response isn't cut off.
    socket.disconnectFromHost();
}

QCoro::Task<bool> HttpTestServer::pause(QTcpSocket &socket, std::chrono::milliseconds duration)
{
    QPointer<QTcpSocket> guard(&socket);
    // Over early when the connection ends, so that no handler outlasts its server.
    QTimer timer;
    timer.setSingleShot(true);
    const auto endEarly = [&timer] { timer.start(0); };
    QObject::connect(&socket, &QAbstractSocket::disconnected, &timer, endEarly);
    QObject::connect(&socket, &QObject::destroyed, &timer, endEarly);
    timer.start(duration);
    co_await qCoro(timer).waitForTimeout();
    co_return guard && guard->state() == QAbstractSocket::ConnectedState;
}

namespace {

// The bytes that arrived, after waiting for some when none had; empty once the connection has
// ended or the socket is gone (the server's end aborts every connection). Resumed only from a
// timer of its own: QCoro's read waits resume later from a posted event, after the server may
// have deleted the socket (a null device in readAll, seen under the sanitizer).
QCoro::Task<QByteArray> readMore(QPointer<QTcpSocket> socket)
{
    if (socket && socket->bytesAvailable() == 0 && socket->state() == QAbstractSocket::ConnectedState) {
        QTimer wake;
        wake.setSingleShot(true);
        const auto now = [&wake] { wake.start(0); };
        QObject::connect(socket, &QIODevice::readyRead, &wake, now);
        QObject::connect(socket, &QAbstractSocket::disconnected, &wake, now);
        QObject::connect(socket, &QObject::destroyed, &wake, now);
        wake.start(std::chrono::minutes(1)); // no test waits this long for a client
        co_await qCoro(wake).waitForTimeout();
    }
    co_return socket ? socket->readAll() : QByteArray();
}

} // namespace

QCoro::Task<> HttpTestServer::serve(QTcpSocket *connection)
{
    // Neither this server nor the socket may be there after a wait: both are checked.
    const QPointer<QTcpServer> alive(&_server);
    const QPointer<QTcpSocket> socket(connection);
    QObject::connect(connection, &QTcpSocket::disconnected, connection, &QObject::deleteLater);
    QByteArray buffer;
    while (!buffer.contains("\r\n\r\n")) {
        const QByteArray more = co_await readMore(socket);
        if (!alive || !socket)
            co_return;
        if (more.isEmpty() && socket->state() != QAbstractSocket::ConnectedState)
            co_return;
        buffer += more;
    }
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    HttpRequest request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    request.body = buffer.mid(headEnd + 4);
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    while (request.body.size() < length) {
        const QByteArray more = co_await readMore(socket);
        if (!alive || !socket)
            co_return;
        if (more.isEmpty() && socket->state() != QAbstractSocket::ConnectedState)
            co_return;
        request.body += more;
    }
    _requests.append(request);
    const QByteArray path = request.target.left(request.target.indexOf('?') >= 0 ? request.target.indexOf('?')
                                                                                  : request.target.size());
    if (auto handler = _routes.value(path))
        co_await handler(request, *socket);
    else
        respond(*socket, 404, "Not Found");
}

} // namespace ravo::test
