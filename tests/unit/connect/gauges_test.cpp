/*
 * Tests the functions that turn a user plan into what the two gauges draw: a ring between 0 and 1,
 * an amount split into number and unit, and flags for visibility and ticking. Plans come from the
 * `plan` helper, which dates them from the fixed testNow; the time gauge gets the same moment as
 * its clock, so the results do not depend on when the tests run.
 */
#include "controllers/connect/plan_gauges.h"

#include "plans.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace ravo;
using test::day;
using test::MB;
using test::plan;
using test::testNow;

TEST(DataQuotaGauge, RemainingAmountIsSplitIntoNumberAndUnit)
{
    // The unit changes at 1024 MB, and a fraction is written only when there is one: 1536 / 1024
    // gives 1.5, 2048 / 1024 gives 2 without decimals. GB is kept for large amounts, so 1048576 MB
    // reads 1024 GB.
    const struct {
        qint64 remainingMb;
        AmountParts shown;
    } cases[] = {
        {0, {"0", "MB"}},
        {1023, {"1023", "MB"}},
        {1024, {"1", "GB"}},
        {1536, {"1.5", "GB"}},
        {2048, {"2", "GB"}},
        {1048576, {"1024", "GB"}},
    };
    for (const auto &c : cases) {
        // A quota larger than every case, so that what remains is exactly the case's amount.
        const QuotaGauge gauge = quotaGauge(plan({.quota = 2000000 * MB, .used = (2000000 - c.remainingMb) * MB}));
        EXPECT_TRUE(gauge.visible);
        EXPECT_EQ(gauge.remaining, c.shown) << c.remainingMb << " MB";
    }
}

TEST(DataQuotaGauge, RingShowsTheShareUsed)
{
    EXPECT_DOUBLE_EQ(quotaGauge(plan({.quota = 400 * MB, .used = 100 * MB})).ring, 0.25);
    // 500 / 400 would be 1.25; the ring is capped at 1.
    EXPECT_DOUBLE_EQ(quotaGauge(plan({.quota = 400 * MB, .used = 500 * MB})).ring, 1.0) << "over quota stays full";

    // No quota: an empty ring, and the remaining amount read from what is available.
    const QuotaGauge unlimited = quotaGauge(plan({.quota = 0, .used = 0}));
    EXPECT_DOUBLE_EQ(unlimited.ring, 0);
    EXPECT_EQ(unlimited.remaining, (AmountParts{"0", "MB"}));
}

TEST(DataQuotaGauge, InvisibleWithoutAPlan)
{
    EXPECT_FALSE(quotaGauge(std::nullopt).visible);
}

TEST(DateCounterGauge, RemainingTimeInOneUnit)
{
    // Amounts are cut, not rounded: 59 min 59 s is still 59 minutes, and 10 days and an hour is 10
    // days. Exactly 24 hours already counts as one day.
    const struct {
        qint64 remaining;
        AmountParts shown;
    } cases[] = {
        {59 * 60, {"59", "分鐘"}},
        {59 * 60 + 59, {"59", "分鐘"}},
        {23 * 3600 + 59 * 60, {"23", "小時"}},
        {24 * 3600, {"1", "天"}},
        {10 * day + 3600, {"10", "天"}},
    };
    for (const auto &c : cases) {
        const TimeGauge gauge = timeGauge(plan({.duration = 30 * day, .expiresIn = c.remaining}), testNow);
        EXPECT_TRUE(gauge.visible);
        EXPECT_TRUE(gauge.status.isEmpty());
        EXPECT_EQ(gauge.remaining, c.shown) << c.remaining << " s";
        EXPECT_EQ(gauge.planName, QStringLiteral("PRO"));
        EXPECT_TRUE(gauge.ticking);
    }
}

TEST(DateCounterGauge, RingValueRules)
{
    // Short plans are measured in seconds: 3.5 of 7 days gives 0.5. From 30 days on, whole days
    // left count against 30: 29 days and an hour is taken as 29, so the ring is (30 - 29) / 30.
    // With 40 days left that formula would be negative, hence 0.
    const struct {
        qint64 duration;
        qint64 remaining;
        double ring;
    } cases[] = {
        {7 * day, 7 * day / 2, 0.5},           // under a month: share of the whole duration
        {365 * day, 10 * day, (30.0 - 10) / 30}, // longer: only the last 30 days count
        {365 * day, 40 * day, 0.0},
        {365 * day, 30 * day, 0.0},
        {30 * day, 29 * day + 3600, 1.0 / 30},  // 30 days is no longer "under a month"
        {3 * day, 4 * day, 0.0},               // more left than the duration: never negative
    };
    for (const auto &c : cases)
        EXPECT_NEAR(timeGauge(plan({.duration = c.duration, .expiresIn = c.remaining}), testNow).ring, c.ring, 1e-9)
            << c.duration << " / " << c.remaining;
}

TEST(DateCounterGauge, WithoutAnExpiryTheWholeDurationRemains)
{
    const TimeGauge gauge = timeGauge(plan({.duration = 7 * day, .expiresIn = std::nullopt}), testNow);
    EXPECT_EQ(gauge.remaining, (AmountParts{"7", "天"}));
    EXPECT_DOUBLE_EQ(gauge.ring, 0);
}

TEST(DateCounterGauge, UnlimitedAndExpiredPlansShowAWordAndStopTheClock)
{
    // Fields a row leaves out keep PlanSpec's defaults, including an expiry 20 days ahead. The
    // last row therefore shows that state 2 alone makes a plan expired, whatever its date; type 4
    // gets the trial wording.
    const struct {
        test::PlanSpec spec;
        const char *status;
    } cases[] = {
        {{.duration = -1}, "無期限"},
        {{.duration = -1, .expiresIn = -day}, "無期限"}, // the unlimited test comes first
        {{.type = 4, .expiresIn = -60}, "試用已結束"},
        {{.type = 1, .expiresIn = -60}, "會員已過期"},
        {{.type = 2, .state = 2}, "會員已過期"},
    };
    for (const auto &c : cases) {
        const TimeGauge gauge = timeGauge(plan(c.spec), testNow);
        EXPECT_TRUE(gauge.visible);
        EXPECT_EQ(gauge.status, QString::fromUtf8(c.status));
        EXPECT_DOUBLE_EQ(gauge.ring, 0);
        EXPECT_FALSE(gauge.ticking);
    }
    EXPECT_FALSE(timeGauge(std::nullopt, testNow).visible);
}

TEST(AmountSplit, SplitsBeforeTheUnit)
{
    EXPECT_EQ(splitAmount("1.5GB"), (AmountParts{"1.5", "GB"}));
    EXPECT_EQ(splitAmount("1023MB"), (AmountParts{"1023", "MB"}));
    EXPECT_EQ(splitAmount("12"), (AmountParts{"12", ""}));
    EXPECT_EQ(splitAmount("GB"), (AmountParts{"GB", ""})) << "no digit before the unit: nothing to split";
}
