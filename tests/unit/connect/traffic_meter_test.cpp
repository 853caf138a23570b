/*
 * Checks how byte counts become short texts, and how TrafficMeter turns successive counter
 * readings with millisecond times into speeds and a session total.
 */
#include "controllers/traffic_meter.h"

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

TEST(TrafficMeter, SpeedsComeFromTheLastIntervalAndTheTotalFromTheCounters)
{
    TrafficMeter meter;
    meter.sample({1000, 5000}, 0);
    EXPECT_EQ(meter.upPerSecond(), 0) << "the first reading only sets the start";
    EXPECT_EQ(meter.sessionTotal(), 6000);

    // 2048 more bytes in 500 ms make 4096 per second.
    meter.sample({1000 + 2048, 5000 + 3 * 1048576}, 500);
    EXPECT_EQ(meter.upPerSecond(), 4096);
    EXPECT_EQ(meter.downPerSecond(), 6 * 1048576);
    EXPECT_EQ(meter.upText(), QStringLiteral("↑ 4.0 KB/s"));
    EXPECT_EQ(meter.downText(), QStringLiteral("↓ 6.0 MB/s"));
    EXPECT_EQ(meter.totalText(), QStringLiteral("本次 3.0 MB"));

    // A new connection's counters start from zero again: no negative speed.
    meter.sample({10, 20}, 1000);
    EXPECT_EQ(meter.upPerSecond(), 0);
    EXPECT_EQ(meter.downPerSecond(), 0);
    // 10 + 20: the total follows the new counters and drops the earlier traffic.
    EXPECT_EQ(meter.sessionTotal(), 30);
}
