#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the client's tests: one request per
// connection, answered by a coroutine per path that writes to the socket as it likes
// (delays, chunks, dropped connections).
#include <QCoro/QCoroTask>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

namespace ravo::test {

struct HttpRequest {
    QByteArray method;
    QByteArray target; // path and query as sent
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
};

class HttpTestServer {
public:
    using Handler = std::function<QCoro::Task<>(const HttpRequest &, QTcpSocket &)>;

    HttpTestServer();
    ~HttpTestServer();

    void route(const QByteArray &path, Handler handler) { _routes.insert(path, std::move(handler)); }
    QString baseUrl() const;
    quint16 port() const { return _server.serverPort(); }

    const QList<HttpRequest> &requests() const { return _requests; }
    int connections() const { return _connections; }

    // A complete response with Content-Length.
    static void respond(QTcpSocket &socket, int status, const QByteArray &body,
                        const QList<std::pair<QByteArray, QByteArray>> &headers = {});

    // Waits, then tells whether the client is still connected; handlers must not touch
    // the socket after a false answer (it may be gone).
    static QCoro::Task<bool> pause(QTcpSocket &socket, std::chrono::milliseconds duration);

private:
    QCoro::Task<> serve(QTcpSocket *socket);

    QTcpServer _server;
    QHash<QByteArray, Handler> _routes;
    QList<HttpRequest> _requests;
    int _connections = 0;
};

} // namespace ravo::test
