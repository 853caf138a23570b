/*
 * Table check of turning a measured round trip and a jitter value into a latency figure.
 */
#include "util/net.h"

#include <gtest/gtest.h>

using ravo::Net;

// Halving comes before the comparison with 40: 1000 gives 500, then 500 - 10 - 4 = 486.
TEST(NetLatency, HalfTheRoundTripAndAbove40ATenToNineteenMillisecondCut)
{
    const struct {
        qint64 elapsedMs;
        int jitter;
        int expected;
    } cases[] = {
        {0, 7, 0},     // the service raises 0 to 1, not the probe
        {31, 9, 15},   // integer halving
        {81, 9, 40},   // 40 is not above 40
        {82, 0, 31},   // 41 → 41 - 10
        {100, 0, 40},  // 50 - 10
        {100, 9, 31},  // 50 - 19
        {1000, 4, 486},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Net::latencyFromRoundTrip(c.elapsedMs, c.jitter), c.expected) << c.elapsedMs << "/" << c.jitter;
}
