// Servers that misbehave at the HTTP/2 level: every case ends as a clear transport
// error within its time limit, and the broken connection is not used again.
#include "wait.h"
#include "scripted_h2_server.h"

#include "core/preferences.h"
#include "http/cancel_token.h"
#include "http/client.h"
#include "http/transport_error.h"
#include "superio/cache.h"
#include "superio/dns.h"
#include "superio/secure_dio.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ravo;
using namespace ravo::superio;
using namespace ravo::test;
using namespace std::chrono_literals;
using http::TransportError;

namespace {

// Sends real requests through the client to a scripted TLS server whose bytes each test chooses,
// and checks the kind, the text and the timing of the error that comes back. `answer` makes the
// server's script, `client` builds a client that expects that server's certificate, and
// `failureOf` runs a request and hands over its error. Server and client must use the same
// certificate from `pki`, or the failure would come from TLS and not from the script. Well-formed
// scripts begin with `serverPreface`, an empty SETTINGS frame, because HTTP/2 requires SETTINGS as
// the server's first frame.
const QByteArray serverPreface = h2::frame(h2::Settings, 0, 0, {});

// Stream 1 is the first stream a client opens, so this answers the first request on a connection.
// Without EndStream the response stays open and the client goes on waiting for a body.
QByteArray okHeaders(quint8 flags = h2::EndHeaders)
{
    return h2::frame(h2::Headers, flags, 1, h2::headerBlock({{":status", "200"}, {"content-type", "text/plain"}}));
}

// Writes `bytes` once the request arrived, then optionally closes.
ScriptedH2Server::Script answer(QByteArray bytes, bool thenClose = false)
{
    // The captures live in the closure and not in the coroutine's frame, so the script object has
    // to outlive every run of it that is still suspended.
    return [=](QSslSocket &socket) -> QCoro::Task<> {
        // The socket may be deleted during the pause below; the guarded pointer then becomes null
        // and the close is skipped.
        QPointer<QSslSocket> guard(&socket);
        const bool asked = co_await ScriptedH2Server::awaitRequest(socket);
        if (!asked)
            co_return;
        socket.write(bytes);
        if (thenClose) {
            // Gives the bytes time to reach the client before the close, so that it sees a partial
            // answer followed by the end of the connection.
            co_await QCoro::sleepFor(50ms);
            if (guard)
                guard->disconnectFromHost();
        }
    };
}

class SuperioBadInputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pki = new TestPki; }
    static void TearDownTestSuite() { delete pki; }

    std::shared_ptr<http::Client> client(quint16 port)
    {
        auto c = std::make_shared<http::Client>(http::Options{.baseUrl = QStringLiteral("https://127.0.0.1:%1").arg(port),
                                                              .connectTimeout = 2s,
                                                              .receiveTimeout = 1s,
                                                              .responseType = http::ResponseType::Bytes});
        secureDio(*c, QUrl(QStringLiteral("https://api.ravo.test/") + TestPki::fingerprint(pki->selfSigned().certificate)),
                  SecureContext{.dns = dns});
        return c;
    }

    // Turns the expected exception into a value. If the request succeeds, the test is marked as
    // failed and the caller gets kind Other, which no test here expects, so its own check fails
    // too.
    static TransportError failureOf(QCoro::Task<http::Response> task)
    {
        try {
            test::wait(std::move(task));
        } catch (const TransportError &error) {
            return error;
        }
        ADD_FAILURE() << "the request succeeded";
        return TransportError(TransportError::Kind::Other, {});
    }

    static inline TestPki *pki = nullptr;
    MemoryPreferences preferences;
    Cache cache;
    DNS dns{std::make_unique<DohResolver>(QList<QUrl>{}), cache};
};

TEST_F(SuperioBadInputTest, BrokenServersEndInClearTransportErrors)
{
    // 70 * 1024 is 71680 bytes, so this single value already exceeds the 65536 of a 64 KiB limit.
    const QByteArray bigValue(70 * 1024, 'x');
    const QByteArray bigBlock = h2::headerBlock({{":status", "200"}, {"x-big", bigValue}});
    struct Case {
        const char *name;
        QByteArray bytes;
        bool thenClose;
        TransportError::Kind kind;
        // An empty part is contained in every message, so those rows check only the kind.
        const char *messagePart;
    };
    // The truncated row sends 12 bytes of the HEADERS frame: its 9-byte frame header and 3 bytes
    // of a longer payload. The oversized block is cut into pieces of 16000 because a frame may
    // carry 16384 bytes by default; only the last piece has EndHeaders, so the client has to
    // collect them all as one block.
    const QList<Case> cases = {
        {"garbage instead of frames", QByteArray(64, '\x7f'), false, TransportError::Kind::Connection, "protocol error"},
        {"truncated frame, then close", serverPreface + okHeaders().left(12), true, TransportError::Kind::Connection,
         "closed"},
        {"closed mid-stream", serverPreface + okHeaders() + h2::frame(h2::Data, 0, 1, "hello"), true,
         TransportError::Kind::Connection, "closed"},
        {"header block over 64 KiB",
         serverPreface + h2::frame(h2::Headers, 0, 1, bigBlock.left(16000))
             + h2::frame(h2::Continuation, 0, 1, bigBlock.mid(16000, 16000))
             + h2::frame(h2::Continuation, 0, 1, bigBlock.mid(32000, 16000))
             + h2::frame(h2::Continuation, 0, 1, bigBlock.mid(48000, 16000))
             + h2::frame(h2::Continuation, h2::EndHeaders, 1, bigBlock.mid(64000)),
         false, TransportError::Kind::Connection, ""},
        {"non-numeric status",
         serverPreface + h2::frame(h2::Headers, h2::EndHeaders | h2::EndStream, 1, h2::headerBlock({{":status", "abc"}})),
         false, TransportError::Kind::Connection, ""},
        {"stream reset", serverPreface + h2::frame(h2::RstStream, 0, 1, QByteArray::fromHex("00000002")), false,
         TransportError::Kind::Connection, "reset"},
        {"GOAWAY before the answer", serverPreface + h2::frame(h2::GoAway, 0, 0, QByteArray::fromHex("0000000000000000")),
         false, TransportError::Kind::Connection, ""},
        {"silence after the head", serverPreface + okHeaders(), false, TransportError::Kind::ReceiveTimeout, ""},
        {"silence", serverPreface, false, TransportError::Kind::ReceiveTimeout, ""},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each row keeps the connection count and the script of one case out of
        // the next.
        ScriptedH2Server server(pki->selfSigned(), answer(c.bytes, c.thenClose));
        auto http = client(server.port());
        QElapsedTimer clock;
        clock.start();

        const TransportError error = failureOf(http->get("/api/status"));

        EXPECT_EQ(error.kind(), c.kind) << error.toString().toStdString();
        EXPECT_TRUE(error.message().contains(QLatin1String(c.messagePart), Qt::CaseInsensitive))
            << error.toString().toStdString();
        // Leaves half a second on top of the one-second receive timeout for connecting and for a
        // busy machine.
        EXPECT_LT(clock.elapsed(), 1500) << "ended within the receive timeout";

        // The next request does not reuse the broken connection.
        const int before = server.connections();
        const TransportError again = failureOf(http->get("/api/status"));
        // After a receive timeout the connection itself need not be broken, so nothing is demanded
        // of those rows.
        if (c.kind == TransportError::Kind::Connection) {
            // Exactly one more: reusing the old connection would leave the count at `before`, and
            // a hidden retry would raise it further.
            EXPECT_EQ(server.connections(), before + 1) << again.toString().toStdString();
        }
    }
}

TEST_F(SuperioBadInputTest, StalledUploadIsASendTimeoutAndCancellationEndsAStream)
{
    // The server takes the request head but never opens its flow-control window, so a
    // body beyond the first 64 KiB cannot be sent.
    ScriptedH2Server server(pki->selfSigned(), answer(serverPreface));
    auto http = client(server.port());

    // The default window is 65535 bytes, so of these 262144 at least 196609 stay unsent. The
    // receive timeout is set far above the 300 ms so that it cannot be the one that fires.
    const TransportError stalled = failureOf(http->post("/upload", QByteArray(256 * 1024, 'u'),
                                                        {.sendTimeout = 300ms, .receiveTimeout = 5s}));
    EXPECT_EQ(stalled.kind(), TransportError::Kind::SendTimeout) << stalled.toString().toStdString();

    auto token = http::CancelToken::create();
    // Fires from the event loop that runs while the request is awaited, so it must be armed before
    // the request starts.
    QTimer::singleShot(200ms, [token] { token->cancel(QStringLiteral("screen closed")); });
    QElapsedTimer clock;
    clock.start();
    // Five seconds replace the client's own one-second limit, leaving the cancellation at 200 ms
    // as the only thing that can end the request this early.
    const TransportError cancelled = failureOf(http->get("/api/status", {.receiveTimeout = 5s, .cancelToken = token}));
    EXPECT_EQ(cancelled.kind(), TransportError::Kind::Cancelled);
    EXPECT_EQ(cancelled.cancelReason(), "screen closed");
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST_F(SuperioBadInputTest, StalledTlsHandshakeIsAConnectionTimeout)
{
    // The TCP connection succeeds, so the connect timeout has to cover the TLS handshake as well
    // for this request to end.
    QTcpServer silent; // accepts TCP, never speaks TLS
    silent.listen(QHostAddress::LocalHost, 0);
    auto http = client(silent.serverPort());
    QElapsedTimer clock;
    clock.start();

    const TransportError error = failureOf(http->get("/api/status", {.connectTimeout = 300ms}));

    EXPECT_EQ(error.kind(), TransportError::Kind::ConnectionTimeout);
    // The error must carry the limit given with the request, not the 2 s set for the client.
    EXPECT_EQ(error.timeout(), 300ms);
    // With the client's 2 s in force the request could not end below this bound.
    EXPECT_LT(clock.elapsed(), 2000);
}

} // namespace
