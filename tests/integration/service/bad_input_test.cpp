// Malformed input never crashes or hangs the emulator: every case gets a clear JSON-RPC
// error (or a closed connection for broken protocol bytes), and the service keeps serving.
#include "curl_client.h"
#include "service_suite.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace ravo::testing;

namespace {

// The check after each test is part of the test: a request that got its expected error but stopped
// the service still fails here.
class BadInputTest : public ServiceSuite
{
protected:
    static void SetUpTestSuite() { startService({"--quiet", "--ss-server", "none"}); }
    void TearDown() override
    {
        EXPECT_TRUE(service->running());
        EXPECT_EQ(runCurl({"--http2", service->baseUrl() + "/api/status"}).status, 200);
    }

    // Sends bytes exactly as given over TLS, for requests that curl would not produce. Returns
    // what arrives until the peer closes or 2 seconds pass without data, so a connection left open
    // costs that wait. A failed handshake returns a text that no "HTTP/1.1" check matches.
    static QByteArray rawHttp1(const QByteArray &request)
    {
        QSslSocket socket;
        socket.setPeerVerifyMode(QSslSocket::VerifyNone);
        socket.connectToHostEncrypted("127.0.0.1", service->port());
        if (!socket.waitForEncrypted(3000))
            return "no handshake";
        socket.write(request);
        QByteArray reply;
        while (socket.waitForReadyRead(2000))
            reply += socket.readAll();
        return reply;
    }

};


// One malformed request with the HTTP status and the JSON-RPC code it must get; in the cases below
// the code is the negated status, as with 413 and -413.
struct BodyCase
{
    const char *name;
    QStringList curlArguments;
    QByteArray body;
    int status;
    int code;
};

} // namespace

TEST_F(BadInputTest, MalformedRequestsGetAClearJsonRpcError)
{
    // This method needs a fingerprint but no session, so a refusal comes from the input and not
    // from a missing login.
    const QString udid = service->baseUrl() + "/api/v1/users/udid";
    // With "@-" curl reads the body from standard input, which spares the 2 MiB case a huge
    // argument. The option --data-binary sends the bytes unchanged.
    const QStringList form{"-H", "content-type: application/x-www-form-urlencoded", "--data-binary", "@-"};
    // The first three bodies fail at decoding: G is not a hex digit, "%2" ends one digit short,
    // and C3 opens a two-byte UTF-8 sequence that 28 cannot continue. The next two decode but
    // carry no form field called fingerprint.
    const std::vector<BodyCase> cases{
        {"bad percent escape", form, "fingerprint=%G1", 400, -400},
        {"truncated escape", form, "fingerprint=ab%2", 400, -400},
        {"invalid utf-8", form, "fingerprint=%C3%28", 400, -400},
        {"missing parameter", form, "finger=abc", 400, -400},
        {"json body", {"-H", "content-type: application/json", "--data-binary", "@-"}, "{\"fingerprint\":\"x\"}", 400, -400},
        {"oversized body", form, "fingerprint=" + QByteArray(2 * 1024 * 1024, 'a'), 413, -413},
        {"GET on a method", {"-X", "GET"}, {}, 405, -405},
    };
    for (const BodyCase &c : cases) {
        // Both protocols must give the same answer, so the seven cases make 14 requests.
        for (const QString &protocol : {QStringLiteral("--http2"), QStringLiteral("--http1.1")}) {
            const HttpResult reply = runCurl(QStringList{protocol} + c.curlArguments + QStringList{udid}, c.body);
            EXPECT_EQ(reply.status, c.status) << c.name << ' ' << protocol.toStdString() << ": " << reply.body.left(200).toStdString();
            if (reply.status == 413 && protocol == "--http1.1")
                continue; // refused from the head: the JSON body arrives, curl may stop sending
            EXPECT_EQ(reply.errorCode(), c.code) << c.name << ' ' << protocol.toStdString();
            EXPECT_FALSE(reply.errorMessage().isEmpty()) << c.name;
        }
    }
    // The broken escape is in the query here, not in the body: "%%" has no hex digits after the
    // first percent sign.
    const HttpResult badQuery = runCurl({"--http2", "-X", "POST", service->baseUrl() + "/api/v1/users/info?id=%%&token=1"});
    EXPECT_EQ(badQuery.errorCode(), -400);
    const HttpResult unknown = runCurl({"--http2", "-X", "POST", service->baseUrl() + "/api/v1/users/nope"});
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.errorCode(), -404);
}

TEST_F(BadInputTest, BrokenHttp11IsRefusedAndClosed)
{
    EXPECT_TRUE(rawHttp1("NONSENSE\r\n\r\n").startsWith("HTTP/1.1 400"));
    EXPECT_TRUE(rawHttp1("GET /api/status HTTP/1.1\r\nBroken header\r\n\r\n").startsWith("HTTP/1.1 400"));
    EXPECT_TRUE(rawHttp1("POST /api/v1/users/udid HTTP/1.1\r\ncontent-length: -5\r\n\r\n").startsWith("HTTP/1.1 400"));
    // Chunked bodies are answered with 501, as a feature the service does not offer, and not with
    // 400.
    EXPECT_TRUE(rawHttp1("POST /api/v1/users/udid HTTP/1.1\r\ntransfer-encoding: chunked\r\n\r\n").startsWith("HTTP/1.1 501"));
    EXPECT_TRUE(rawHttp1("GET /api/status HTTP/1.1\r\nx-big: " + QByteArray(40000, 'x') + "\r\n\r\n").startsWith("HTTP/1.1 431"));
    // Two requests on one keep-alive connection are answered in order.
    const QByteArray two = rawHttp1("GET /api/status HTTP/1.1\r\nhost: x\r\n\r\nGET /nothing HTTP/1.1\r\nhost: x\r\nconnection: close\r\n\r\n");
    EXPECT_TRUE(two.startsWith("HTTP/1.1 200"));
    EXPECT_TRUE(two.contains("HTTP/1.1 404"));
}

TEST_F(BadInputTest, GarbageInsteadOfTlsOrHttp2IsDropped)
{
    QTcpSocket plain;
    plain.connectToHost("127.0.0.1", service->port());
    ASSERT_TRUE(plain.waitForConnected(2000));
    plain.write("GET / HTTP/1.1\r\n\r\n"); // no TLS at all
    plain.waitForDisconnected(5000);
    // The state is checked instead of the wait's result, because waitForDisconnected() returns
    // false when the socket had already closed.
    EXPECT_EQ(plain.state(), QAbstractSocket::UnconnectedState);

    QSslSocket tls;
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    // Replaces the socket's whole configuration, so the verify mode is set again in it. Offering
    // only HTTP/2 by ALPN makes the service expect that protocol's preface next.
    tls.setSslConfiguration([] {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        configuration.setAllowedNextProtocols({QSslConfiguration::ALPNProtocolHTTP2});
        return configuration;
    }());
    tls.connectToHostEncrypted("127.0.0.1", service->port());
    ASSERT_TRUE(tls.waitForEncrypted(3000));
    ASSERT_EQ(tls.sslConfiguration().nextNegotiatedProtocol(), QSslConfiguration::ALPNProtocolHTTP2);
    // The preface begins with "PRI", so these bytes are wrong from the first one.
    tls.write(QByteArray(64, '\xff')); // not the HTTP/2 preface
    tls.waitForDisconnected(5000);
    EXPECT_EQ(tls.state(), QAbstractSocket::UnconnectedState);
}

TEST_F(BadInputTest, ManyConnectionsAtOnceAreAllServed)
{
    std::vector<std::unique_ptr<QProcess>> clients;
    // Starts all 24 processes before waiting for one, so that their connections overlap. Odd
    // numbers use HTTP/2 and even ones HTTP/1.1, 12 each, and each sends its own fingerprint.
    for (int i = 0; i < 24; ++i) {
        auto curl = std::make_unique<QProcess>();
        curl->start("curl", {"-s", "-k", "-o", "/dev/null", "-w", "%{http_code}", i % 2 ? "--http2" : "--http1.1",
                             "-d", QStringLiteral("fingerprint=many-%1").arg(i), service->baseUrl() + "/api/v1/users/udid"});
        clients.push_back(std::move(curl));
    }
    for (auto &curl : clients) {
        ASSERT_TRUE(curl->waitForFinished(30000));
        // The reply body goes to /dev/null, so standard output holds just the status code.
        EXPECT_EQ(curl->readAllStandardOutput(), "200");
    }
}
