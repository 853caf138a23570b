// Latency probes against the emulator's node ports, whose answers tests set through its
// admin port: delays, a split reply, silence; and a port nobody listens on.
#include "curl_client.h"
#include "service_process.h"
#include "services/ping_service.h"
#include "util/net.h"

#include "wait.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace ravo;
using namespace ravo::testing;
using namespace std::chrono_literals;

namespace {

class PingTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        service = new ServiceProcess;
        ASSERT_TRUE(service->start({"--quiet", "--ss-server", "none"})) << service->error().toStdString();
        const Identity user = ServiceClient(*service).signUp(QStringLiteral("ping-tests"));
        for (const QJsonValue &group : ServiceClient(*service).call("v2/nodes/list", {}, user).result().toArray()) {
            for (const QJsonValue &item : group.toObject().value("items").toArray()) {
                if (item.toObject().value("id").toInt() == kNode)
                    nodePort = quint16(item.toObject().value("port").toInt());
            }
        }
    }
    static void TearDownTestSuite()
    {
        delete service;
        service = nullptr;
    }
    void SetUp() override { ASSERT_GT(nodePort, 0) << "node " << kNode << " has no probe port"; }
    void TearDown() override { answer({}); }

    static void answer(QJsonObject behaviour)
    {
        behaviour.insert("node_id", kNode);
        ASSERT_EQ(ServiceClient(*service).admin("POST", "/admin/nodes/probe", behaviour).status, 200);
    }
    static int ping(std::chrono::milliseconds timeout = 2s)
    {
        return test::wait(Net::ping(QStringLiteral("127.0.0.1"), nodePort, timeout));
    }
    static quint16 closedPort()
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        return server.serverPort(); // closed again when it goes
    }

    static constexpr int kNode = 2;
    static ServiceProcess *service;
    static quint16 nodePort;
};

ServiceProcess *PingTest::service = nullptr;
quint16 PingTest::nodePort = 0;

} // namespace

TEST_F(PingTest, FigureIsHalfTheTimeFromBeforeTheConnect)
{
    // A busy machine only adds time, so every figure respects the lower bound and the
    // quickest of a few respects the upper one.
    const struct {
        int delayMs, lowest, highest;
    } cases[] = {
        {30, 15, 17},  // halved
        {100, 31, 42}, // about 50, less 10 to 19 because it is above 40
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.delayMs << " ms");
        answer({{"delay_ms", c.delayMs}});
        int quickest = std::numeric_limits<int>::max();
        for (int i = 0; i < 5; ++i) {
            const int figure = ping();
            EXPECT_GE(figure, c.lowest);
            quickest = std::min(quickest, figure);
        }
        EXPECT_LE(quickest, c.highest);
    }
}

TEST_F(PingTest, OnlyAnExactPongInOneChunkCounts)
{
    const struct {
        QJsonObject behaviour;
        const char *what;
    } cases[] = {
        {{{"split", true}}, "\"po\" then \"ng\""},
        {{{"reply", "PONG"}}, "another answer"},
        {{{"reply", "pong!"}}, "more than pong"},
    };
    for (const auto &c : cases) {
        answer(c.behaviour);
        EXPECT_EQ(ping(), -1) << c.what;
    }
    answer({});
    EXPECT_GE(ping(), 0);
}

TEST_F(PingTest, SocketFailuresGiveMinusOneWithinTheTimeout)
{
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(test::wait(Net::ping(QStringLiteral("127.0.0.1"), closedPort(), 2s)), -1);
    EXPECT_LT(clock.elapsed(), 1000) << "a refusal needs no time-out";

    // A peer that accepts and stays silent is cut off after the time-out, not held open.
    answer({{"silent", true}});
    clock.restart();
    EXPECT_EQ(ping(300ms), -1);
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_LT(clock.elapsed(), 2000);

    // A local address to bind that this machine does not have.
    answer({});
    EXPECT_EQ(test::wait(Net::ping(QStringLiteral("127.0.0.1"), nodePort, 1s, QHostAddress("192.0.2.1"))), -1);
    EXPECT_GE(test::wait(Net::ping(QStringLiteral("127.0.0.1"), nodePort, 1s, QHostAddress::LocalHost)), 0);
}

TEST_F(PingTest, ServiceNeverReportsZeroForAnAnswer)
{
    PingService pings({.reuse = 0ms});
    answer({});
    // Loopback answers take 0 to 3 ms: most measure 0 and must read 1 ("0" means no figure).
    int ones = 0;
    for (int i = 0; i < 10; ++i) {
        const int figure = test::wait(pings.ping(QStringLiteral("127.0.0.1"), nodePort));
        EXPECT_GE(figure, 1);
        ones += figure == 1 ? 1 : 0;
    }
    EXPECT_GT(ones, 0);
}

TEST_F(PingTest, ServiceReusesFiguresForTenSecondsAndReportsThemForSixty)
{
    // Windows shrunk from 10 s and 60 s.
    PingService pings({.reuse = 300ms, .validity = 600ms, .probeTimeout = 2s});
    const QString host = QStringLiteral("127.0.0.1");
    EXPECT_EQ(pings.get(host, nodePort), 0) << "nothing measured yet";

    answer({});
    const int first = test::wait(pings.ping(host, nodePort));
    EXPECT_LT(first, 10);
    answer({{"delay_ms", 100}});
    EXPECT_EQ(test::wait(pings.ping(host, nodePort)), first) << "reused within the window";
    EXPECT_EQ(pings.get(host, nodePort), first);
    test::wait(QCoro::sleepFor(350ms));
    const int fresh = test::wait(pings.ping(host, nodePort));
    EXPECT_GE(fresh, 31);
    EXPECT_EQ(pings.get(host, nodePort), fresh);

    const quint16 closed = closedPort();
    EXPECT_EQ(test::wait(pings.ping(host, closed)), -1);
    EXPECT_EQ(pings.get(host, closed), -1) << "a failed probe is a figure too";
    test::wait(QCoro::sleepFor(650ms));
    EXPECT_EQ(pings.get(host, closed), 0);
    EXPECT_EQ(pings.get(host, nodePort), 0);
}
