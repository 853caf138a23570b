// Arbitrary server bytes on an HTTP/2 connection with one request in flight: whatever
// arrives must end as a response or a transport error, never a crash.
#include "http/body_stream.h"
#include "http/transport_error.h"
#include "superio/h2_connection.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

using namespace ravo;

namespace {

QCoreApplication &app()
{
    static int argc = 1;
    static char name[] = "fuzz_h2_response";
    static char *argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

// A connected loopback socket; the server side only absorbs what the client writes.
std::unique_ptr<QTcpSocket> connectedSocket(QTcpServer &server, std::unique_ptr<QTcpSocket> &peer)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, server.serverPort());
    socket->waitForConnected(1000);
    server.waitForNewConnection(1000);
    peer.reset(server.nextPendingConnection());
    return socket;
}

QCoro::Task<> exchange(std::shared_ptr<superio::H2Connection> connection)
{
    http::Request request;
    request.url = QUrl(QStringLiteral("https://fuzz.example/api/status"));
    try {
        http::ResponseHead head = co_await connection->send(request);
        co_await http::BodyStream::readAll(head.body);
    } catch (const http::TransportError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    app();
    static QTcpServer server;
    if (!server.isListening())
        server.listen(QHostAddress::LocalHost, 0);
    std::unique_ptr<QTcpSocket> peer;
    auto connection = superio::H2Connection::start(connectedSocket(server, peer));
    auto running = exchange(connection);
    // The server's bytes, in two reads, as a socket may deliver them.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    connection->receive(bytes.left(bytes.size() / 2));
    QCoreApplication::processEvents();
    connection->receive(bytes.mid(bytes.size() / 2));
    QCoreApplication::processEvents();
    connection->terminate();
    QCoreApplication::processEvents();
    return 0;
}
