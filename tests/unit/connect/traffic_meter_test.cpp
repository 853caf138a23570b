#include "controllers/connect/traffic_meter.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace ravo;

TEST(TrafficFigure, ShortFiguresInBinaryUnits)
{
    // A decimal is kept below 10: 10188 / 1024 is 9.949 and gives 9.9, while 10200 / 1024 is
    // 9.961, rounds to 10.0 and loses it.
    const struct {
        qint64 bytes;
        const char *text;
    } cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {10188, "9.9 KB"},
        {10200, "10 KB"},
        {1048064, "1.0 MB"}, // 1023.5 KB rounds to the next unit
        {5LL * 1024 * 1024 * 1024 / 2, "2.5 GB"},
        {-5, "0 B"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(toTrafficFigure(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}

namespace {
constexpr qint64 MB = 1048576;

// One reading of the counters, `afterMs` after the previous one, and the speeds it should show.
struct Reading
{
    qint64 afterMs;
    qint64 up;
    qint64 down;
    qint64 upRate;
    qint64 downRate;
};

void expectReadings(const std::vector<Reading> &readings, const char *name)
{
    TrafficMeter meter; // a 2 s window
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const Reading &r = readings[i];
        meter.sample({r.up, r.down}, r.afterMs);
        EXPECT_EQ(meter.upPerSecond(), r.upRate) << name << ", reading " << i;
        EXPECT_EQ(meter.downPerSecond(), r.downRate) << name << ", reading " << i;
        EXPECT_EQ(meter.sessionTotal(), r.up + r.down) << name << ", reading " << i;
    }
}
} // namespace

TEST(TrafficMeter, SpeedsSpanTheLastTwoSecondsOfReadings)
{
    // A steady 2 MB/s down and 64 KB/s up whose counters the relay moves in steps: one second
    // sees 4 MB, the next nothing.
    expectReadings({{0, 0, 0, 0, 0},
                    {1000, 64 * 1024, 4 * MB, 64 * 1024, 4 * MB}, // the window is not full yet
                    {1000, 128 * 1024, 4 * MB, 64 * 1024, 2 * MB},
                    {1000, 192 * 1024, 8 * MB, 64 * 1024, 2 * MB},
                    {1000, 256 * 1024, 8 * MB, 64 * 1024, 2 * MB}},
                   "steps");
    // The sampling timer is late, then early: the window's span follows the readings' own times.
    expectReadings({{0, 0, 0, 0, 0},
                    {1000, 0, 2 * MB, 0, 2 * MB},
                    {1500, 0, 5 * MB, 0, 2 * MB},
                    {500, 0, 6 * MB, 0, 2 * MB}},
                   "jitter");
    // A transfer that ends reads 0 once a whole window has passed without it.
    expectReadings({{0, 0, 0, 0, 0},
                    {1000, 0, 2 * MB, 0, 2 * MB},
                    {1000, 0, 4 * MB, 0, 2 * MB},
                    {1000, 0, 4 * MB, 0, MB},
                    {1000, 0, 4 * MB, 0, 0}},
                   "end");
    // Counters that went backwards belong to a new connection: the window starts there.
    expectReadings({{0, 0, 0, 0, 0},
                    {1000, 0, 4 * MB, 0, 4 * MB},
                    {1000, 10, 20, 0, 0},
                    {1000, 10, 20 + MB, 0, MB}},
                   "new connection");
}

TEST(TrafficMeter, SpeedsAndTotalAsText)
{
    TrafficMeter meter;
    meter.sample({1000, 5000}, 0);
    EXPECT_EQ(meter.upPerSecond(), 0) << "the first reading only sets the start";
    EXPECT_EQ(meter.sessionTotal(), 6000);

    meter.sample({1000 + 2048, 5000 + 3 * 1048576}, 500);
    EXPECT_EQ(meter.upText(), QStringLiteral("↑ 4.0 KB/s"));
    EXPECT_EQ(meter.downText(), QStringLiteral("↓ 6.0 MB/s"));
    EXPECT_EQ(meter.totalText(), QStringLiteral("本次 3.0 MB"));
}
