// Arbitrary server bytes on the HTTP/1.1 fallback with one request in flight, delivered over
// a real loopback socket in the chunks the first byte chooses: whatever arrives must end as
// a response or a transport error, never a crash.
#include "fuzz_qt.h"
#include "fuzz_split.h"

#include "http/body_stream.h"
#include "http/transport_error.h"
#include "superio/h1_connection.h"

using namespace ravo;
using namespace std::chrono_literals;

namespace {

QCoro::Task<> exchange(std::shared_ptr<superio::H1Connection> connection, bool &done)
{
    http::Request request;
    request.url = QUrl(QStringLiteral("http://fuzz.example/api/status"));
    request.receiveTimeout = 50ms;
    try {
        http::ResponseHead head = co_await connection->send(request);
        co_await http::BodyStream::readAll(head.body, {}, -1, 1 << 20);
    } catch (const http::TransportError &) {
    }
    done = true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzApp();
    static QTcpServer server;
    std::unique_ptr<QTcpSocket> peer;
    auto socket = connectedSocket(server, peer);
    if (!peer)
        return 0;
    auto connection = superio::H1Connection::start(std::move(socket));
    bool done = false;
    auto running = exchange(connection, done);
    for (const QByteArray &chunk : fuzzChunks(data, size)) {
        peer->write(chunk);
        peer->flush();
        QCoreApplication::processEvents();
    }
    peer->disconnectFromHost();
    for (int turn = 0; turn < 200 && !done; ++turn)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    connection->terminate();
    QCoreApplication::processEvents();
    return 0;
}
