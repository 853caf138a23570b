// The proxy listener with real clients and upstreams: curl as HTTP, CONNECT and SOCKS5 client;
// microsocks, ss-local with ss-server, and a half-close-aware SOCKS5 server as upstream.
#include "proxy/server/kernel_pipe.h"
#include "proxy/server/proxy_server.h"
#include "proxy/server/raw_socket.h"
#include "support/proxy_test_support.h"
#include "support/relay_test.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace ravo::proxy;
using namespace ravo::proxy::test;

namespace {

// The listener's whole answer to CONNECT, 58 bytes. Tests use its size to tell where the origin's
// own bytes begin in what a client received.
const QByteArray kEstablished = "HTTP/1.1 200 Connection Established\r\nConnection: close\r\n\r\n";

// Each test here runs twice, once for each value given to the suite at the end of the file. The
// peers, the listener and the captured log come from the base class.
class ProxyServerTest : public RelayTest
{
protected:
    // The Python client sending 1,000,000 bytes to the origin peer through the proxy, the way
    // `mode` says, and printing the origin's answer.
    static QStringList clientArguments(const ProxyServer &proxy, quint16 originPort, const QStringList &mode)
    {
        // `mode` goes last, so a caller can add switches such as --early to the common arguments.
        return QStringList{peersScript(), "client", "--proxy", QString::number(proxy.port()), "--target",
                           QStringLiteral("origin.test:%1").arg(originPort), "--bytes", "1000000"}
               + mode;
    }

    // A fresh directory for each test, deleted with its contents when the fixture goes.
    QTemporaryDir dir;
};

TEST_P(ProxyServerTest, CurlAsHttpProxyGetsTheHeaderRewrittenAndTheBodyIntact)
{
    Peer socks;
    const quint16 socksPort = startMicrosocks(socks);
    HttpOrigin origin;
    const quint16 originPort = origin.start();
    // The listener is told the port of its upstream, so the SOCKS5 server has to be started first.
    auto proxy = startProxy(socksPort);

    // A body that is not text, and a header value with a byte that is not UTF-8.
    QByteArray body = pattern(300'000);
    body[0] = char(0xff);
    QFile bodyFile(dir.filePath("body.bin"));
    ASSERT_TRUE(bodyFile.open(QIODevice::WriteOnly));
    bodyFile.write(body);
    bodyFile.close();
    // The header goes to curl in a file because the single byte 0xe9 could not pass as a QString
    // argument: it would be encoded as two bytes of UTF-8.
    QFile headerFile(dir.filePath("headers.txt"));
    ASSERT_TRUE(headerFile.open(QIODevice::WriteOnly));
    headerFile.write("Proxy-Connection: keep-alive\r\nX-Name: caf\xe9\r\n");
    headerFile.close();

    const QString url = QStringLiteral("http://127.0.0.1:%1/a/b?x=1").arg(originPort);
    // --data-binary sends the file unchanged and makes the request a POST. "@" before a name tells
    // curl to read the value from that file.
    const ProcessResult curl = wait(run("curl", curlBase() + QStringList{"-x", QStringLiteral("http://127.0.0.1:%1").arg(proxy->port()),
                                                                          "-H", "@" + headerFile.fileName(), "--data-binary",
                                                                          "@" + bodyFile.fileName(), url}));
    ASSERT_EQ(curl.exitCode, 0) << curl.err.toStdString();
    EXPECT_EQ(curl.out, "hello from origin");

    ASSERT_EQ(origin.requests().size(), 1u);
    const QByteArray request = origin.requests().front();
    // The 4 takes the blank line into the header, so that mid(headerEnd) starts at the first byte
    // of the body.
    const qsizetype headerEnd = request.indexOf("\r\n\r\n") + 4;
    const QByteArray header = request.left(headerEnd);
    // To a proxy curl writes the full URL in the request line; the origin must see just the path
    // and query.
    EXPECT_TRUE(header.startsWith("POST /a/b?x=1 HTTP/1.1\r\n")) << header.toStdString();
    // The line break in front keeps a "Proxy-Connection: close" from passing for this header.
    EXPECT_TRUE(header.contains("\r\nConnection: close\r\n")) << header.toStdString();
    EXPECT_FALSE(header.toLower().contains("proxy-connection")) << header.toStdString();
    EXPECT_TRUE(header.contains("\r\nX-Name: caf\xe9\r\n")) << header.toHex().toStdString();
    // Hashes are compared so that a mismatch prints two short texts and not 300,000 bytes.
    EXPECT_EQ(sha256Hex(request.mid(headerEnd)), sha256Hex(body));
    expectAllFinished(*proxy);
}

TEST_P(ProxyServerTest, CurlThroughAConnectTunnelToATlsOrigin)
{
    ASSERT_TRUE(haveProgram("nginx"));
    Peer socks;
    const quint16 socksPort = startMicrosocks(socks);
    auto proxy = startProxy(socksPort);

    const QString key = dir.filePath("key.pem"), cert = dir.filePath("cert.pem");
    // A self-signed certificate that curl can check. The address has to be in subjectAltName,
    // since curl connects by IP and would otherwise refuse the certificate. -nodes leaves the key
    // unencrypted, so nginx starts without asking for a passphrase.
    const ProcessResult openssl = wait(run("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out",
                                                       cert, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                                                       "subjectAltName=IP:127.0.0.1"}));
    ASSERT_EQ(openssl.exitCode, 0) << openssl.err.toStdString();
    QDir(dir.path()).mkpath("www");
    QDir(dir.path()).mkpath("tmp");
    QFile page(dir.filePath("www/hello.txt"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(pattern(2'000'000));
    page.close();
    // Chosen beforehand because the number has to be written into the configuration that nginx
    // reads at its start.
    const quint16 tlsPort = freePort();
    QFile conf(dir.filePath("nginx.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    // nginx stays in the foreground as a single process, so the Peer holds the server itself and
    // sees its errors on stderr. All its temporary paths lie in the test's directory, so it needs
    // no rights elsewhere. Each %1 is replaced by the first arg(), and the last one fills %3 and
    // %4 together.
    conf.write(QStringLiteral("daemon off; master_process off; pid %1/nginx.pid; error_log stderr;\n"
                              "events { worker_connections 64; }\n"
                              "http { access_log off; client_body_temp_path %1/tmp; proxy_temp_path %1/tmp;\n"
                              "  fastcgi_temp_path %1/tmp; uwsgi_temp_path %1/tmp; scgi_temp_path %1/tmp;\n"
                              "  server { listen 127.0.0.1:%2 ssl; ssl_certificate %3; ssl_certificate_key %4; root %1/www; } }\n")
                   .arg(dir.path())
                   .arg(tlsPort)
                   .arg(cert, key)
                   .toUtf8());
    conf.close();
    Peer nginx;
    ASSERT_TRUE(wait(nginx.startListening(programPath("nginx"), {"-p", dir.path(), "-e", "stderr", "-c", conf.fileName()}, tlsPort)))
        << nginx.errors().toStdString();

    // The checks below read the log of this one tunnel, the last of them its very first line.
    log.clear();
    const ProcessResult curl = wait(run("curl", curlBase() + QStringList{"-x", QStringLiteral("http://127.0.0.1:%1").arg(proxy->port()),
                                                                          "--cacert", cert,
                                                                          QStringLiteral("https://127.0.0.1:%1/hello.txt").arg(tlsPort)}));
    ASSERT_EQ(curl.exitCode, 0) << curl.err.toStdString();
    // For an https URL curl opens a CONNECT tunnel by itself and does TLS with nginx through it.
    // The listener merely carries the encrypted bytes; a single changed byte would break the
    // connection.
    EXPECT_EQ(sha256Hex(curl.out), sha256Hex(pattern(2'000'000)));
    expectAllFinished(*proxy);

    // The debug lines of a tunnel, in their own words.
    const QString reply = QStringLiteral("dispose response. size=%1").arg(kEstablished.size());
    // `reply` expects the size of the 200 answer, so the line has to read "dispose response.
    // size=58". The other texts stop before values that differ from run to run.
    for (const QString &line : {QStringLiteral("client data. size="), QStringLiteral("https request."), QStringLiteral("prepared."), reply,
                                QStringLiteral("handler data. size="), QStringLiteral("client done. handlerClosed="),
                                QStringLiteral("handler done. clientClosed="), QStringLiteral("destroy.")})
        EXPECT_TRUE(log.contains(line)) << line.toStdString() << "\n" << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.lines().first().endsWith("state=init")) << log.lines().first().toStdString();
}

TEST_P(ProxyServerTest, CurlAsSocks5ClientIsRelayedUnchanged)
{
    Peer socks;
    const quint16 socksPort = startMicrosocks(socks);
    HttpOrigin origin;
    const quint16 originPort = origin.start();
    auto proxy = startProxy(socksPort);

    log.clear();
    // The client speaks SOCKS5 to the same port that serves HTTP clients. --socks5-hostname hands
    // the target over as written and leaves any name lookup to the proxy.
    const ProcessResult curl = wait(run("curl", curlBase() + QStringList{"--socks5-hostname", QStringLiteral("127.0.0.1:%1").arg(proxy->port()),
                                                                          QStringLiteral("http://127.0.0.1:%1/size/20000000").arg(originPort)}));
    ASSERT_EQ(curl.exitCode, 0) << curl.err.toStdString();
    EXPECT_EQ(sha256Hex(curl.out), sha256Hex(pattern(20'000'000)));
    // Shows that the listener took the connection for SOCKS5, which the intact body alone would
    // not prove.
    EXPECT_TRUE(log.contains("socks5 request."));
    // Through SOCKS5 the request reaches the origin as curl wrote it.
    ASSERT_EQ(origin.requests().size(), 1u);
    EXPECT_TRUE(origin.requests().front().startsWith("GET /size/20000000 HTTP/1.1\r\n"));
    expectAllFinished(*proxy);
}

TEST_P(ProxyServerTest, ThroughShadowsocksLocalAndServer)
{
    Peer ssServer, ssLocal;
    // ss-local is the SOCKS5 upstream the listener talks to, and it passes the traffic on to
    // ss-server. A port of 0 means the pair did not start.
    const quint16 localPort = startShadowsocks(ssServer, ssLocal);
    ASSERT_NE(localPort, 0);
    HttpOrigin origin;
    const quint16 originPort = origin.start();
    auto proxy = startProxy(localPort);
    const QString proxyUrl = QStringLiteral("http://127.0.0.1:%1").arg(proxy->port());

    const ProcessResult plain = wait(run("curl", curlBase() + QStringList{"-x", proxyUrl,
                                                                          QStringLiteral("http://127.0.0.1:%1/size/3000000").arg(originPort)}));
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    EXPECT_EQ(sha256Hex(plain.out), sha256Hex(pattern(3'000'000)));

    // -p makes curl use CONNECT for a plain http URL as well. The same download thus goes once as
    // a forwarded request and once through a tunnel.
    const ProcessResult tunnel = wait(run("curl", curlBase() + QStringList{"-p", "-x", proxyUrl,
                                                                           QStringLiteral("http://127.0.0.1:%1/size/3000000").arg(originPort)}));
    ASSERT_EQ(tunnel.exitCode, 0) << tunnel.err.toStdString();
    EXPECT_EQ(sha256Hex(tunnel.out), sha256Hex(pattern(3'000'000)));
    expectAllFinished(*proxy);
}

TEST_P(ProxyServerTest, HalfCloseIsPassedOnInBothDirections)
{
    Peer socks, origin;
    const quint16 socksPort = startPythonPeer(socks, {"socks5"});
    const quint16 originPort = startPythonPeer(origin, {"origin"});
    auto proxy = startProxy(socksPort);
    const QByteArray payload = pattern(1'000'000);
    // The origin answers with the count and the hash of what it got, so one line proves both that
    // the upload arrived whole and that the answer came back after the client had ended its side.
    const QByteArray expected = "BODY got 1000000 " + sha256Hex(payload);

    // The client sends, ends its side and then reads the answer the origin gives only after
    // it has seen that end. With --early it ends before the upstream connection is even open.
    for (const QStringList &mode : {QStringList{"--mode", "connect"}, QStringList{"--mode", "socks"},
                                    QStringList{"--mode", "connect", "--early"}}) {
        const ProcessResult client = wait(run("python3", clientArguments(*proxy, originPort, mode)));
        // Expectations, not assertions, so that the remaining modes still run when one fails.
        EXPECT_EQ(client.exitCode, 0) << mode.join(' ').toStdString() << client.err.toStdString();
        EXPECT_TRUE(client.out.contains(expected)) << mode.join(' ').toStdString() << "\n" << client.out.toStdString();
    }
    expectAllFinished(*proxy);
}

TEST_P(ProxyServerTest, RelaysWhileTheThreadThatStartedItIsBusy)
{
    Peer socks, origin;
    const quint16 socksPort = startPythonPeer(socks, {"socks5"});
    const quint16 originPort = startPythonPeer(origin, {"origin"});
    auto proxy = startProxy(socksPort);

    // This thread stays in waitForFinished(), handling no events, until the client is done: the
    // listener has to accept and relay without it, as it must while the screens are busy.
    QProcess client;
    // Started as a bare process, because wait() handles events on this thread and would hide a
    // listener that depends on them.
    client.start("python3", clientArguments(*proxy, originPort, {"--mode", "connect"}));
    ASSERT_TRUE(client.waitForFinished(20'000)) << "the client got no answer while this thread was busy";
    EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    EXPECT_TRUE(client.readAllStandardOutput().contains("BODY got 1000000 " + sha256Hex(pattern(1'000'000))));
    expectAllFinished(*proxy);
}

TEST_P(ProxyServerTest, CountsWhatEachDirectionCarried)
{
    Peer socks, origin;
    const quint16 socksPort = startPythonPeer(socks, {"socks5"});
    const quint16 originPort = startPythonPeer(origin, {"origin"});
    auto proxy = startProxy(socksPort);
    EXPECT_EQ(proxy->traffic().up, 0);

    // Client bytes count as sent, the request line included; the origin's answer as received,
    // not the listener's own "200".
    RawClient client(proxy->port());
    const QByteArray request = QStringLiteral("CONNECT count.test:%1 HTTP/1.1\r\n\r\n").arg(originPort).toLatin1();
    client.send(request);
    // The 200 has to be in before the payload goes out, so that the tunnel is open and the 58
    // bytes to subtract later are known to be there.
    ASSERT_TRUE(client.waitReceived(kEstablished.size()));
    const QByteArray payload = pattern(700'000);
    client.send(payload);
    // Ends only the sending side, for which QTcpSocket has no call; closing the socket would lose
    // the answer. This works below Qt's own buffer, so send() must have handed the whole payload
    // to the kernel by now.
    ASSERT_EQ(::shutdown(int(client.socket.socketDescriptor()), SHUT_WR), 0);
    ASSERT_TRUE(client.waitClosed());
    ASSERT_TRUE(client.received.contains("got 700000 " + sha256Hex(payload))) << client.received.toStdString();
    expectAllFinished(*proxy);
    // Read once the handlers have finished, when the totals no longer change. Up is the CONNECT
    // request plus 700,000 bytes; down is what the client received less the 58 bytes the listener
    // wrote itself.
    EXPECT_EQ(proxy->traffic().up, request.size() + payload.size());
    EXPECT_EQ(proxy->traffic().down, client.received.size() - kEstablished.size());
}

TEST_P(ProxyServerTest, SlowClientKeepsTheListenerMemoryBounded)
{
    Peer socks, bulk;
    const quint16 socksPort = startPythonPeer(socks, {"socks5"});
    // 96 MiB is four times the growth allowed below, so a listener that stored what the client has
    // not yet read would go far beyond the limit.
    const qint64 size = 96 * 1024 * 1024;
    const quint16 bulkPort = startPythonPeer(bulk, {"bulk", QString::number(size)});
    auto proxy = startProxy(socksPort);

    // The upstream sends as fast as it can; the client reads slowly. Unless the listener stops
    // reading upstream while the client's side is backed up, the difference piles up here.
    const qint64 baseline = memoryInUse();
    // Starts at the baseline, so the growth cannot come out negative.
    qint64 peak = baseline;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, memoryInUse()); });
    // Samples every 20 ms. The timer fires on this thread, which works because wait() keeps
    // handling events while the client runs.
    sampler.start(20);
    const ProcessResult client = wait(run("python3", {peersScript(), "client", "--proxy", QString::number(proxy->port()), "--mode",
                                                      "connect", "--target", QStringLiteral("bulk.test:%1").arg(bulkPort),
                                                      "--read-delay-ms", "1"},
                                          120'000));
    // Has to come before pattern(size), which builds 96 MiB in this very process and would be
    // counted as the listener's memory.
    sampler.stop();
    ASSERT_EQ(client.exitCode, 0) << client.err.toStdString();
    EXPECT_TRUE(client.out.contains("RECEIVED " + QByteArray::number(size) + " " + sha256Hex(pattern(size))))
        << client.out.toStdString();
    EXPECT_LT(peak - baseline, 24 * 1024 * 1024) << "memory in use grew by " << (peak - baseline) / 1024 << " KiB";
    expectAllFinished(*proxy);
}

TEST_P(ProxyServerTest, ConnectAnswersAndSendsNothingUpstreamUntilTheClientSpeaks)
{
    Peer socks;
    const quint16 socksPort = startPythonPeer(socks, {"socks5"});
    HttpOrigin origin;
    const quint16 originPort = origin.start();
    auto proxy = startProxy(socksPort);

    RawClient client(proxy->port());
    client.send(QStringLiteral("CONNECT tunnel.test:%1 HTTP/1.1\r\nHost: tunnel.test\r\n\r\n").arg(originPort).toLatin1());
    ASSERT_TRUE(client.waitReceived(kEstablished.size()));
    EXPECT_EQ(client.received, kEstablished);
    // The upstream gets the name unresolved, so looking it up is left to the far side.
    EXPECT_TRUE(socks.lines().contains(QStringLiteral("CONNECT tunnel.test %1").arg(originPort))) << socks.lines().join('\n').toStdString();
    // Gives bytes sent by mistake, such as the rest of the CONNECT header, time to reach the
    // origin before it is found empty.
    pause(100);
    EXPECT_EQ(origin.rawReceived(), "");

    client.send("ping");
    // The comparison covers all the origin has received, so a stray byte in front of "ping" fails
    // it.
    ASSERT_TRUE(wait(waitUntil([&] { return origin.rawReceived() == "ping"; })));
}

TEST_P(ProxyServerTest, ClientDataWhileTheUpstreamOpensFollowsInOrder)
{
    Peer socks;
    // The upstream takes 300 ms to open. The header is complete with the third chunk, at about 100
    // ms, so "def" at 150 ms and "ghi" at 200 ms both arrive well before it is ready.
    const quint16 socksPort = startPythonPeer(socks, {"socks5", "--delay-ms", "300"});
    HttpOrigin origin;
    const quint16 originPort = origin.start();
    auto proxy = startProxy(socksPort);

    // The header in three chunks, body bytes with the last one and more while the upstream
    // connection is still being opened.
    RawClient client(proxy->port());
    const QByteArray target = QStringLiteral("http://slow.test:%1/upload").arg(originPort).toLatin1();
    client.send("POST " + target + " HTTP/1.1\r\n");
    pause(50);
    // The length of 9 covers "abc", "def" and "ghi", which reach the listener in three separate
    // pieces.
    client.send("Host: slow.test\r\nContent-Length: 9\r\n");
    pause(50);
    client.send("\r\nabc");
    pause(50);
    client.send("def");
    pause(50);
    client.send("ghi");
    ASSERT_TRUE(client.waitClosed());
    EXPECT_EQ(client.received, QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 17\r\nConnection: close\r\n\r\n"
                                          "hello from origin"));
    ASSERT_EQ(origin.requests().size(), 1u);
    // The URL is cut down to its path, "Connection: close" is added after the client's own
    // headers, and the three body pieces follow in the order they were sent.
    EXPECT_EQ(origin.requests().front(),
              "POST /upload HTTP/1.1\r\nHost: slow.test\r\nContent-Length: 9\r\nConnection: close\r\n\r\nabcdefghi");
    // One line for each of the five sends; the 50 ms pauses keep them from being read together.
    // More are allowed, as TCP may split a chunk.
    EXPECT_GE(log.count("client data. size="), 5);
    // Proves that body bytes really arrived while the upstream was still opening, without which
    // the test would pass without testing its case.
    EXPECT_TRUE(log.lines().contains("client data. size=3 state=pending")) << log.lines().join('\n').toStdString();
}

TEST_P(ProxyServerTest, BadInputDropsOnlyThatClient)
{
    Peer socks;
    const quint16 socksPort = startPythonPeer(socks, {"socks5"});
    HttpOrigin origin;
    const quint16 originPort = origin.start();
    auto proxy = startProxy(socksPort);
    QByteArray endless = "GET http://endless.test:" + QByteArray::number(originPort) + "/ HTTP/1.1\r\n";
    // Filled with whole lines up to 70 KiB but without the blank line that ends a header, so the
    // listener has to give up by size and cannot wait for the end.
    while (endless.size() <= 70 * 1024)
        endless += "X-Filler: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n";

    // Three kinds of bad input: first bytes that fit no known request, a complete header that
    // names no usable target or lacks the HTTP version, and a header that grows too large, with or
    // without line breaks. The first two entries give their length, since a zero byte would
    // otherwise cut the text short.
    const struct
    {
        QByteArray sent;
        QString logLine;
    } cases[] = {
        {QByteArray("\x16\x03\x01\x00\x05hello", 10), "unknown request."},
        {QByteArray("\x05\x00", 2), "unknown request."},
        {"GET\x01", "unknown request."},
        {"GET / HTTP/1.1\r\nHost: a\r\n\r\n", "prepare failed. Invalid request"},
        {"GET http://a.test/\r\n\r\n", "prepare failed. Invalid request"},
        {"CONNECT nowhere.test HTTP/1.1\r\n\r\n", "prepare failed. Invalid request"},
        {"CONNECT nowhere.test:https HTTP/1.1\r\n\r\n", "prepare failed. Invalid request"},
        {endless, "bad request. Request header too large"},
        {"GET " + QByteArray(70 * 1024, 'a'), "bad request. Request header too large"},
    };
    for (const auto &c : cases) {
        // Several cases expect the same words, so a line left from the case before would let this
        // one pass.
        log.clear();
        RawClient client(proxy->port());
        client.send(c.sent);
        EXPECT_TRUE(client.waitClosed()) << c.logLine.toStdString();
        // The connection is just closed; no error page or SOCKS5 reply is sent first.
        EXPECT_EQ(client.received, "") << c.logLine.toStdString();
        EXPECT_TRUE(log.contains(c.logLine)) << c.logLine.toStdString() << "\n" << log.lines().join('\n').toStdString();
    }

    // Everyone else is still served.
    const ProcessResult curl = wait(run("curl", curlBase() + QStringList{"-x", QStringLiteral("http://127.0.0.1:%1").arg(proxy->port()),
                                                                          QStringLiteral("http://after.test:%1/").arg(originPort)}));
    // The same listener has by now dropped all the bad clients, so this shows that none of them
    // took it down.
    EXPECT_EQ(curl.out, "hello from origin") << curl.err.toStdString();
    expectAllFinished(*proxy);
}

TEST_P(ProxyServerTest, ListensOnLoopbackOnlyAndStopsAccepting)
{
    Peer socks;
    const quint16 socksPort = startPythonPeer(socks, {"socks5"});
    HttpOrigin origin;
    const quint16 originPort = origin.start();
    auto proxy = startProxy(socksPort);

    // 127.0.0.2 is this machine too, but not the address the listener is bound to.
    QTcpSocket other;
    other.connectToHost(QHostAddress("127.0.0.2"), proxy->port());
    EXPECT_FALSE(other.waitForConnected(2000));

    // The port is taken: a second listener fails to start with the bind error.
    ProxyServer second(proxy->port(), socksPort);
    // The bind error comes out of the awaited start() as an exception.
    EXPECT_THROW(wait(second.start()), SocketError);

    // A tunnel opened before stop() keeps working; new clients are refused.
    RawClient client(proxy->port());
    client.send(QStringLiteral("CONNECT kept.test:%1 HTTP/1.1\r\n\r\n").arg(originPort).toLatin1());
    ASSERT_TRUE(client.waitReceived(kEstablished.size()));
    // Kept in a variable because it is needed after stop(), to try the port again.
    const quint16 port = proxy->port();
    wait(proxy->stop());
    EXPECT_FALSE(proxy->isListening());
    // Sent only after the stop, so the answer shows that the open tunnel still carries bytes both
    // ways.
    client.send("GET /after-stop HTTP/1.1\r\nHost: kept.test\r\n\r\n");
    ASSERT_TRUE(client.waitClosed());
    EXPECT_TRUE(client.received.endsWith("hello from origin")) << client.received.toStdString();
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_FALSE(late.waitForConnected(2000));
}

// Descriptors this process holds, as the kernel lists them.
int openDescriptors()
{
    // The entries are links, and those of sockets and pipes point to no regular file; QDir::System
    // brings them into the count. The number is useful only for comparing with another taken the
    // same way.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

TEST_P(ProxyServerTest, TunnelsOpenedAndClosedInWavesLeaveNothingBehind)
{
    // Each tunnel costs three descriptors here (client, accepted, upstream).
    rlimit limit{};
    // 500 tunnels at three descriptors each need 1,500 at once, pipes not counted, which is more
    // than the usual soft limit of 1,024. A process may raise its soft limit up to the hard one
    // without special rights.
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    limit.rlim_cur = limit.rlim_max;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    ASSERT_GE(limit.rlim_cur, rlim_t(4096));

    Peer socks, bulk;
    const quint16 socksPort = startMicrosocks(socks);
    const qint64 size = 200'000;
    const quint16 bulkPort = startPythonPeer(bulk, {"bulk", QString::number(size)});
    auto proxy = startProxy(socksPort);
    // Pipes kept for reuse hold two descriptors each, and their number changes with the load. They
    // are taken off so that a fuller pool does not look like something left open.
    const int baseline = openDescriptors() - 2 * KernelPipe::pooled();
    const QByteArray connect = QStringLiteral("CONNECT 127.0.0.1:%1 HTTP/1.1\r\n\r\n").arg(bulkPort).toLatin1();
    const QByteArray expected = kEstablished + pattern(size);

    // Every other client reads everything and then hangs up; the rest hang up mid-stream, while
    // the listener is still moving bytes towards them.
    constexpr int kWaves = 4, kPerWave = 500;
    for (int wave = 0; wave < kWaves; ++wave) {
        std::vector<std::unique_ptr<RawClient>> clients;
        for (int i = 0; i < kPerWave; ++i) {
            // Held by pointer, so a client keeps its address when the vector grows; the lambda
            // below refers to it.
            clients.push_back(std::make_unique<RawClient>(proxy->port()));
            RawClient &client = *clients.back();
            // Even clients wait for all 58 + 200,000 = 200,058 bytes. Odd ones leave at 59, the
            // first byte that comes from the origin.
            const qsizetype hangUpAt = i % 2 ? kEstablished.size() + 1 : expected.size();
            QObject::connect(&client.socket, &QTcpSocket::readyRead, &client, [&client, hangUpAt] {
                if (client.received.size() >= hangUpAt && client.socket.state() == QAbstractSocket::ConnectedState)
                    client.socket.abort();
            });
            client.send(connect);
        }
        const auto gone = [&] {
            return std::all_of(clients.begin(), clients.end(), [](const auto &client) {
                return client->socket.state() == QAbstractSocket::UnconnectedState;
            });
        };
        // Even and odd clients alike must end up disconnected; a stalled transfer shows as a
        // timeout here.
        ASSERT_TRUE(wait(waitUntil(gone, 120'000))) << "wave " << wave;
        // Exactly the 250 even clients may hold the full text. More would mean that some odd ones
        // did not hang up in mid-stream, fewer that data was lost.
        const auto complete = std::count_if(clients.begin(), clients.end(), [&](const auto &client) { return client->received == expected; });
        EXPECT_EQ(complete, kPerWave / 2) << "wave " << wave;
        // The clients' sockets belong to this process too, so they must be closed before
        // descriptors are counted.
        clients.clear();
        expectAllFinished(*proxy);
        // Compared after each wave with the count from before the first, so even a small remainder
        // per wave is noticed.
        EXPECT_EQ(openDescriptors() - 2 * KernelPipe::pooled(), baseline) << "wave " << wave;
    }
}

TEST_P(ProxyServerTest, ClientsGoneWhileTheUpstreamOpensLeaveNothingBehind)
{
    Peer socks;
    // The 300 ms before the upstream answers are the time in which the clients hang up.
    const quint16 socksPort = startPythonPeer(socks, {"socks5", "--delay-ms", "300"});
    HttpOrigin origin;
    const quint16 originPort = origin.start();
    auto proxy = startProxy(socksPort);
    const int baseline = openDescriptors() - 2 * KernelPipe::pooled();
    const QByteArray connect = QStringLiteral("CONNECT gone.test:%1 HTTP/1.1\r\n\r\n").arg(originPort).toLatin1();

    // Each client hangs up once its request has reached the upstream, which then takes a while
    // to answer: with a reset the handler goes at once, with an end it waits for the upstream.
    constexpr int kClients = 10;
    for (const bool reset : {true, false}) {
        // The upstream's lines add up over both rounds, so the wait below is for ten more than
        // there were at this point.
        const int asked = int(socks.lines().size());
        std::vector<std::unique_ptr<RawClient>> clients;
        for (int i = 0; i < kClients; ++i) {
            clients.push_back(std::make_unique<RawClient>(proxy->port()));
            clients.back()->send(connect);
        }
        ASSERT_TRUE(wait(waitUntil([&] { return socks.lines().size() >= asked + kClients; })));
        for (const auto &client : clients) {
            if (reset) {
                // Lingering switched on with a time of zero makes the close send a reset; without
                // it the same abort() ends the connection in the normal way, as nothing unread is
                // waiting.
                const linger abort{1, 0};
                ::setsockopt(int(client->socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            }
            client->socket.abort();
        }
        clients.clear();
        expectAllFinished(*proxy);
        // Polled rather than checked once, as the last descriptors may be closed a moment later.
        // The message gives the difference from the baseline.
        EXPECT_TRUE(wait(waitUntil([&] { return openDescriptors() - 2 * KernelPipe::pooled() == baseline; })))
            << (reset ? "reset: " : "end: ") << openDescriptors() - 2 * KernelPipe::pooled() - baseline
            << " descriptors left";
    }
}

// splice(2) into a socket that can no longer send raises SIGPIPE unless it is held back: for the
// one call on any thread, or for good on the listener's threads.
class KernelPipeRelay : public ::testing::TestWithParam<bool>
{
};

// Runs once with the signal already held back on the calling thread and once without, where
// writeFrom() has to hold it back itself. In the second case a SIGPIPE that gets through ends the
// whole test program.
TEST_P(KernelPipeRelay, MovingIntoAClosedSocketFailsInsteadOfRaisingSigpipe)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    auto socket = wait(RawSocket::connectTo(QHostAddress::LocalHost, server.serverPort()));
    // The connection may already have been taken in while connectTo() was awaited, so that is
    // asked first; waiting for a new one could then run into the timeout.
    ASSERT_TRUE(server.hasPendingConnections() || server.waitForNewConnection(5000));
    // nextPendingConnection() returns a child of the server. Declared after the server, this
    // pointer is destroyed first, so the socket is not deleted twice.
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
    std::optional<KernelPipe> pipe = KernelPipe::take();
    ASSERT_TRUE(pipe);
    // The pipe needs something in it, or the move would find no bytes and never get as far as the
    // closed socket.
    ASSERT_EQ(::write(pipe->writeEnd(), "bytes", 5), 5);
    // Closing our own sending side makes the next send fail at once with EPIPE, whatever the peer
    // does.
    socket->shutdownWrite();

    const bool heldForGood = GetParam();
    qint64 result = 0;
    bool leftWaiting = true;
    bool stillHeld = false;
    // The signal mask belongs to a thread, so a thread of its own keeps the hold away from the
    // test runner. The join comes before the results are read.
    std::thread([&] {
        if (heldForGood)
            holdSigpipeOnThisThread();
        result = socket->writeFrom(pipe->readEnd(), 5);
        sigset_t set;
        // A signal raised while held back stays waiting until someone takes it. writeFrom() must
        // have removed it, even where the thread keeps the signal blocked.
        sigpending(&set);
        leftWaiting = sigismember(&set, SIGPIPE) == 1;
        // With no new set given, this changes nothing and just reads the current mask.
        pthread_sigmask(SIG_BLOCK, nullptr, &set);
        stillHeld = sigismember(&set, SIGPIPE) == 1;
    }).join();
    EXPECT_EQ(result, RawSocket::Failed);
    EXPECT_EQ(socket->errorString(), QString::fromLocal8Bit(std::strerror(EPIPE)));
    EXPECT_FALSE(leftWaiting) << "a SIGPIPE was left waiting on the thread";
    // The mask must be as it was before the call: free again when the hold was for the one call,
    // still blocked when the thread had set it.
    EXPECT_EQ(stillHeld, heldForGood);
}

INSTANTIATE_TEST_SUITE_P(Sigpipe, KernelPipeRelay, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "HeldForTheThread" : "HeldForTheCall"; });

// Both values run the complete set of tests, so each behaviour above must hold for either relay;
// relayName supplies the suffix that tells the runs apart.
INSTANTIATE_TEST_SUITE_P(Relays, ProxyServerTest, ::testing::Values(true, false), relayName);

} // namespace
