// Connecting for real: rv-ss-local (shadowsocks-libev's ss-local) to a local ss-server, the
// engine's listener in front of it, the system proxy set through the helper stand-in and read
// back, traffic from curl arriving at an origin; then everything taken down again.
#include "engine_world.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

using namespace ravo::proxy;
using namespace ravo::proxy::test;

namespace {

// Drives a real engine through connecting, changing modes and disconnecting, and judges it from
// outside: by the proxy settings read back, the ports that listen and a page fetched through it.
// The fixture starts the server chain first, then makes the engine and a profile for that chain.
// Each test prepares before its first connect, and ends by disconnecting and checking that
// settings and listeners are gone. States reach the world's list with a delay, so they are waited
// for before being compared.
QString proxyLines(bool enabled, const QString &server, int port)
{
    return QStringLiteral("Enabled: %1\nServer: %2\nPort: %3\nAuthenticated Proxy Enabled: 0")
        .arg(enabled ? "Yes" : "No", server)
        .arg(port);
}

class EngineConnectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Asserted first because the profile below describes this chain, and no test can connect
        // without it.
        ASSERT_TRUE(world.startChain()) << "ss-server (shadowsocks-libev) must be installed and listen";
        ASSERT_FALSE(world.primaryService().isEmpty())
            << "the route stand-in finds no interface for 1.1.1.1: the read-back would check nothing";
        engine = world.makeEngine();
        profile = ssrProfile(world.chainProfile());
    }

    // The body alone would not show that this fetch reached the origin, so the number of requests
    // must also rise by exactly one. It holds in both modes, since the engine's HTTP port carries
    // traffic in smart mode too.
    void expectTrafficFlows()
    {
        const size_t before = world.origin().requests().size();
        const QByteArray body = fetchThrough(engine->httpPort(), QStringLiteral("http://127.0.0.1:%1/through").arg(world.originPort()));
        EXPECT_EQ(body, "hello from origin");
        // Leaves this helper on a mismatch, so back() is not called on an empty list.
        ASSERT_EQ(world.origin().requests().size(), before + 1);
        EXPECT_TRUE(world.origin().requests().back().startsWith("GET /through HTTP/1.1"));
    }

    // The engine's own two ports must be closed at once. The SOCKS port belongs to the local
    // client, a separate program, which gets up to five seconds to let go of it.
    void expectAllOff()
    {
        const ProxyReadout off = world.readout();
        EXPECT_TRUE(off.socks.startsWith("Enabled: No")) << off.socks.toStdString();
        EXPECT_TRUE(off.web.startsWith("Enabled: No")) << off.web.toStdString();
        EXPECT_TRUE(off.secureWeb.startsWith("Enabled: No")) << off.secureWeb.toStdString();
        EXPECT_TRUE(off.autoProxy.endsWith("Enabled: No")) << off.autoProxy.toStdString();
        EXPECT_FALSE(listening(engine->httpPort()));
        EXPECT_FALSE(listening(engine->pacPort()));
        EXPECT_TRUE(wait(waitUntil([&] { return !listening(engine->socksPort()); }, 5000)))
            << "the local client still listens";
    }

    // Declared before the engine so that it is destroyed after it.
    EngineWorld world;
    std::unique_ptr<HttpProxy> engine;
    QString profile;
};

} // namespace

TEST_F(EngineConnectTest, GlobalModeCarriesTrafficAndPointsEveryProxyAtTheApp)
{
    ASSERT_TRUE(wait(engine->prepare()));
    ASSERT_TRUE(wait(engine->connect(profile, ProxyMode::all))) << world.messages.join(", ").toStdString();
    EXPECT_EQ(wait(engine->getState()), ProxyState::connected);
    EXPECT_EQ(engine->profileUri(), profile);

    const ProxyReadout set = world.readout();
    // Global mode sends SOCKS to the local client's port, and web and secure web to the engine's
    // HTTP port. The PAC port stays shut.
    EXPECT_EQ(set.socks, proxyLines(true, "127.0.0.1", engine->socksPort()));
    EXPECT_EQ(set.web, proxyLines(true, "127.0.0.1", engine->httpPort()));
    EXPECT_EQ(set.secureWeb, proxyLines(true, "127.0.0.1", engine->httpPort()));
    EXPECT_TRUE(set.autoProxy.endsWith("Enabled: No"));
    EXPECT_TRUE(listening(engine->socksPort()));
    EXPECT_FALSE(listening(engine->pacPort()));
    expectTrafficFlows();

    ASSERT_TRUE(wait(engine->disconnect()));
    EXPECT_EQ(engine->state(), ProxyState::disconnected);
    expectAllOff();
    EXPECT_EQ(engine->profileUri(), profile) << "kept for a reconnect";
    // Gives late states a second to arrive; the exact comparison below then also catches a missing
    // or an extra one.
    wait(waitUntil([&] { return world.states.size() >= 4; }, 1000));
    EXPECT_EQ(world.states, (QList<ProxyState>{ProxyState::connecting, ProxyState::connected,
                                               ProxyState::disconnecting, ProxyState::disconnected}));
    EXPECT_TRUE(world.messages.isEmpty()) << world.messages.join(", ").toStdString();
}

TEST_F(EngineConnectTest, SmartModeServesThePacFileAndSwitchesModesWhileConnected)
{
    ASSERT_TRUE(wait(engine->prepare()));
    ASSERT_TRUE(wait(engine->connect(profile, ProxyMode::smart))) << world.messages.join(", ").toStdString();

    // The address can be built only now, as the port is read from the prepared engine.
    const QString pacUrl = QStringLiteral("http://127.0.0.1:%1/gfwlist.pac").arg(engine->pacPort());
    const ProxyReadout smart = world.readout();
    EXPECT_EQ(smart.autoProxy, "URL: " + pacUrl + "\nEnabled: Yes");
    EXPECT_TRUE(smart.web.startsWith("Enabled: No"));
    // Tells curl to use no proxy at all, so the file comes straight from the PAC server.
    const QString pac = output("curl", {"-sS", "--noproxy", "*", pacUrl});
    // The file has to name this engine's SOCKS port, which shows that it was filled in for this
    // run.
    EXPECT_TRUE(pac.contains(QStringLiteral("127.0.0.1:%1").arg(engine->socksPort()))) << pac.left(400).toStdString();
    expectTrafficFlows();

    // To global: the PAC server goes, every proxy points at the app.
    EXPECT_TRUE(wait(engine->setMode(ProxyMode::all)));
    // The PAC server may close a little after the mode change reports success.
    EXPECT_TRUE(wait(waitUntil([&] { return !listening(engine->pacPort()); }, 3000)));
    EXPECT_EQ(world.readout().web, proxyLines(true, "127.0.0.1", engine->httpPort()));
    EXPECT_TRUE(world.readout().autoProxy.endsWith("Enabled: No"));

    // And back: a new PAC server, the automatic configuration on again.
    EXPECT_TRUE(wait(engine->setMode(ProxyMode::smart)));
    EXPECT_TRUE(listening(engine->pacPort()));
    // The address from before still fits, so the new server must take the same port again.
    EXPECT_EQ(world.readout().autoProxy, "URL: " + pacUrl + "\nEnabled: Yes");
    EXPECT_EQ(engine->state(), ProxyState::connected);

    ASSERT_TRUE(wait(engine->disconnect()));
    expectAllOff();
    EXPECT_TRUE(world.messages.isEmpty()) << world.messages.join(", ").toStdString();
}

TEST_F(EngineConnectTest, ConnectWhileConnectedStartsAfresh)
{
    ASSERT_TRUE(wait(engine->prepare()));
    ASSERT_TRUE(wait(engine->connect(profile, ProxyMode::all)));
    // No disconnect in between: the second connect has to replace the first, and its smart mode
    // must win.
    ASSERT_TRUE(wait(engine->connect(profile, ProxyMode::smart)));
    EXPECT_TRUE(world.readout().autoProxy.endsWith("Enabled: Yes"));
    expectTrafficFlows();
    wait(engine->disconnect());
    expectAllOff();
}

// Repeated cycles leave nothing behind, and give the time a connect takes from prepare to
// connected (printed, not judged).
TEST_F(EngineConnectTest, RepeatedConnectsFromPrepareToConnected)
{
    std::vector<qint64> micros;
    // Even rounds use global mode and odd ones smart mode, so seven rounds make four and three,
    // each starting from a disconnected engine.
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(wait(engine->prepare()));
        ASSERT_TRUE(wait(engine->connect(profile, round % 2 ? ProxyMode::smart : ProxyMode::all))) << round;
        // Taken before the traffic check, so the fetch does not count.
        micros.push_back(clock.nsecsElapsed() / 1000);
        expectTrafficFlows();
        ASSERT_TRUE(wait(engine->disconnect()));
        expectAllOff();
    }
    std::sort(micros.begin(), micros.end());
    // With seven sorted times the index is 7 / 2 = 3, the true middle one.
    std::cout << "prepare to connected: median " << micros[micros.size() / 2] / 1000.0 << " ms, min "
              << micros.front() / 1000.0 << " ms, max " << micros.back() / 1000.0 << " ms" << std::endl;
    RecordProperty("connect_median_us", std::to_string(micros[micros.size() / 2]));
}
