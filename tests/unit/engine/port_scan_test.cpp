// The port scan of prepare: which three ports it picks around taken ones, what counts as taken
// (any listener on the port, whoever owns it), and the message when none are left.
#include "proxy/http_proxy.h"
#include "proxy/local_ports.h"

#include "wait.h"

#include <QSet>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace ravo::proxy;
using ravo::test::wait;

namespace {

std::tuple<int, int, int> triple(const std::optional<LocalPorts> &ports)
{
    return ports ? std::make_tuple(ports->http, ports->pac, ports->socks) : std::make_tuple(0, 0, 0);
}

} // namespace

TEST(PortScanTest, PicksTheFirstFreeTriple)
{
    const struct
    {
        const char *name;
        QSet<int> taken;
        int configured;
        std::tuple<int, int, int> ports;
    } cases[] = {
        {"nothing in use", {22, 631}, 0, {12343, 12344, 12345}},
        {"12343 and 12345 in use", {12343, 12345}, 0, {12346, 12347, 12348}},
        {"configured 12344", {80}, 12344, {12345, 12346, 12344}},
        // The configured port is the local client's to claim: it proves it by listening.
        {"configured port in use", {1080}, 1080, {12343, 12344, 1080}},
        {"configured and 12343 in use", {12343, 40000}, 40000, {12344, 12345, 40000}},
    };
    for (const auto &c : cases) {
        const auto taken = [&c](int port) { return c.taken.contains(port); };
        EXPECT_EQ(triple(chooseLocalPorts(taken, c.configured)), c.ports) << c.name;
    }
    EXPECT_FALSE(chooseLocalPorts([](int port) { return port % 2 == 1; }, 0)) << "no free triple below 20000";
}

TEST(PortScanTest, AListenerOnAnyIPv4AddressTakesThePort)
{
    QTcpServer loopback, wildcard;
    ASSERT_TRUE(loopback.listen(QHostAddress::LocalHost, 0));
    ASSERT_TRUE(wildcard.listen(QHostAddress::AnyIPv4, 0));
    EXPECT_TRUE(portTaken(loopback.serverPort()));
    EXPECT_TRUE(portTaken(wildcard.serverPort()));
    const int freed = loopback.serverPort();
    loopback.close();
    EXPECT_FALSE(portTaken(freed));
}

TEST(PortScanTest, PrepareSkipsAPortHeldByAnother)
{
    QStringList messages;
    ProxyHooks hooks;
    hooks.showMessage = [&messages](const QString &text) { messages << text; };
    HttpProxy engine(nullptr, hooks);
    QTcpServer held;
    // Whatever holds ports at 12343 and up on this machine, the engine's pick is not held.
    ASSERT_TRUE(wait(engine.prepare()));
    ASSERT_TRUE(held.listen(QHostAddress::LocalHost, quint16(engine.httpPort())));
    ASSERT_TRUE(wait(engine.prepare()));
    EXPECT_NE(engine.httpPort(), int(held.serverPort()));
    EXPECT_NE(engine.pacPort(), int(held.serverPort()));
    EXPECT_NE(engine.socksPort(), int(held.serverPort()));
    EXPECT_TRUE(messages.isEmpty());
}
