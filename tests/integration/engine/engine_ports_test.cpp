// The port scan against the real lsof: listeners of this test hold ports, the engine picks the
// next free triple, and a fixed SOCKS5 port carries a real connection.
#include "engine_world.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using namespace ravo::proxy;
using namespace ravo::proxy::test;

namespace {

class EnginePortsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Covers the highest port expected below, 12348, so a foreign listener stops the test here
        // instead of shifting the results.
        const QSet<int> busy = listedPortsNow();
        for (int port = 12343; port <= 12348; ++port)
            ASSERT_FALSE(busy.contains(port)) << "port " << port << " is held by another program; the scan cannot be predicted";
    }

    static QSet<int> listedPortsNow()
    {
        QSet<int> ports;
        const QString listing = output("lsof", {"-i4TCP", "-P", "-n", "-s", "TCP:LISTEN", "-Fn"});
        for (const QString &line : listing.split('\n'))
            if (line.startsWith('n'))
                ports.insert(line.section(':', -1).toInt());
        return ports;
    }

    EngineWorld world;
};

} // namespace

TEST_F(EnginePortsTest, RealListenersPushTheTripleUp)
{
    QTcpServer first, third;
    ASSERT_TRUE(first.listen(QHostAddress::LocalHost, 12343));
    ASSERT_TRUE(third.listen(QHostAddress::AnyIPv4, 12345));
    auto engine = world.makeEngine();
    ASSERT_TRUE(wait(engine->prepare()));
    // 12344 is free, yet no port of the triple lands there: the three stay consecutive, and the
    // first free run above 12345 starts at 12346.
    EXPECT_EQ(engine->httpPort(), 12346);
    EXPECT_EQ(engine->pacPort(), 12347);
    EXPECT_EQ(engine->socksPort(), 12348);
}

TEST_F(EnginePortsTest, AFixedSocksPortCarriesTheConnection)
{
    ASSERT_TRUE(world.startChain());
    world.configuredSocksPort = 12344;
    auto engine = world.makeEngine();
    ASSERT_TRUE(wait(engine->prepare()));
    // 12343 is free, but a consecutive pair begun there would collide with the fixed 12344.
    EXPECT_EQ(engine->httpPort(), 12345);
    EXPECT_EQ(engine->pacPort(), 12346);
    EXPECT_EQ(engine->socksPort(), 12344);

    ASSERT_TRUE(wait(engine->connect(ssrProfile(world.chainProfile()), ProxyMode::all)))
        << world.messages.join(", ").toStdString();
    EXPECT_TRUE(listening(12344)) << "the local client listens on the fixed port";
    // Speaks SOCKS5 straight to the local client; the fetch below takes the HTTP port, so both
    // ways in are covered.
    const ProcessResult socks = wait(run("curl", {"-sS", "--max-time", "10", "--socks5-hostname", "127.0.0.1:12344",
                                                  QStringLiteral("http://127.0.0.1:%1/").arg(world.originPort())}));
    EXPECT_EQ(socks.out, "hello from origin");
    EXPECT_EQ(fetchThrough(engine->httpPort(), QStringLiteral("http://127.0.0.1:%1/").arg(world.originPort())),
              "hello from origin");
    wait(engine->disconnect());
}
