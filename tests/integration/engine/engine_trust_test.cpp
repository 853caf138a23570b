// "Connected" is only ever said over a tunnel of ours that works: a listener of another program
// on the local client's port never receives the user's traffic, a local client that ends in any
// way is noticed at once, and a tunnel that stops answering is found by the status check.
#include "engine_world.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <csignal>

using namespace ravo::proxy;
using namespace ravo::proxy::test;
using namespace std::chrono_literals;

namespace {

class EngineTrustTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.startChain()) << "ss-server (shadowsocks-libev) must be installed and listen";
        profile = ssrProfile(world.chainProfile());
        origin = QStringLiteral("http://127.0.0.1:%1/").arg(world.originPort());
    }

    static HttpProxyOptions quickChecks(int budget = 10)
    {
        HttpProxyOptions options;
        options.statusInterval = 300ms;
        options.restartBudget = budget;
        options.tunnelProbeTimeout = 500ms;
        options.tunnelRetryDelay = 200ms;
        return options;
    }

    // The process that listens on the port, from /proc: the one the engine proves its own.
    static qint64 listenerPid(int port)
    {
        const ProcessResult found = wait(run("lsof", {"-t", "-a", QStringLiteral("-iTCP:%1").arg(port), "-sTCP:LISTEN"}));
        return found.out.trimmed().split('\n').value(0).toLongLong();
    }

    EngineWorld world;
    QString profile;
    QString origin;
};

// Counts the connections a listener of another program receives.
class ForeignListener : public QTcpServer
{
public:
    int accepted = 0;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        ++accepted;
        QTcpSocket socket;
        socket.setSocketDescriptor(descriptor);
        socket.abort();
    }
};

} // namespace

TEST_F(EngineTrustTest, AListenerOfAnotherProgramOnTheSocksPortNeverGetsTheTraffic)
{
    // Automatic ports: the scan passes the held port by and the tunnel runs on ports of ours.
    ForeignListener squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 12345));
    auto engine = world.makeEngine();
    ASSERT_TRUE(wait(engine->prepare()));
    EXPECT_NE(engine->socksPort(), 12345);
    ASSERT_TRUE(wait(engine->connect(profile, ProxyMode::all))) << world.messages.join(", ").toStdString();
    EXPECT_EQ(fetchThrough(engine->httpPort(), origin), "hello from origin");
    wait(engine->disconnect());

    // The user's fixed port is held: the client cannot listen there, the connect ends with its
    // code and the system proxy is never pointed at the other listener.
    world.messages.clear();
    world.configuredSocksPort = 12345;
    ASSERT_TRUE(wait(engine->prepare()));
    EXPECT_FALSE(wait(engine->connect(profile, ProxyMode::all)));
    EXPECT_EQ(world.messages, QStringList{"連線斷開:1031"});
    EXPECT_TRUE(world.readout().web.startsWith("Enabled: No"));
    EXPECT_TRUE(world.readout().socks.startsWith("Enabled: No"));
    EXPECT_EQ(squatter.accepted, 0) << "the other listener was handed the user's traffic";
}

TEST_F(EngineTrustTest, AClientEndedByAnySignalIsRestartedAtOnceOrTheConnectionEnds)
{
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        auto engine = world.makeEngine(quickChecks());
        ASSERT_TRUE(wait(engine->prepare()));
        ASSERT_TRUE(wait(engine->connect(profile, ProxyMode::all)));
        const qint64 first = listenerPid(engine->socksPort());
        ASSERT_GT(first, 0);

        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(first), signal);
        const bool replaced = wait(waitUntil(
            [&] {
                const qint64 now = listenerPid(engine->socksPort());
                return now > 0 && now != first;
            },
            2000));
        EXPECT_TRUE(replaced) << "no new client listens " << clock.elapsed() << " ms after the signal";
        EXPECT_EQ(engine->state(), ProxyState::connected);
        EXPECT_EQ(fetchThrough(engine->httpPort(), origin), "hello from origin");
        wait(engine->disconnect());
    }

    // No restart left: the connection ends with the code at once, the system proxy off.
    world.messages.clear();
    auto engine = world.makeEngine(quickChecks(0));
    ASSERT_TRUE(wait(engine->prepare()));
    ASSERT_TRUE(wait(engine->connect(profile, ProxyMode::all)));
    ::kill(pid_t(listenerPid(engine->socksPort())), SIGTERM);
    EXPECT_TRUE(wait(waitUntil([&] { return engine->state() == ProxyState::disconnected; }, 2000)));
    EXPECT_EQ(world.messages, QStringList{"連線斷開:1022"});
    EXPECT_TRUE(world.readout().web.startsWith("Enabled: No"));
}

TEST_F(EngineTrustTest, ATunnelThatStopsAnsweringEndsTheConnectionOrIsBackWhenItAnswersAgain)
{
    world.healthUrl = QUrl(origin);
    const auto server = pid_t(world.tunnelServerPid());
    ASSERT_GT(server, 0);

    // Silent for one check only: the connection stays and the tunnel is reported back.
    {
        LogCapture log;
        auto engine = world.makeEngine(quickChecks());
        ASSERT_TRUE(wait(engine->prepare()));
        ASSERT_TRUE(wait(engine->connect(profile, ProxyMode::all)));
        ::kill(server, SIGSTOP);
        const bool noticed = wait(waitUntil([&] { return log.contains("the tunnel did not answer"); }, 5000));
        ::kill(server, SIGCONT);
        ASSERT_TRUE(noticed);
        EXPECT_TRUE(wait(waitUntil([&] { return world.tunnelRestored == 1; }, 5000)));
        EXPECT_EQ(engine->state(), ProxyState::connected);
        EXPECT_TRUE(world.messages.isEmpty());
        wait(engine->disconnect());
    }

    // Silent for good: two checks in a row, and the connection ends with its code.
    auto engine = world.makeEngine(quickChecks());
    ASSERT_TRUE(wait(engine->prepare()));
    ASSERT_TRUE(wait(engine->connect(profile, ProxyMode::all)));
    QElapsedTimer clock;
    clock.start();
    ::kill(server, SIGSTOP);
    const bool ended = wait(waitUntil([&] { return engine->state() == ProxyState::disconnected; }, 10'000));
    ::kill(server, SIGCONT);
    EXPECT_TRUE(ended) << "still connected " << clock.elapsed() << " ms after the tunnel went silent";
    EXPECT_EQ(world.messages, QStringList{"連線斷開:1023"});
    EXPECT_TRUE(world.readout().web.startsWith("Enabled: No"));
}
