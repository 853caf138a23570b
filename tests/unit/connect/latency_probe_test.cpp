#include "controllers/connect/latency_probe.h"

#include "services/ping_service.h"

#include "wait.h"

#include <QCoro/QCoroTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace ravo;
using namespace std::chrono_literals;

namespace {
// A node's probe endpoint: answers "pong" to every connection and closes.
struct PongServer
{
    QTcpServer server;
    int connections = 0;

    PongServer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                ++connections;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    socket->write("pong");
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    int port() const { return server.serverPort(); }
};

void waitFor(const std::function<bool()> &done, std::chrono::milliseconds limit = 3s)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < until)
        test::wait(QCoro::sleepFor(5ms));
}

// Reuse windows small enough that every repeat really probes.
PingWindows quickWindows()
{
    return {.reuse = 1ms, .validity = 60s, .probeTimeout = 2s};
}
} // namespace

TEST(LatencyProbe, MeasuresWhenShownAndAgainAfterEachMeasurement)
{
    PongServer node;
    PingService ping(quickWindows());
    auto probe = std::make_unique<LatencyProbe>(&ping, 40ms);
    probe->setHost("127.0.0.1");
    probe->setPort(node.port());
    EXPECT_EQ(node.connections, 0) << "nothing is measured before the tile is shown";

    probe->componentComplete();
    waitFor([&] { return probe->value() > 0; });
    EXPECT_GE(probe->value(), 1);
    EXPECT_EQ(probe->tone(), "good");
    waitFor([&] { return node.connections >= 3; });
    EXPECT_GE(node.connections, 3);

    probe->setActive(false); // its page is covered: the loop pauses
    test::wait(QCoro::sleepFor(50ms));
    const int paused = node.connections;
    test::wait(QCoro::sleepFor(150ms));
    EXPECT_EQ(node.connections, paused);
    probe->setActive(true); // shown again: measured at once, then the loop goes on
    waitFor([&] { return node.connections >= paused + 2; });
    EXPECT_GE(node.connections, paused + 2);

    probe.reset(); // the tile goes away: its loop ends
    test::wait(QCoro::sleepFor(50ms));
    const int after = node.connections;
    test::wait(QCoro::sleepFor(150ms));
    EXPECT_EQ(node.connections, after);
}

TEST(LatencyProbe, ANodeWithoutPortIsNeverMeasuredButShowsTheCachedFigure)
{
    PongServer node;
    PingService ping(quickWindows());
    test::wait(ping.ping("127.0.0.1", node.port()));

    LatencyProbe probe(&ping, 20ms);
    probe.setHost("127.0.0.1");
    probe.componentComplete();
    EXPECT_EQ(probe.value(), 0);
    EXPECT_EQ(probe.text(), " -") << "no figure reads as a dash, not a blank";
    test::wait(QCoro::sleepFor(80ms));
    EXPECT_EQ(node.connections, 1) << "port 0 is never probed";

    // The tile now shows a node with a figure in the cache: it appears at once.
    probe.setPort(node.port());
    EXPECT_GE(probe.value(), 1);
}

TEST(LatencyProbe, AFigureForANodeNoLongerShownIsDropped)
{
    PongServer first;
    QTcpServer closed; // a port nobody answers: a refused probe is -1
    closed.listen(QHostAddress::LocalHost, 0);
    const int refusedPort = closed.serverPort();
    closed.close();

    PingService ping(quickWindows());
    LatencyProbe probe(&ping, 1h);
    probe.setHost("127.0.0.1");
    probe.setPort(refusedPort);
    probe.componentComplete(); // measures the refused port
    probe.setPort(first.port()); // ... but the tile moved on before the answer
    waitFor([&] { return ping.get("127.0.0.1", refusedPort) != 0; });
    EXPECT_EQ(ping.get("127.0.0.1", refusedPort), -1);
    EXPECT_EQ(probe.value(), 0) << "the refused figure belongs to the old node";
}
