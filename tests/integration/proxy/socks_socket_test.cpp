// SocksSocket against scripted SOCKS5 peers on 127.0.0.1: the handshake bytes, every failure
// text, answers split over reads or followed by data, and writes under back-pressure.
#include "proxy/server/socks_socket.h"
#include "support/proxy_test_support.h"

#include <QCoro/QCoroTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace ravo::proxy;
using namespace ravo::proxy::test;

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

const QByteArray kAccept = bytes({5, 0});
const QByteArray kReply = bytes({5, 0, 0, 1, 127, 0, 0, 1, 0x1f, 0x90});

// A SOCKS5 peer that answers by script: once it has received `after` bytes in all, it sends
// each of `pieces` as a separate write, a little apart, so that they arrive as separate reads.
class ScriptedPeer : public QTcpServer
{
public:
    struct Step
    {
        qsizetype after;
        QList<QByteArray> pieces;
    };

    explicit ScriptedPeer(QList<Step> script)
        : m_script(std::move(script))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            m_socket = nextPendingConnection();
            connect(m_socket, &QTcpSocket::readyRead, this, [this] { onData(); });
            connect(m_socket, &QTcpSocket::disconnected, this, [this] { m_disconnected = true; });
        });
        listen(QHostAddress::LocalHost, 0);
    }

    QByteArray received;
    QTcpSocket *socket() const { return m_socket; }
    bool disconnected() const { return m_disconnected; }
    // Stops taking bytes from the kernel, so that the sender's buffers fill up.
    void stall()
    {
        m_stalled = true;
        m_socket->setReadBufferSize(1024);
    }
    void unstall()
    {
        m_stalled = false;
        m_socket->setReadBufferSize(0);
        onData();
    }

private:
    void onData()
    {
        if (m_stalled)
            return;
        received += m_socket->readAll();
        while (!m_script.isEmpty() && received.size() >= m_script.first().after)
            send(m_script.takeFirst().pieces);
    }

    void send(QList<QByteArray> pieces)
    {
        if (pieces.isEmpty())
            return;
        m_socket->write(pieces.takeFirst());
        m_socket->flush();
        QTimer::singleShot(30, m_socket, [this, pieces] { send(pieces); });
    }

    QList<Step> m_script;
    QTcpSocket *m_socket = nullptr;
    bool m_stalled = false;
    bool m_disconnected = false;
};

QCoro::Task<std::unique_ptr<SocksSocket>> connectThrough(quint16 proxyPort, QString host = "www.test.com", quint16 port = 443)
{
    co_return co_await SocksSocket::connect(QHostAddress::LocalHost, proxyPort, host, port);
}

std::string failureOf(quint16 proxyPort, QString host = "www.test.com")
{
    try {
        wait(connectThrough(proxyPort, host));
    } catch (const SocketError &e) {
        return e.what();
    }
    return "connected";
}

// What a socket tells its owner, recorded.
struct Recorder final : StreamSocket::Events
{
    void received(StreamSocket &, const QByteArray &chunk) override { bytes += chunk; }
    void forwarded(StreamSocket &, qint64) override {}
    void ended(StreamSocket &) override {}
    void failed(StreamSocket &, const QString &) override {}
    void drained(StreamSocket &) override { ++drains; }
    void done(StreamSocket &, bool) override {}

    QByteArray bytes;
    int drains = 0;
};

// The request the peer got after the 3-byte greeting.
qsizetype requestSize(const QByteArray &host)
{
    return 3 + 4 + 1 + host.size() + 2;
}

} // namespace

TEST(SocksSocket, SendsGreetingThenDomainRequest)
{
    ScriptedPeer peer({{3, {kAccept}}, {requestSize("www.test.com"), {kReply}}});
    auto socket = wait(connectThrough(peer.serverPort()));
    ASSERT_TRUE(socket);
    EXPECT_EQ(socket->state(), SocksSocket::SocksState::connected);
    EXPECT_EQ(peer.received, bytes({5, 1, 0}) + bytes({5, 1, 0, 3, 12}) + "www.test.com" + bytes({0x01, 0xbb}));
    // An address literal is sent as a name too.
    ScriptedPeer literal({{3, {kAccept}}, {requestSize("10.0.0.1"), {kReply}}});
    wait(connectThrough(literal.serverPort(), "10.0.0.1", 80));
    EXPECT_EQ(literal.received.mid(3), bytes({5, 1, 0, 3, 8}) + "10.0.0.1" + bytes({0, 80}));
}

TEST(SocksSocket, FailsWithTheTextOfEachBadAnswer)
{
    const qsizetype request = requestSize("www.test.com");
    const struct
    {
        QList<ScriptedPeer::Step> script;
        std::string error;
    } cases[] = {
        {{{3, {bytes({5, 0xff})}}}, "No auth methods acceptable"},
        {{{3, {bytes({4, 0})}}}, "Invalid protocol version"},
        {{{3, {bytes({5, 0, 0})}}}, "Invalid protocol"},
        {{{3, {kAccept}}, {request, {bytes({5, 5, 0, 1, 0, 0, 0, 0, 0, 0})}}}, "Connect failed. reply = 5"},
        {{{3, {kAccept}}, {request, {bytes({5, 0, 0, 3, 0, 0, 0, 0, 0, 0})}}}, "Unsupported address type. type = 3"},
        {{{3, {kAccept}}, {request, {bytes({5, 0, 0, 4}) + QByteArray(18, '\0')}}}, "Unsupported protocol"},
        {{{3, {kAccept}}, {request, {bytes({6, 0, 0, 1, 0, 0, 0, 0, 0, 0})}}}, "Invalid protocol version"},
    };
    for (const auto &c : cases) {
        ScriptedPeer peer(c.script);
        EXPECT_EQ(failureOf(peer.serverPort()), c.error);
    }
}

TEST(SocksSocket, FailsWhenTheProxyIsGoneOrTheNameDoesNotFit)
{
    EXPECT_EQ(failureOf(freePort()), "Connection refused");

    // The proxy reads the greeting and hangs up in the middle of the handshake.
    QTcpServer hangsUp;
    hangsUp.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&hangsUp, &QTcpServer::newConnection, &hangsUp, [&] {
        QTcpSocket *socket = hangsUp.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            socket->close();
        });
    });
    EXPECT_EQ(failureOf(hangsUp.serverPort()), "Connection closed by proxy");

    EXPECT_EQ(failureOf(freePort(), QString(256, u'a')), "Host name too long");
}

TEST(SocksSocket, ReadsAnswersSplitOverReads)
{
    QList<QByteArray> replyBytes;
    for (char b : kReply)
        replyBytes << QByteArray(1, b);
    ScriptedPeer peer({{3, {kAccept.left(1), kAccept.mid(1)}}, {requestSize("www.test.com"), replyBytes}});
    auto socket = wait(connectThrough(peer.serverPort()));
    EXPECT_EQ(socket->state(), SocksSocket::SocksState::connected);
}

TEST(SocksSocket, DeliversDataThatCameWithTheReply)
{
    // A destination that speaks first: its greeting may share a read with the reply.
    ScriptedPeer peer({{3, {kAccept}}, {requestSize("www.test.com"), {kReply + "220 mail ready\r\n"}}});
    auto socket = wait(connectThrough(peer.serverPort()));
    Recorder reader;
    socket->setEvents(&reader);
    socket->listen();
    peer.socket()->write("250 next\r\n");
    ASSERT_TRUE(wait(waitUntil([&] { return reader.bytes.size() >= 26; })));
    EXPECT_EQ(reader.bytes, "220 mail ready\r\n250 next\r\n");
}

TEST(SocksSocket, LargeWriteWaitsForTheReaderAndArrivesWhole)
{
    ScriptedPeer peer({{3, {kAccept}}, {requestSize("www.test.com"), {kReply}}});
    auto socket = wait(connectThrough(peer.serverPort()));
    const qsizetype handshake = peer.received.size();
    peer.stall();

    const QByteArray payload = pattern(32 * 1024 * 1024);
    Recorder owner;
    socket->setEvents(&owner);
    socket->write(payload);
    // Far more than the kernel buffers hold: the rest waits in the socket.
    EXPECT_GT(socket->pendingBytes(), 0);
    wait(QCoro::sleepFor(std::chrono::milliseconds(200)));
    EXPECT_GT(socket->pendingBytes(), 0);
    EXPECT_EQ(owner.drains, 0);

    // Two flushes waiting at once: both are woken when the queue is out.
    peer.unstall();
    QCoro::Task<> first = socket->flush();
    wait(socket->flush());
    wait(std::move(first), std::chrono::seconds(10));
    EXPECT_EQ(socket->pendingBytes(), 0);
    EXPECT_EQ(owner.drains, 1);
    // Half-close: the peer sees the end once the last byte is through, and can still answer.
    socket->close();
    socket->listen();
    ASSERT_TRUE(wait(waitUntil([&] {
        peer.socket()->waitForReadyRead(0);
        return peer.received.size() - handshake == payload.size() && peer.disconnected();
    }, 20'000)));
    EXPECT_EQ(sha256Hex(peer.received.mid(handshake)), sha256Hex(payload));
}

TEST(SocksSocket, OperationsAfterDestroyReportAClosedSocket)
{
    ScriptedPeer peer({{3, {kAccept}}, {requestSize("www.test.com"), {kReply}}});
    auto socket = wait(connectThrough(peer.serverPort()));
    EXPECT_EQ(socket->localAddress(), QHostAddress(QHostAddress::LocalHost));
    // A flush still waiting for a reader that takes nothing fails instead of waiting for ever.
    peer.stall();
    socket->write(pattern(32 * 1024 * 1024));
    QCoro::Task<> flushing = socket->flush();
    socket->destroy();
    try {
        wait(std::move(flushing), std::chrono::seconds(10));
        ADD_FAILURE() << "the flush completed";
    } catch (const SocketError &e) {
        EXPECT_STREQ(e.what(), "Socket has been closed");
    }
    peer.unstall();
    EXPECT_FALSE(socket->isOpen());
    EXPECT_THROW(socket->localAddress(), SocketError);
    EXPECT_THROW(socket->setNoDelay(true), SocketError);
    ASSERT_TRUE(wait(waitUntil([&] { return peer.disconnected(); })));
}
