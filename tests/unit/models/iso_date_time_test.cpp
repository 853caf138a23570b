/*
 * Checks parsing of ISO-like date-times and the text form used for storage. Text with Z or an
 * offset becomes a UTC value, and text without one stays local time; the storage form has to
 * preserve that difference as well as the instant.
 */
#include "models/iso_date_time.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace ravo::models;

namespace {

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// Wall-clock time in the machine's own zone, so the expectations hold wherever the tests run.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

} // namespace

TEST(IsoDateTime, ParsesTheFormsTheServiceAndStorageUse)
{
    // Offsets are subtracted to reach UTC: 16:30+08:00 is 08:30, 00:30-02 is 02:30, and
    // 01:00+08:00 on 1 March falls back to 17:00 on 29 February. Fractions are read as
    // milliseconds, so .5 is 500 and .123456 is cut to 123.
    const struct {
        const char *text;
        QDateTime expected;
    } cases[] = {
        {"2024-03-01T08:30:00Z", utc(2024, 3, 1, 8, 30)},
        {"2024-03-01T08:30:00.123Z", utc(2024, 3, 1, 8, 30, 0, 123)},
        {"2024-03-01 08:30:00.123456Z", utc(2024, 3, 1, 8, 30, 0, 123)},
        {"2024-03-01T08:30:00.5Z", utc(2024, 3, 1, 8, 30, 0, 500)},
        {"2024-03-01T16:30:00+08:00", utc(2024, 3, 1, 8, 30)},
        {"2024-03-01T16:30:00+0800", utc(2024, 3, 1, 8, 30)},
        {"2024-03-01T00:30:00-02", utc(2024, 3, 1, 2, 30)},
        {"2024-03-01T01:00:00+08:00", utc(2024, 2, 29, 17)},
        {"2024-03-01 08:30:00.000", local(2024, 3, 1, 8, 30)},
        {"2024-03-01T08:30", local(2024, 3, 1, 8, 30)},
        {"2024-03-01", local(2024, 3, 1)},
        {"20240301T083000Z", utc(2024, 3, 1, 8, 30)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parseIsoDateTime(QString::fromLatin1(c.text));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, c.expected);
        // QDateTime equality compares instants, so on a machine set to UTC a local value would
        // pass the check above. The kind is therefore checked separately.
        EXPECT_EQ(parsed->timeSpec(), c.expected.timeSpec());
    }
}

TEST(IsoDateTime, RejectsTextThatIsNoDateTime)
{
    // Out-of-range fields are refused, not rolled over: 30 February does not become 1 March, and
    // 24:00:00 is not the next midnight. Surrounding or trailing characters and a bare number are
    // refused too.
    for (const char *text : {"", "now", "2024-13-01", "2024-02-30", "2023-02-29T00:00:00Z", "2024-03-01T24:00:00",
                             "2024-03-01T08:60", "2024-03-01T08:30:00+25:00", "2024-03-01T08:30:00X",
                             " 2024-03-01", "2024-03-01T", "1709281800"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseIsoDateTime(QString::fromLatin1(text)).has_value());
    }
}

TEST(IsoDateTime, StorageFormReadsBackToTheSameInstantAndKind)
{
    // Non-zero milliseconds show that the text loses no precision that QDateTime holds.
    for (const QDateTime &value : {utc(2024, 3, 1, 8, 30, 5, 7), local(1999, 12, 31, 23, 59, 59, 999)}) {
        const QString text = formatStorageDateTime(value);
        SCOPED_TRACE(text.toStdString());
        const auto back = parseIsoDateTime(text);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, value);
        EXPECT_EQ(back->timeSpec(), value.timeSpec());
    }
    // Pins the exact text, since a round trip alone would not notice a changed format: a space as
    // separator, three millisecond digits, and Z for UTC values.
    EXPECT_EQ(formatStorageDateTime(utc(2024, 3, 1, 8, 30, 5, 7)), QStringLiteral("2024-03-01 08:30:05.007Z"));
    EXPECT_EQ(formatStorageDateTime(local(2024, 3, 1, 8, 30)), QStringLiteral("2024-03-01 08:30:00.000"));
}
