/*
 * Parses date-time text and writes the storage form. The parser matches the whole text against one
 * pattern, checks date and time, then applies the zone. It reads captures by number, so a change
 * to the pattern's parentheses has to be carried over to the parser.
 */
#include "models/iso_date_time.h"

#include <QRegularExpression>

namespace ravo::models {

namespace {

const QRegularExpression &isoPattern()
{
    // date [sep time [zone]]; separators inside date and time may be left out (basic form)
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-?(\d\d)-?(\d\d))"
        R"((?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
        R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    return pattern;
}

int number(const QRegularExpressionMatch &match, int group)
{
    // A part left out has an empty capture and counts as 0, so "2024-03-01" reads as midnight.
    return match.capturedView(group).isEmpty() ? 0 : match.capturedView(group).toInt();
}

int milliseconds(QStringView fraction)
{
    // Takes exactly three digits, padding with zeros: "5" gives 500 and "1234" gives 123.
    int ms = 0;
    for (int i = 0; i < 3; ++i)
        ms = ms * 10 + (i < fraction.size() ? fraction[i].digitValue() : 0);
    return ms;
}

} // namespace

std::optional<QDateTime> parseIsoDateTime(QStringView text)
{
    const auto match = isoPattern().match(text);
    if (!match.hasMatch())
        return std::nullopt;

    const QDate date(number(match, 1), number(match, 2), number(match, 3));
    const int hour = number(match, 4), minute = number(match, 5), second = number(match, 6);
    // The pattern checks digits, not ranges, so 2024-02-30 or hour 25 gets this far and is refused
    // here.
    if (!date.isValid() || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    const QTime time(hour, minute, second, milliseconds(match.capturedView(7)));

    if (match.capturedView(8).isEmpty())
        return QDateTime(date, time, Qt::LocalTime);

    QDateTime utc(date, time, Qt::UTC);
    // Group 9 is the offset's sign; it is empty for "Z", where the value is already UTC.
    if (!match.capturedView(9).isEmpty()) {
        const int offsetHours = number(match, 10), offsetMinutes = number(match, 11);
        if (offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        // For 08:30+08:00 the sign is 1, so 28800 seconds are taken off and the result is 00:30
        // UTC.
        const int sign = match.capturedView(9) == u"-" ? -1 : 1;
        // the wall-clock value minus its offset is the instant in UTC
        utc = utc.addSecs(-sign * (offsetHours * 3600 + offsetMinutes * 60));
    }
    return utc;
}

QString formatStorageDateTime(const QDateTime &value)
{
    QString text = value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (value.timeSpec() == Qt::UTC)
        text += u'Z';
    return text;
}

} // namespace ravo::models
