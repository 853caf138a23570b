// The local relay driven by curl: request checks with their exact texts, upstream
// status and headers passed on, bodies streamed through.
#include "wait.h"
#include "http_test_server.h"
#include "nginx_server.h"

#include "core/preferences.h"
#include "http/client.h"
#include "superio/cache.h"
#include "superio/dns.h"
#include "superio/http.h"
#include "superio/secure_dio.h"

#include <QCryptographicHash>
#include <QCoroProcess>
#include <QProcess>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace ravo;
using namespace ravo::superio;
using namespace std::chrono_literals;
using test::wait;

namespace {

// What one curl run yields. The status stays 0 when curl printed no number, for instance because
// it could not be started.
struct CurlResult {
    int status = 0;
    QByteArray body;
    QByteArray headers;
    double firstByteSeconds = 0;
};

// curl runs as a separate process, so the relay keeps serving on this event loop.
CurlResult curl(QStringList arguments)
{
    // The coroutine captures nothing and takes the list by value, so its frame owns all that it
    // uses across the co_await, the process included.
    auto run = [](QStringList arguments) -> QCoro::Task<CurlResult> {
        QProcess process;
        // Headers go to stderr and the body to stdout, which keeps the two apart. After the body,
        // -w adds one more line with the status and the seconds until the first byte.
        process.start(QStringLiteral("curl"),
                      QStringList{"-s", "-D", "/dev/stderr", "-w", "\n%{http_code} %{time_starttransfer}"} + arguments);
        co_await qCoro(process).waitForFinished(60s);
        QByteArray out = process.readAllStandardOutput();
        // The last newline is the one -w wrote, so newlines inside the body do no harm. Output of
        // "ok", a newline and "200 0.012" gives the body "ok", status 200 and 0.012 seconds.
        const qsizetype cut = out.lastIndexOf('\n');
        const QList<QByteArray> trailer = out.mid(cut + 1).split(' ');
        co_return CurlResult{trailer.value(0).toInt(), out.left(cut), process.readAllStandardError(),
                             trailer.value(1).toDouble()};
    };
    return wait(run(std::move(arguments)));
}

class SuperioRelayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pki = new test::TestPki;
        nginx = new test::NginxServer({{pki->selfSigned(), true}});
    }
    static void TearDownTestSuite()
    {
        delete nginx;
        delete pki;
    }

    QString upstream(const QString &path) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(nginx->port(0)).arg(path);
    }
    // Turns an upstream URL into the one under which the local relay serves it.
    QString relayed(const QString &url) { return *wait(relay.wrap(url)); }

    static inline test::TestPki *pki = nullptr;
    static inline test::NginxServer *nginx = nullptr;
    MemoryPreferences preferences;
    Cache cache;
    DNS dns{std::make_unique<DohResolver>(QList<QUrl>{}), cache};
    HTTP relay{[this](http::Client &client) {
        secureDio(client,
                  QUrl(QStringLiteral("https://api.ravo.test/") + test::TestPki::fingerprint(pki->selfSigned().certificate)),
                  SecureContext{.dns = dns});
    }};
};

TEST_F(SuperioRelayTest, RejectsWhatItDoesNotServeWithExactTexts)
{
    const QUrl wrapped(relayed(upstream("/api/status")));
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(wrapped.port());
    const QString ours = base + wrapped.path(); // with this run's token
    ASSERT_TRUE(wrapped.path().startsWith("/proxy/")) << wrapped.path().toStdString();
    const QString encodedStatus = QString::fromLatin1(QUrl::toPercentEncoding(upstream("/api/status")));
    struct Case {
        QStringList arguments;
        int status;
        QByteArray body;
    };
    const QList<Case> cases = {
        {{"-X", "POST", relayed(upstream("/api/status"))}, 405, "Method Not Allowed"},
        {{ours}, 400, "Bad Request"},
        {{ours + "?url=x"}, 400, "Bad Request"},
        // Without this run's token: any other program on the machine.
        {{base + "/proxy?uri=" + encodedStatus}, 403, "Forbidden"},
        {{base + "/proxy/0123456789abcdef0123456789abcdef?uri=" + encodedStatus}, 403, "Forbidden"},
        {{base + wrapped.path().chopped(1) + "?uri=" + encodedStatus}, 403, "Forbidden"},
        {{base + "/other?uri=x"}, 403, "Forbidden"},
        {{"-X", "POST", base + "/proxy?uri=" + encodedStatus}, 403, "Forbidden"},
        // With it, web addresses only.
        {{relayed(QStringLiteral("file:///etc/passwd"))}, 403, "Forbidden"},
        {{relayed(QStringLiteral("ftp://127.0.0.1/x"))}, 403, "Forbidden"},
        {{relayed(QStringLiteral("https:///no-host"))}, 403, "Forbidden"},
        {{relayed(upstream("/missing"))}, 500, "Internal Server Error"},
        {{relayed(QStringLiteral("https://127.0.0.1:1/unreachable"))}, 500, "Internal Server Error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CurlResult result = curl(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.body, c.body);
    }
}

TEST_F(SuperioRelayTest, PassesStatusHeadersAndLargeBodiesThrough)
{
    const CurlResult status = curl({relayed(upstream("/api/status"))});
    EXPECT_EQ(status.status, 200);
    EXPECT_EQ(status.body, R"({"status":"ok"})");
    EXPECT_TRUE(status.headers.contains("content-type: application/json")) << status.headers.toStdString();
    EXPECT_TRUE(status.headers.contains("etag: ")) << "upstream headers are copied";

    const CurlResult created = curl({relayed(upstream("/created"))});
    EXPECT_EQ(created.status, 201);

    // A slow reader: the relay must keep pace with it rather than hold the body.
    const CurlResult big = curl({"--limit-rate", "8M", relayed(upstream("/big"))});
    EXPECT_EQ(big.status, 200);
    // Comparing hashes keeps a failure message short, where comparing the bodies could print 8
    // MiB. At 8 MiB per second the transfer takes about a second.
    EXPECT_EQ(QCryptographicHash::hash(big.body, QCryptographicHash::Sha1),
              QCryptographicHash::hash(nginx->bigFile(), QCryptographicHash::Sha1));
}

TEST_F(SuperioRelayTest, StreamsTheBodyAsItArrives)
{
    // Upstream sends the head and a first part at once and the rest two seconds later.
    test::HttpTestServer slow;
    // The announced length of 10 covers both parts, "first" and "-last", so curl keeps waiting
    // after the first five bytes.
    slow.route("/slow", [](const test::HttpRequest &, QTcpSocket &socket) -> QCoro::Task<> {
        socket.write("HTTP/1.1 200 OK\r\ncontent-type: text/plain\r\ncontent-length: 10\r\n\r\nfirst");
        const bool connected = co_await test::HttpTestServer::pause(socket, 2s);
        // The reader may have gone during the pause, so the socket is used again only when pause()
        // returned true.
        if (connected) {
            socket.write("-last");
            socket.disconnectFromHost();
        }
    });

    const CurlResult result = curl({relayed(slow.baseUrl() + "/slow")});

    EXPECT_EQ(result.body, "first-last");
    // The limit lies below the two-second pause: a relay that collected the body first would
    // deliver its first byte after about 2 s.
    EXPECT_LT(result.firstByteSeconds, 1.5) << "the first part reached the reader before the upstream finished";
}

TEST_F(SuperioRelayTest, MovesToAFreePortWhenItsPortIsTaken)
{
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
    relay.setPort(squatter.serverPort());

    const QUrl url(relayed(upstream("/api/status")));

    EXPECT_NE(url.port(), squatter.serverPort());
    EXPECT_EQ(url.port(), relay.serverPort());
    EXPECT_EQ(url.host(), "127.0.0.1");
    EXPECT_TRUE(url.path().startsWith("/proxy/")) << url.path().toStdString();
    EXPECT_EQ(curl({url.toString(QUrl::FullyEncoded)}).status, 200);
}

TEST_F(SuperioRelayTest, EveryRelayHasATokenOfItsOwn)
{
    HTTP next{[](http::Client &) {}};
    const QUrl ours(relayed(upstream("/api/status")));
    const QUrl theirs(*wait(next.wrap(upstream("/api/status"))));
    EXPECT_EQ(ours.path().size(), QStringLiteral("/proxy/").size() + 32) << "128 bits in hex";
    EXPECT_NE(ours.path(), theirs.path());
    QUrl crossed = ours;
    crossed.setPort(theirs.port());
    EXPECT_EQ(curl({crossed.toString(QUrl::FullyEncoded)}).status, 403);
}

} // namespace
