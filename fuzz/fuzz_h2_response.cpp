// Arbitrary server bytes on an HTTP/2 connection with one request in flight: whatever
// arrives must end as a response or a transport error, never a crash.
#include "fuzz_qt.h"

#include "http/body_stream.h"
#include "http/transport_error.h"
#include "superio/h2_connection.h"

using namespace ravo;

namespace {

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
    fuzzApp();
    static QTcpServer server;
    // The server side only absorbs what the client writes.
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
