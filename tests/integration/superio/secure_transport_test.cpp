// The secure transport against nginx (TLS + HTTP/2) on loopback: pinning, the fallback
// under the request's host, connection sharing and idle closing, HTTP/1.1 fallback.
#include "wait.h"
#include "nginx_server.h"

#include "core/preferences.h"
#include "http/body_stream.h"
#include "http/client.h"
#include "superio/cache.h"
#include "superio/connection_manager.h"
#include "superio/dns.h"
#include "superio/secure_dio.h"

#include <QCoroTimer>
#include <QJsonObject>
#include <QSet>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace ravo;
using namespace ravo::superio;
using namespace std::chrono_literals;
using http::TransportError;
using test::wait;

namespace {

// Indexes into the site list given to NginxServer in SetUpTestSuite(); the two must keep the same
// order.
enum Site { PinnedSite = 0, IssuedSite = 1, Http1Site = 2 };

class SuperioSecureTransportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pki = new test::TestPki;
        nginx = new test::NginxServer(
            {{pki->selfSigned(), true}, {pki->issued(), true}, {pki->selfSigned(), false}});
    }
    static void TearDownTestSuite()
    {
        delete nginx;
        delete pki;
    }

    void SetUp() override
    {
        cache.attach(&preferences);
        // The service's host name resolves through the transport's own DNS cache;
        // its providers are unreachable here, so only the persisted answer serves.
        wait(cache.set(QStringLiteral("dns"), QStringLiteral(R"({"service.ravo.test:A":"127.0.0.1"})")));
        // load() comes after the entry was written to the cache, otherwise it would find nothing
        // to take over.
        wait(dns.load());
        // The access log grows over the whole suite, so each test remembers where its own lines
        // begin.
        logBefore = nginx->accessLog().size();
    }

    static QString url(Site site) { return QStringLiteral("https://service.ravo.test:%1").arg(nginx->port(site)); }
    // The path of the secure URL carries the pin, and its host is the server name the first
    // handshake uses.
    static QUrl secureUrl(const QString &pin) { return QUrl(QStringLiteral("https://api.ravo.test/") + pin); }
    static QString selfPin() { return test::TestPki::fingerprint(pki->selfSigned().certificate); }

    std::shared_ptr<http::Client> client(Site site, std::optional<QUrl> secureUri, bool trustTestCa = false)
    {
        auto c = std::make_shared<http::Client>(
            http::Options{.baseUrl = url(site), .connectTimeout = 5s, .receiveTimeout = 10s,
                          .responseType = http::ResponseType::Bytes,
                          // The transport is what is tried here: its big bodies fit in memory.
                          .maxReplyBytes = 2 * test::NginxServer::bigSize});
        SecureContext context{.dns = dns};
        if (trustTestCa)
            context.caCertificates = QList<QSslCertificate>{pki->ca()};
        secureDio(*c, std::move(secureUri), context);
        return c;
    }

    // Waits for the old lines plus the expected ones and drops the old. With 7 lines before and 2
    // expected it waits for 9 and returns those from index 7 on. Surplus lines already logged are
    // returned as well, so checks of the exact size notice extra requests.
    QList<test::AccessLogLine> newLogLines(qsizetype expected = 0) const
    {
        return nginx->accessLog(logBefore + expected).mid(logBefore);
    }

    // Runs a request that has to fail and returns its error. Exceptions of other types pass
    // through to the test. An unexpected success is recorded as a failure, and the placeholder
    // error lets the caller go on.
    static TransportError failureOf(QCoro::Task<http::Response> task)
    {
        try {
            wait(std::move(task));
        } catch (const TransportError &error) {
            return error;
        }
        ADD_FAILURE() << "the request succeeded";
        return TransportError(TransportError::Kind::Other, {});
    }

    static inline test::TestPki *pki = nullptr;
    static inline test::NginxServer *nginx = nullptr;
    MemoryPreferences preferences;
    Cache cache;
    DNS dns{std::make_unique<DohResolver>(QList<QUrl>{QUrl(QStringLiteral("https://127.0.0.1:1/dns-query"))}), cache};
    qsizetype logBefore = 0;
};

TEST_F(SuperioSecureTransportTest, PinnedSelfSignedCertificateIsAcceptedOnTheFirstHandshake)
{
    auto c = client(PinnedSite, secureUrl(selfPin()));

    const http::Response response = wait(c->get("/api/status"));

    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.data, R"({"status":"ok"})");
    const auto log = newLogLines(1);
    ASSERT_EQ(log.size(), 1);
    // The server saw the secure URL's host although the request was made for service.ravo.test. A
    // single line under that name shows that no fallback was needed.
    EXPECT_EQ(log[0].serverName, "api.ravo.test");
    EXPECT_EQ(log[0].protocol, "HTTP/2.0");
}

TEST_F(SuperioSecureTransportTest, PubliclyTrustedCertificateIsDroppedAndReachedUnderTheRequestHost)
{
    auto c = client(IssuedSite, secureUrl(selfPin()), /*trustTestCa=*/true);

    EXPECT_EQ(wait(c->get("/api/status")).statusCode, 200);
    EXPECT_EQ(wait(c->get("/api/status")).statusCode, 200);

    // nginx logs requests, not handshakes: the connection dropped under the secure URL's host
    // carries no request and leaves no line, so there are two lines and not three.
    const auto log = newLogLines(2);
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].serverName, "service.ravo.test");
    EXPECT_EQ(log[0].connection, log[1].connection) << "the second request reuses the fallback connection";
}

TEST_F(SuperioSecureTransportTest, PinDecidesUnderEitherServerName)
{
    // Not trusted, but pinned: accepted on the first handshake although it was issued
    // by a CA the transport does not know.
    auto c = client(IssuedSite, secureUrl(test::TestPki::fingerprint(pki->issued().certificate)));
    EXPECT_EQ(wait(c->get("/api/status")).statusCode, 200);
    const auto log = newLogLines(1);
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].serverName, "api.ravo.test");
}

TEST_F(SuperioSecureTransportTest, CertificateNeitherTrustedNorPinnedFailsWithTlsError)
{
    const QString otherPin(40, QLatin1Char('0'));
    // Two ways to be refused: a secure URL whose pin does not match, and none at all, where only
    // the usual trust check is left. The self-signed certificate passes neither.
    for (const std::optional<QUrl> &secure : {std::optional<QUrl>(secureUrl(otherPin)), std::optional<QUrl>()}) {
        SCOPED_TRACE(secure ? "wrong pin" : "no secure URL");
        const TransportError error = failureOf(client(PinnedSite, secure)->get("/api/status"));
        EXPECT_EQ(error.kind(), TransportError::Kind::Tls) << error.toString().toStdString();
    }
    // The handshake fails before a request is sent, so the server has nothing to log.
    EXPECT_TRUE(newLogLines().isEmpty());
}

TEST_F(SuperioSecureTransportTest, RequestsIssuedTogetherShareOneConnection)
{
    auto c = client(PinnedSite, secureUrl(selfPin()));

    // The client is passed as a parameter so that the coroutine's frame keeps it alive; a capture
    // would live only as long as the lambda.
    auto both = [](std::shared_ptr<http::Client> c) -> QCoro::Task<QList<int>> {
        std::vector<QCoro::Task<http::Response>> tasks;
        // QCoro tasks start when they are created, so all 20 requests are under way before the
        // first is awaited. They therefore meet while the connection is still being made. Odd
        // numbers ask for /api/status and even ones for /created, which gives ten answers of each
        // status.
        for (int i = 0; i < 20; ++i)
            tasks.push_back(c->get(i % 2 ? "/api/status" : "/created"));
        QList<int> statuses;
        for (auto &task : tasks)
            statuses.append((co_await std::move(task)).statusCode);
        co_return statuses;
    };
    const QList<int> statuses = wait(both(c));

    EXPECT_EQ(statuses.count(200), 10);
    EXPECT_EQ(statuses.count(201), 10);
    const auto log = newLogLines(20);
    ASSERT_EQ(log.size(), 20);
    QSet<qint64> connections;
    for (const auto &line : log)
        connections.insert(line.connection);
    EXPECT_EQ(connections.size(), 1);
}

TEST_F(SuperioSecureTransportTest, IdleConnectionIsClosedAfterOneSecond)
{
    auto c = client(PinnedSite, secureUrl(selfPin()));
    // Waits on the event loop, so the idle timer can fire meanwhile. Blocking the thread would
    // hold it up.
    auto sleep = [](std::chrono::milliseconds d) -> QCoro::Task<> { co_await QCoro::sleepFor(d); };

    wait(c->get("/api/status"));
    wait(sleep(400ms));
    wait(c->get("/api/status")); // within the idle time: same connection
    wait(sleep(1600ms));
    wait(c->get("/api/status")); // idle for longer: a new one

    const auto log = newLogLines(3);
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0].connection, log[1].connection);
    EXPECT_NE(log[1].connection, log[2].connection);
}

TEST_F(SuperioSecureTransportTest, LargeBodiesArriveWholeAndAsStreams)
{
    auto c = client(PinnedSite, secureUrl(selfPin()));
    const QByteArray expected = nginx->bigFile();

    EXPECT_EQ(wait(c->get("/big")).data, expected);

    // The option given with the request replaces the client's default of Bytes for this call.
    http::Response streamed = wait(c->get("/big", {.responseType = http::ResponseType::Stream}));
    int chunks = 0;
    QByteArray body;
    // next() returns an empty value at the end of the body. More than ten chunks rule out a body
    // collected whole and handed over in one piece.
    while (auto chunk = wait(streamed.stream->next())) {
        body += *chunk;
        ++chunks;
    }
    EXPECT_EQ(body, expected);
    EXPECT_GT(chunks, 10);
}

TEST_F(SuperioSecureTransportTest, NotFoundIsBadResponseWithStatusHeadersAndBody)
{
    // The error has to look the same over both protocols. The kind is asserted first because the
    // lines after it use the response that belongs to BadResponse.
    for (Site site : {PinnedSite, Http1Site}) {
        SCOPED_TRACE(site == PinnedSite ? "HTTP/2" : "HTTP/1.1");
        const TransportError error = failureOf(client(site, secureUrl(selfPin()))->get("/missing"));
        ASSERT_EQ(error.kind(), TransportError::Kind::BadResponse);
        EXPECT_EQ(error.response()->statusCode, 404);
        EXPECT_TRUE(error.response()->headers.value("content-type").has_value());
        EXPECT_TRUE(error.response()->data.contains("404 Not Found"));
    }
}

TEST_F(SuperioSecureTransportTest, ServerWithoutH2IsSpokenToInHttp11)
{
    auto c = client(Http1Site, secureUrl(selfPin()));

    EXPECT_EQ(wait(c->get("/api/status")).data, R"({"status":"ok"})");
    // Over HTTP/1.1 the connection can serve another request only after this body was read to its
    // end, so the comparison of the first and third log lines below covers that too.
    EXPECT_EQ(wait(c->get("/big")).data.size(), test::NginxServer::bigSize);
    EXPECT_EQ(wait(c->get("/created")).statusCode, 201);

    const auto log = newLogLines(3);
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0].protocol, "HTTP/1.1");
    EXPECT_EQ(log[0].connection, log[2].connection) << "kept alive between requests";
}

TEST_F(SuperioSecureTransportTest, ConnectFailuresAndClosedManager)
{
    // The probe closes at the end of the block, which leaves a port number nobody listens on, so
    // connecting to it is refused.
    quint16 closedPort;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    auto c = client(PinnedSite, secureUrl(selfPin()));
    const TransportError refused =
        failureOf(c->get(QStringLiteral("https://127.0.0.1:%1/api/status").arg(closedPort)));
    EXPECT_EQ(refused.kind(), TransportError::Kind::Connection);

    // The cast holds because client() ran secureDio(), which installs this adapter. Closing its
    // manager must make later requests fail with this exact text rather than wait or reconnect.
    auto &adapter = static_cast<SecureAdapter &>(*c->adapter());
    adapter.manager().close();
    const TransportError closed = failureOf(c->get("/api/status"));
    EXPECT_EQ(closed.message(), "Can't establish connection after [ConnectionManager] closed!");
}

} // namespace
