// The PAC server over real HTTP (curl), and the PAC file it serves in Chromium: proxied
// domains go through the proxy listener's SOCKS5 side, the others go direct.
#include "proxy/server/pac_server.h"
#include "proxy/server/proxy_server.h"
#include "support/proxy_test_support.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ravo::proxy;
using namespace ravo::proxy::test;

namespace {

QString templatePath()
{
    // The template is read from the source tree, so the tests, Chromium's included, run the real
    // rules and not a copy made for them.
    return sourceDir() + QStringLiteral("/assets/acls/gfwlist.pac");
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // A failed ASSERT leaves only this helper; the calling test records the failure and goes on.
    // The file is closed when `file` goes out of scope, so the content is written out before the
    // caller starts a server.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

struct HttpAnswer
{
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

HttpAnswer fetch(const QString &url, const QStringList &extra = {})
{
    // curl prints the body, then a newline, the status and the content type, all on standard
    // output. The "*" for --noproxy keeps proxy settings in the environment from diverting the
    // request.
    const ProcessResult curl = wait(run("curl", QStringList{"-sS", "--noproxy", "*", "--max-time", "10", "-o", "-", "-w",
                                                            "\n%{http_code} %{content_type}"}
                                                    + extra + QStringList{url}));
    HttpAnswer answer;
    // Splitting at the last newline keeps the newlines of the body itself. "Not Found\n404
    // text/plain" gives a body of 9 bytes, status 404 and type text/plain.
    const qsizetype split = curl.out.lastIndexOf('\n');
    answer.body = curl.out.left(split);
    const QList<QByteArray> trailer = curl.out.mid(split + 1).split(' ');
    // value() gives an empty array where at() would fail on a missing part, so a run of curl
    // without output ends as status 0. A type with parameters is cut at its first space.
    answer.status = trailer.value(0).toInt();
    answer.contentType = trailer.value(1);
    return answer;
}

class PacServerTest : public ::testing::Test
{
protected:
    std::unique_ptr<PacServer> startPac(quint16 proxyPort, QString templateFile = templatePath())
    {
        // Port 0 lets the system choose a free port, which the tests read back with port(). The
        // rule files must be in place before this call, because the server reads them at start.
        auto server = std::make_unique<PacServer>(0, proxyPort, rules.path(), std::move(templateFile));
        wait(server->start());
        return server;
    }

    // Each test gets its own empty directory, so a test that writes no rule files runs without
    // user rules.
    QTemporaryDir rules;
};

TEST_F(PacServerTest, ServesTheFilledTemplate)
{
    auto pac = startPac(12345);
    EXPECT_EQ(pac->pacUrl(), QStringLiteral("http://127.0.0.1:%1/gfwlist.pac").arg(pac->port()));

    const HttpAnswer answer = fetch(pac->pacUrl());
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.contentType, "application/x-ns-proxy-autoconfig");
    EXPECT_TRUE(answer.body.contains("\"SOCKS5 127.0.0.1:12345; SOCKS 127.0.0.1:12345\"")) << answer.body.left(800).toStdString();
    EXPECT_FALSE(answer.body.contains("${PORT}"));
    // No rule files: both lists are empty arrays.
    EXPECT_TRUE(answer.body.contains("var USER_DIRECT = [];"));
    EXPECT_TRUE(answer.body.contains("var USER_PROXY = [];"));
    EXPECT_TRUE(answer.body.contains("function FindProxyForURL(url, host)"));

    // The query is ignored; any other path is not there.
    EXPECT_EQ(fetch(pac->pacUrl() + "?t=1").body, answer.body);
    // The path has to match exactly: even a slash after the file name makes it a different one.
    for (const QString &path : {QStringLiteral("/gfwlist.pac/"), QStringLiteral("/"), QStringLiteral("/other.pac")}) {
        const HttpAnswer missing = fetch(QStringLiteral("http://127.0.0.1:%1%2").arg(pac->port()).arg(path));
        EXPECT_EQ(missing.status, 404) << path.toStdString();
        EXPECT_EQ(missing.body, "Not Found") << path.toStdString();
    }
}

TEST_F(PacServerTest, PutsTheUserRulesInAsTheyAreReadAtStart)
{
    // File 0 fills USER_DIRECT and file 1 fills USER_PROXY. The text goes between the brackets as
    // it stands, newlines included; JavaScript accepts the comma left after the last entry.
    writeFile(rules.filePath("user_gfw_0.txt"), "\"direct-a.example\",\n\"direct-b.example\",\n");
    // Plain lines without quote-comma: ignored whole.
    writeFile(rules.filePath("user_gfw_1.txt"), "proxied.example\nother.example\n");
    auto pac = startPac(1080);
    const QByteArray body = fetch(pac->pacUrl()).body;
    EXPECT_TRUE(body.contains("var USER_DIRECT = [\"direct-a.example\",\n\"direct-b.example\",\n];")) << body.left(1200).toStdString();
    EXPECT_TRUE(body.contains("var USER_PROXY = [];"));

    // Rules are read once per start: a later change shows in the next server only.
    writeFile(rules.filePath("user_gfw_1.txt"), "\"proxied.example\",\n");
    EXPECT_EQ(fetch(pac->pacUrl()).body, body);
    wait(pac->stop());
    auto restarted = startPac(1080);
    EXPECT_TRUE(fetch(restarted->pacUrl()).body.contains("var USER_PROXY = [\"proxied.example\",\n];"));
}

TEST_F(PacServerTest, FailuresAndLifecycle)
{
    // A missing template does not keep the server from starting; it shows as a 500 once the file
    // is requested.
    auto missing = startPac(1080, rules.filePath("no-such-template.pac"));
    EXPECT_EQ(fetch(missing->pacUrl()).status, 500);

    auto pac = startPac(1080);
    // A request that arrives in pieces is answered once whole; one that is not HTTP gets 400.
    const struct
    {
        QList<QByteArray> pieces;
        QByteArray statusLine;
    } raw[] = {
        {{"GET /gfwl", "ist.pac HTTP/1.1\r\nHo", "st: x\r\n\r\n"}, "HTTP/1.1 200 OK\r\n"},
        {{"hello\r\n\r\n"}, "HTTP/1.1 400 Bad Request\r\n"},
    };
    for (const auto &c : raw) {
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, pac->port());
        ASSERT_TRUE(client.waitForConnected(2000));
        QByteArray reply;
        QObject::connect(&client, &QTcpSocket::readyRead, [&] { reply += client.readAll(); });
        for (const QByteArray &piece : c.pieces) {
            client.write(piece);
            client.flush();
            // The condition is never true, so this is a pause of 30 ms that keeps the event loop
            // running and lets a piece go out before the next is written.
            wait(waitUntil([] { return false; }, 30));
        }
        // The server hangs up after its answer, so the end of the connection is the sign that
        // `reply` is complete.
        EXPECT_TRUE(wait(waitUntil([&] { return client.state() == QAbstractSocket::UnconnectedState; })));
        EXPECT_TRUE(reply.startsWith(c.statusLine)) << reply.left(200).toStdString();
    }

    PacServer second(pac->port(), 1080, rules.path(), templatePath());
    EXPECT_THROW(wait(second.start()), SocketError);

    QTcpSocket other;
    other.connectToHost(QHostAddress("127.0.0.2"), pac->port());
    EXPECT_FALSE(other.waitForConnected(2000));

    // The port is noted before stop(), while the server is still listening on it, to try the same
    // one afterwards.
    const quint16 port = pac->port();
    wait(pac->stop());
    EXPECT_FALSE(pac->isListening());
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_FALSE(late.waitForConnected(2000));
}

// Chromium with --proxy-pac-url: which hosts of a page went through the tunnel?
class ChromiumPacTest : public PacServerTest
{
protected:
    // The two flags are found independently, one from the upstream's output and one from the
    // origin's requests, so an image that failed to load is not mistaken for one fetched directly.
    struct Route
    {
        bool proxied = false;
        bool reachedOrigin = false;
    };

    // Loads a page on 127.0.0.1 whose images live on the given hosts, and reports for each
    // host whether the SOCKS5 upstream was asked for it and whether the origin served it.
    std::map<QString, Route> load(const QStringList &hosts)
    {
        // The order follows the ports: the proxy needs the upstream's, the page needs the
        // origin's, and the PAC file needs the proxy's.
        Peer socks;
        const quint16 socksPort = wait(socks.startAnnounced("python3", {peersScript(), "socks5"}));
        EXPECT_NE(socksPort, 0u);
        HttpOrigin origin;
        const quint16 originPort = origin.start();
        QByteArray page = "<html><body>";
        for (const QString &host : hosts)
            page += QStringLiteral("<img src=\"http://%1:%2/pixel.png\">").arg(host).arg(originPort).toUtf8();
        page += "</body></html>";
        origin.setBody(page, "text/html");

        ProxyServer proxy(0, socksPort);
        wait(proxy.start());
        auto pac = startPac(proxy.port());

        // A fresh profile for each load, so no cached image or PAC file from an earlier run can
        // stand in for a request.
        QTemporaryDir profile;
        const ProcessResult chromium = wait(run("chromium", {"--headless", "--no-sandbox", "--disable-gpu",
                                                             "--disable-background-networking", "--disable-dev-shm-usage",
                                                             "--no-first-run", "--user-data-dir=" + profile.path(),
                                                             "--proxy-pac-url=" + pac->pacUrl(),
                                                             // Direct names resolve here; proxied ones are resolved by the upstream.
                                                             "--host-resolver-rules=MAP * 127.0.0.1",
                                                             "--dump-dom", QStringLiteral("http://127.0.0.1:%1/").arg(originPort)},
                                                60'000));
        EXPECT_EQ(chromium.exitCode, 0) << chromium.err.toStdString();
        EXPECT_TRUE(chromium.out.contains("pixel.png")) << chromium.out.toStdString() << chromium.err.toStdString();

        std::map<QString, Route> routes;
        const QStringList asked = socks.lines();
        for (const QString &host : hosts) {
            // Indexing creates the entry, so a host that was never asked for is still reported,
            // with both flags false.
            Route &route = routes[host];
            route.proxied = asked.contains(QStringLiteral("CONNECT %1 %2").arg(host).arg(originPort));
            // Looks for the whole Host line, from line break to line break. Direct and proxied
            // images come from the same origin port, so this header is what tells the hosts apart.
            for (const QByteArray &request : origin.requests())
                if (request.contains(QStringLiteral("\r\nHost: %1:%2\r\n").arg(host).arg(originPort).toUtf8()))
                    route.reachedOrigin = true;
        }
        return routes;
    }
};

TEST_F(ChromiumPacTest, BuiltInRulesProxyKnownForeignDomainsOnly)
{
    ASSERT_TRUE(haveProgram("chromium"));
    auto routes = load({"www.google.com", "plain.example"});
    for (const auto &[host, route] : routes)
        EXPECT_TRUE(route.reachedOrigin) << host.toStdString();
    EXPECT_TRUE(routes["www.google.com"].proxied);
    EXPECT_FALSE(routes["plain.example"].proxied);
}

TEST_F(ChromiumPacTest, UserRulesWinAndDirectWinsOverProxy)
{
    ASSERT_TRUE(haveProgram("chromium"));
    writeFile(rules.filePath("user_gfw_0.txt"), "\"google.com\",\n\"both.example\",\n");
    writeFile(rules.filePath("user_gfw_1.txt"), "\"plain.example\",\n\"both.example\",\n");
    auto routes = load({"www.google.com", "cdn.plain.example", "both.example"});
    for (const auto &[host, route] : routes)
        EXPECT_TRUE(route.reachedOrigin) << host.toStdString();
    EXPECT_FALSE(routes["www.google.com"].proxied);
    EXPECT_TRUE(routes["cdn.plain.example"].proxied);
    EXPECT_FALSE(routes["both.example"].proxied);
}

} // namespace
