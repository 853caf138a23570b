// The proxy listener with the clients users run (curl, python requests, raw SOCKS5 and WebSocket
// clients in Python), one case per row: what each must get back, and what reaches the origin.
#include "proxy/server/proxy_server.h"
#include "support/proxy_test_support.h"
#include "support/relay_test.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ravo::proxy;
using namespace ravo::proxy::test;

namespace {

QString clientsScript()
{
    return sourceDir() + QStringLiteral("/tests/integration/proxy/support/clients.py");
}

// The system's Python, whose modules (requests, websockets) come from the packages the repository
// installs, even where a Python of the user's own comes first in PATH.
QString systemPython()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

struct Row
{
    const char *name;
    QString program;
    QStringList arguments;
    QByteArray expected; // in the client's output
};

class RealClientTest : public RelayTest
{
protected:
    quint16 startMicrosocks() { return RelayTest::startMicrosocks(m_microsocks); }

    quint16 startClientsPeer(Peer &peer, const QStringList &arguments)
    {
        return startAnnounced(peer, systemPython(), QStringList{clientsScript()} + arguments);
    }

    static QString url(quint16 port) { return QStringLiteral("http://127.0.0.1:%1").arg(port); }

    void runRows(const std::vector<Row> &rows)
    {
        for (const Row &row : rows) {
            const ProcessResult result = wait(run(row.program, row.arguments));
            EXPECT_TRUE(result.out.contains(row.expected))
                << row.name << "\nexpected: " << row.expected.toStdString() << "\nout: " << result.out.toStdString()
                << "\nerr: " << result.err.toStdString();
        }
    }

    static const QByteArray *requestFor(const HttpOrigin &origin, const QByteArray &requestLine)
    {
        for (const QByteArray &request : origin.requests())
            if (request.startsWith(requestLine))
                return &request;
        return nullptr;
    }

    Peer m_microsocks;
};

TEST_P(RealClientTest, EveryClientIsServed)
{
    const quint16 socksPort = startMicrosocks();
    HttpOrigin origin, origin6;
    const quint16 originPort = origin.start();
    const quint16 origin6Port = origin6.start(QHostAddress::LocalHostIPv6);
    ASSERT_NE(origin6Port, 0) << "no IPv6 loopback here";
    Peer wsOrigin;
    const quint16 wsPort = startClientsPeer(wsOrigin, {"wsorigin"});
    auto proxy = startProxy(socksPort);
    const QString proxyUrl = url(proxy->port());
    const QString proxyPort = QString::number(proxy->port());
    const QString target = QStringLiteral("127.0.0.1:%1").arg(originPort);
    const QString v6 = QStringLiteral("http://[::1]:%1").arg(origin6Port);
    const QStringList socks = {clientsScript(), "socks", "--proxy", proxyPort, "--target", target, "--methods"};

    runRows({
        {"CONNECT to an IPv6 literal (curl -p)", "curl", curlBase() + QStringList{"-p", "-x", proxyUrl, v6 + "/tunnel"},
         "hello from origin"},
        {"plain request to an IPv6 literal (curl)", "curl", curlBase() + QStringList{"-x", proxyUrl, v6 + "/plain"},
         "hello from origin"},
        {"SOCKS5 with credentials on offer (curl)", "curl",
         curlBase() + QStringList{"--socks5-hostname", "user:secret@127.0.0.1:" + proxyPort, url(originPort) + "/credentials"},
         "hello from origin"},
        {"SOCKS5 methods in another order", systemPython(), socks + QStringList{"2,0"}, "BODY hello from origin"},
        {"SOCKS5 greeting split over two reads", systemPython(), socks + QStringList{"0", "--split"}, "BODY hello from origin"},
        {"SOCKS5 without a method the upstream takes gets its answer", systemPython(), socks + QStringList{"2"}, "METHOD 05ff"},
        {"WebDAV PROPFIND (curl)", "curl", curlBase() + QStringList{"-X", "PROPFIND", "-x", proxyUrl, url(originPort) + "/dav"},
         "hello from origin"},
        {"a method in lower case (curl)", "curl", curlBase() + QStringList{"-X", "get", "-x", proxyUrl, url(originPort) + "/lower"},
         "hello from origin"},
        {"python requests with proxy credentials", systemPython(),
         {clientsScript(), "requests", "--proxy", QStringLiteral("http://user:secret@127.0.0.1:%1").arg(proxyPort), "--url",
          url(originPort) + "/requests"},
         "STATUS 200\nBODY hello from origin"},
        {"proxy credentials and hop-by-hop headers (curl -U)", "curl",
         curlBase() + QStringList{"-U", "user:secret", "-x", proxyUrl, "-H", "Keep-Alive: 300", "-H", "TE: trailers", "-H",
                                  "Connection: X-Hop", "-H", "X-Hop: 1", "-H", "X-Kept: 1", url(originPort) + "/hygiene"},
         "hello from origin"},
        {"WebSocket upgrade as a plain-proxy GET", systemPython(),
         {clientsScript(), "websocket", "--proxy", proxyPort, "--url", QStringLiteral("ws://127.0.0.1:%1/echo").arg(wsPort)},
         "STATUS HTTP/1.1 101 Switching Protocols\nECHO hello through the proxy"},
    });

    // Chromium, through either protocol. Loopback targets would go direct unless the implicit
    // bypass is taken off.
    ASSERT_TRUE(haveProgram("chromium"));
    {
        QTemporaryDir profile;
        const QStringList chromium = {"--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                                      "--disable-dev-shm-usage", "--no-first-run", "--user-data-dir=" + profile.path(),
                                      "--proxy-bypass-list=<-loopback>"};
        runRows({
            {"Chromium, HTTP proxy, an IPv6 literal", "chromium",
             chromium + QStringList{"--proxy-server=" + proxyUrl, "--dump-dom", v6 + "/chromium"}, "hello from origin"},
            {"Chromium, SOCKS5 proxy", "chromium",
             chromium + QStringList{"--proxy-server=socks5://127.0.0.1:" + proxyPort, "--dump-dom", url(originPort) + "/chromium-socks"},
             "hello from origin"},
        });
        EXPECT_TRUE(requestFor(origin6, "GET /chromium HTTP/1.1\r\n"));
    }

    // microsocks reads a greeting and a request only in separate reads; the local client users
    // have takes them in one.
    Peer ssServer, ssLocal;
    const quint16 ssLocalPort = startShadowsocks(ssServer, ssLocal);
    ASSERT_NE(ssLocalPort, 0);
    auto chain = startProxy(ssLocalPort);
    runRows({{"SOCKS5 greeting and request in one write (ss-local)", systemPython(),
              {clientsScript(), "socks", "--proxy", QString::number(chain->port()), "--target", target, "--methods", "0",
               "--together"},
              "BODY hello from origin"}});

    // A request line cut right after the method.
    RawClient split(proxy->port());
    split.send("GET ");
    pause(200);
    split.send("http://" + target.toLatin1() + "/split HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(split.waitClosed());
    EXPECT_TRUE(split.received.endsWith("hello from origin")) << split.received.toStdString();

    EXPECT_TRUE(requestFor(origin, "PROPFIND /dav HTTP/1.1\r\n"));
    EXPECT_TRUE(requestFor(origin, "get /lower HTTP/1.1\r\n"));
    EXPECT_TRUE(requestFor(origin, "GET /split HTTP/1.1\r\n"));
    for (const QByteArray line : {"GET /requests HTTP/1.1\r\n", "GET /hygiene HTTP/1.1\r\n"}) {
        const QByteArray *request = requestFor(origin, line);
        ASSERT_TRUE(request) << line.toStdString();
        const QByteArray header = request->toLower();
        for (const char *gone : {"proxy-authorization", "keep-alive", "\r\nte:", "x-hop", "proxy-connection"})
            EXPECT_FALSE(header.contains(gone)) << gone << " reached the origin:\n" << request->toStdString();
        EXPECT_TRUE(header.contains("\r\nconnection: close\r\n")) << request->toStdString();
    }
    EXPECT_TRUE(requestFor(origin, "GET /hygiene HTTP/1.1\r\n")->contains("\r\nX-Kept: 1\r\n"));
    expectAllFinished(*proxy);
}

TEST_P(RealClientTest, FailuresAnswerWithAStatusNamingTheCause)
{
    const quint16 microsocksPort = startMicrosocks();
    Peer pythonSocks;
    const quint16 pythonSocksPort = startPythonPeer(pythonSocks, {"socks5", "--unknown-host", "nowhere.test"});
    auto proxy = startProxy(microsocksPort);
    auto unknownHost = startProxy(pythonSocksPort);
    auto upstreamDown = startProxy(freePort());
    // An origin that takes the connection and hangs up without a word.
    QTcpServer mute;
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost));
    QObject::connect(&mute, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = mute.nextPendingConnection())
            socket->close();
    });
    const QString closedPort = QString::number(freePort());
    const QStringList status = curlBase() + QStringList{"-w", "\n%{http_code}\n"};

    runRows({
        {"a host the upstream cannot find (curl)", "curl", status + QStringList{"-x", url(unknownHost->port()), "http://nowhere.test/"},
         "無法連線到 nowhere.test:80：主機無法連線（SOCKS5 回覆 4）\n\n502"},
        {"an origin that refuses (curl)", "curl", status + QStringList{"-x", url(proxy->port()), "http://127.0.0.1:" + closedPort + "/"},
         "無法連線到 127.0.0.1:" + closedPort.toUtf8() + "：連線被拒絕（SOCKS5 回覆 5）\n\n502"},
        {"the upstream is down (curl)", "curl", status + QStringList{"-x", url(upstreamDown->port()), "http://a.test/"},
         "代理服務無法使用：Connection refused\n\n502"},
        {"an origin that hangs up without answering (curl)", "curl",
         status + QStringList{"-x", url(unknownHost->port()), QStringLiteral("http://mute.test:%1/").arg(mute.serverPort())},
         QStringLiteral("mute.test:%1 沒有回應就關閉了連線\n\n502").arg(mute.serverPort()).toUtf8()},
    });

    // A CONNECT client hears the same before its tunnel is up.
    for (ProxyServer *server : {unknownHost.get(), upstreamDown.get()}) {
        RawClient tunnel(server->port());
        tunnel.send("CONNECT nowhere.test:443 HTTP/1.1\r\nHost: nowhere.test:443\r\n\r\n");
        ASSERT_TRUE(tunnel.waitClosed());
        EXPECT_TRUE(tunnel.received.startsWith("HTTP/1.1 502 Bad Gateway\r\nContent-Type: text/plain; charset=utf-8\r\n"))
            << tunnel.received.toStdString();
        EXPECT_TRUE(tunnel.received.endsWith(server == unknownHost.get()
                                                 ? "無法連線到 nowhere.test:443：主機無法連線（SOCKS5 回覆 4）\n"
                                                 : "代理服務無法使用：Connection refused\n"))
            << tunnel.received.toStdString();
    }
    const ProcessResult curlTunnel = wait(run("curl", curlBase() + QStringList{"-p", "-x", url(upstreamDown->port()), "http://a.test/"}));
    EXPECT_EQ(curlTunnel.exitCode, 56);
    EXPECT_TRUE(curlTunnel.err.contains("CONNECT tunnel failed, response 502")) << curlTunnel.err.toStdString();
    for (ProxyServer *server : {proxy.get(), unknownHost.get(), upstreamDown.get()})
        expectAllFinished(*server);
}

TEST_P(RealClientTest, TimersEndWhatWaitsTooLongButNeverAnIdleTunnel)
{
    const ProxyTimeouts timeouts{std::chrono::milliseconds(600), std::chrono::milliseconds(400)};
    Peer pythonSocks;
    const quint16 pythonSocksPort = startPythonPeer(pythonSocks, {"socks5"});
    // Listening, so connections are taken, but never read from or answered.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    HttpOrigin origin;
    const quint16 originPort = origin.start();
    auto silentUpstream = startProxy(silent.serverPort(), timeouts);
    auto proxy = startProxy(pythonSocksPort, timeouts);
    const QStringList status = curlBase() + QStringList{"-w", "\n%{http_code}\n"};

    QElapsedTimer clock;
    clock.start();
    runRows({
        {"an upstream that never answers (curl)", "curl", status + QStringList{"-x", url(silentUpstream->port()), "http://a.test/"},
         "等候 a.test:80 回應逾時\n\n504"},
        {"an origin that never answers (curl)", "curl",
         status + QStringList{"-x", url(proxy->port()), QStringLiteral("http://silent.test:%1/").arg(silent.serverPort())},
         QStringLiteral("等候 silent.test:%1 回應逾時\n\n504").arg(silent.serverPort()).toUtf8()},
    });
    RawClient connect(silentUpstream->port());
    connect.send("CONNECT a.test:443 HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(connect.waitClosed());
    EXPECT_TRUE(connect.received.startsWith("HTTP/1.1 504 Gateway Timeout\r\n")) << connect.received.toStdString();
    EXPECT_LT(clock.elapsed(), 10'000);

    // Clients that never finish their header are let go, with nothing said, though their
    // upstream connection is open.
    const QByteArray reachable = "a.test:" + QByteArray::number(originPort);
    for (const QByteArray &sent : {QByteArray(), "GET http://" + reachable + "/ HTTP/1.1\r\nHost: a.test\r\n",
                                   "CONNECT " + reachable + " HTTP/1.1\r\n", QByteArray("\x05\x02\x00", 3)}) {
        RawClient client(proxy->port());
        client.send(sent);
        clock.restart();
        EXPECT_TRUE(client.waitClosed(5'000)) << sent.toStdString();
        EXPECT_GE(clock.elapsed(), 300) << sent.toStdString();
        EXPECT_EQ(client.received, "") << sent.toStdString();
    }

    // A tunnel left idle for longer than either time still carries what comes next.
    RawClient tunnel(proxy->port());
    tunnel.send(QStringLiteral("CONNECT idle.test:%1 HTTP/1.1\r\n\r\n").arg(originPort).toLatin1());
    ASSERT_TRUE(tunnel.waitReceived(1));
    pause(1'500);
    EXPECT_FALSE(tunnel.closed);
    tunnel.send("GET /after-idle HTTP/1.1\r\nHost: idle.test\r\n\r\n");
    ASSERT_TRUE(tunnel.waitClosed());
    EXPECT_TRUE(tunnel.received.endsWith("hello from origin")) << tunnel.received.toStdString();
    expectAllFinished(*proxy);
    expectAllFinished(*silentUpstream);
}

INSTANTIATE_TEST_SUITE_P(Relays, RealClientTest, ::testing::Values(true, false), relayName);

} // namespace
