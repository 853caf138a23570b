// The traffic line's reading of a steady transfer through the real proxy listener: curl
// through the listener and microsocks, once sending at a capped rate, once receiving from an
// origin that sends at a steady rate. Every second's reading, once the window has filled, stays
// close to the rate the listener actually carried.
#include "controllers/connect/traffic_meter.h"
#include "proxy/server/proxy_server.h"
#include "support/proxy_test_support.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ravo;
using namespace ravo::proxy;
using namespace ravo::proxy::test;

namespace {

constexpr qint64 kRate = 2 * 1024 * 1024;
constexpr int kSeconds = 10;
// Readings whose window may reach back into the transfer's first second, where curl sends its
// first megabytes at once: a window spans two intervals, or three when a tick came a little early.
constexpr int kWarmUp = 4;
constexpr double kTolerance = 0.2;

struct Direction
{
    const char *name;
    bool up;
};

qint64 carried(const TrafficTotals &totals, bool up)
{
    return up ? totals.up : totals.down;
}

class TrafficLineTest : public ::testing::TestWithParam<Direction>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(haveProgram("microsocks") && haveProgram("curl")) << "microsocks and curl are needed";
        const quint16 socksPort = freePort();
        ASSERT_TRUE(wait(socks.startListening("microsocks", {"-i", "127.0.0.1", "-p", QString::number(socksPort)},
                                              socksPort)));
        proxy = std::make_unique<ProxyServer>(0, socksPort);
        wait(proxy->start());
    }

    // curl through the listener, tunnelled (CONNECT), for a little longer than the readings take.
    void startCurl(const QStringList &arguments)
    {
        curl.start("curl", QStringList{"-sS", "--noproxy", "", "-p", "-x",
                                       QStringLiteral("http://127.0.0.1:%1").arg(proxy->port()), "--max-time",
                                       QString::number(kSeconds + 4), "-o", "/dev/null"}
                               + arguments);
        ASSERT_TRUE(curl.waitForStarted());
    }

    // What the connect screen does: a reading of the counters every second.
    struct Second
    {
        qint64 reading;
        qint64 counted;
        qint64 atMs;
    };
    std::vector<Second> readEverySecond(bool up)
    {
        TrafficMeter meter;
        std::vector<Second> seconds;
        QElapsedTimer clock, sinceSample;
        clock.start();
        sinceSample.start();
        meter.sample(proxy->traffic(), 0);
        QTimer tick;
        tick.setInterval(1000);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const TrafficTotals totals = proxy->traffic();
            meter.sample(totals, sinceSample.restart());
            seconds.push_back({up ? meter.upPerSecond() : meter.downPerSecond(), carried(totals, up), clock.elapsed()});
        });
        tick.start();
        wait(waitUntil([&] { return seconds.size() >= std::size_t(kSeconds); }, (kSeconds + 5) * 1000));
        return seconds;
    }

    ~TrafficLineTest() override
    {
        if (curl.state() != QProcess::NotRunning) {
            curl.kill();
            curl.waitForFinished(5000);
        }
    }

    Peer socks;
    Peer origin;
    std::unique_ptr<ProxyServer> proxy;
    QProcess curl;
};

TEST_P(TrafficLineTest, ASteadyTransferReadsSteadyEverySecond)
{
    const Direction direction = GetParam();
    QTemporaryFile upload;
    if (direction.up) {
        // curl sends no faster than the cap; the origin reads everything it gets.
        const quint16 port = wait(origin.startAnnounced("python3", {peersScript(), "origin"}));
        ASSERT_NE(port, 0) << origin.errors().toStdString();
        ASSERT_TRUE(upload.open());
        ASSERT_TRUE(upload.resize(kRate * (kSeconds + 4)));
        startCurl({"--limit-rate", QString::number(kRate), "-T", upload.fileName(),
                   QStringLiteral("http://127.0.0.1:%1/").arg(port)});
    } else {
        const QString script = QStringLiteral(RAVO_TEST_SOURCE_DIR "/tests/integration/traffic/paced_origin.py");
        const quint16 port = wait(origin.startAnnounced("python3", {script, QString::number(kRate),
                                                                    QString::number(kSeconds + 4)}));
        ASSERT_NE(port, 0) << origin.errors().toStdString();
        startCurl({QStringLiteral("http://127.0.0.1:%1/").arg(port)});
    }
    const std::vector<Second> seconds = readEverySecond(direction.up);
    ASSERT_EQ(seconds.size(), std::size_t(kSeconds));

    // The true rate: what the listener carried from the first checked second to the last.
    const Second &first = seconds[kWarmUp - 1];
    const Second &last = seconds.back();
    const double rate = double(last.counted - first.counted) * 1000 / double(last.atMs - first.atMs);
    ASSERT_GT(rate, 0.5 * kRate) << "the transfer did not run at its pace: " << rate << " B/s";
    std::string all;
    for (const Second &second : seconds)
        all += std::to_string(second.reading) + " B/s (" + std::to_string(second.counted) + " carried) ";
    for (std::size_t i = kWarmUp; i < seconds.size(); ++i) {
        EXPECT_NEAR(double(seconds[i].reading), rate, kTolerance * rate)
            << direction.name << " second " << i + 1 << " of " << all;
    }
}

INSTANTIATE_TEST_SUITE_P(BothDirections, TrafficLineTest,
                         ::testing::Values(Direction{"up", true}, Direction{"down", false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
