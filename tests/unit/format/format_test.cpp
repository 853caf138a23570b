/*
 * Compares the texts shown for sizes, durations, money and times, and the steps of a countdown,
 * with fixed expectations. The tables concentrate on boundaries, where rounding or the choice of
 * unit changes the result. The tests share no data, but the money test switches the process-wide
 * default locale and has to put it back.
 */
#include "util/counter.h"
#include "util/currency.h"
#include "util/datetime.h"
#include "util/human_duration.h"
#include "util/human_size.h"

#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace ravo;
using namespace std::chrono;

namespace {
constexpr qint64 MB = 1048576;
}

TEST(Format, HumanSize)
{
    struct Case
    {
        qint64 bytes;
        // Zero means no reference. Otherwise one decimal is kept and cut, not rounded: 10200 MB /
        // 1024 = 9.96 reads "9.9GB", while without a reference 1280 MB / 1024 = 1.25 reads
        // "1.3GB".
        qint64 reference;
        const char *expected;
    };
    const Case cases[] = {
        {0, 0, "0MB"},
        {500 * MB, 0, "500MB"},
        {1023 * MB + MB - 1, 0, "1023MB"},
        {1024 * MB, 0, "1GB"},
        {1536 * MB, 0, "1.5GB"},
        {2048 * MB, 0, "2GB"},
        {1280 * MB, 0, "1.3GB"}, // halves round up
        {1024000 * MB, 0, "1000GB"},
        {1536000 * MB, 0, "1500GB"},
        {10200 * MB, 10240 * MB, "9.9GB"}, // just under the quota never reads as the quota
        {10240 * MB, 10240 * MB, "10.0GB"},
        {2048 * MB, 10240 * MB, "2.0GB"}, // with a reference ".0" stays
        {10240 * MB - 100, 10240 * MB, "10.0GB"}, // less than a MB under counts as the next MB
        {1024 * MB, 2048 * MB, "1.0GB"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(toHumanSize(c.bytes, c.reference), QString::fromLatin1(c.expected))
            << c.bytes << " / " << c.reference;
}

TEST(Format, HumanDuration)
{
    struct Case
    {
        seconds duration;
        const char *number;
        const char *unit;
    };
    // The largest unit that fits wins and the rest is dropped: 3 h 59 min gives 3 hours. Minutes
    // are the smallest unit, so 59 seconds gives 0.
    const Case cases[] = {
        {hours(25), "1", "天"},      {minutes(59), "59", "分鐘"}, {hours(3) + minutes(59), "3", "小時"},
        {hours(24), "1", "天"},      {hours(23) + minutes(59), "23", "小時"}, {seconds(59), "0", "分鐘"},
        {hours(1), "1", "小時"},     {days(400), "400", "天"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(toHumanParts(c.duration), (HumanParts{QString::fromUtf8(c.number), QString::fromUtf8(c.unit)}))
            << c.duration.count();
    }
    EXPECT_EQ(toHuman(days(3)), QStringLiteral("3天"));
}

TEST(Format, Money)
{
    // The string overload rounds hundredths to whole units, halves away from zero: 2.50 gives 3
    // and -2.50 gives -3. The integer overload below keeps both decimals.
    EXPECT_EQ(s2Y(QStringLiteral("250")), QStringLiteral("3"));
    EXPECT_EQ(s2Y(QStringLiteral("249")), QStringLiteral("2"));
    EXPECT_EQ(s2Y(QStringLiteral("-250")), QStringLiteral("-3"));
    EXPECT_EQ(s2Y(QStringLiteral("9900")), QStringLiteral("99"));
    EXPECT_EQ(s2Y(QStringLiteral("n/a")), QStringLiteral("n/a")) << "not a number: shown as it came";
    EXPECT_EQ(s2Y(qint64(250)), QStringLiteral("2.50"));
    EXPECT_EQ(s2Y(qint64(5)), QStringLiteral("0.05"));
    EXPECT_EQ(s2Y(qint64(-1999)), QStringLiteral("-19.99"));
    EXPECT_EQ(s2Y(qint64(0)), QStringLiteral("0.00"));

    // A default-constructed QLocale copies the current default, which is restored at the end so
    // that later tests aren't affected.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::HongKong));
    EXPECT_EQ(toCurrency(123450), QStringLiteral("HK$1,234.50"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(toCurrency(99), QStringLiteral("$0.99"));
    QLocale::setDefault(previous);
}

TEST(Format, LocalStringKeepsTheValuesOwnFields)
{
    const QDateTime utc(QDate(2024, 2, 3), QTime(4, 5, 6), Qt::UTC);
    EXPECT_EQ(toLocalString(utc), QStringLiteral("2024-02-03 04:05:06"));
    // This moment is 15:59:59 in UTC; the expected text shows that no conversion takes place.
    const QDateTime offset(QDate(2024, 12, 31), QTime(23, 59, 59), QTimeZone(8 * 3600));
    EXPECT_EQ(toLocalString(offset), QStringLiteral("2024-12-31 23:59:59"));
}

TEST(Format, CounterCountsDownAndRefills)
{
    Counter counter;
    EXPECT_EQ(counter.value(), 10);
    counter.countdown();
    counter.countdown();
    EXPECT_EQ(counter.value(), 8);
    counter.reset();
    EXPECT_EQ(counter.value(), 10);
    // The start value is a constructor argument, 10 when left out.
    Counter three(3);
    three.countdown();
    EXPECT_EQ(three.value(), 2);
}
