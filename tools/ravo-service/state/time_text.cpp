/*
 * Converts date-times to and from the texts used for sending, storage and display.
 */
#include "state/time_text.h"

namespace ravo::service {

QString isoUtc(const QDateTime &time)
{
    // The Z in the pattern is copied literally, so the time must already be in UTC.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

std::optional<QDateTime> parseIso(const QString &text)
{
    // Absent and malformed texts both give nullopt, so the "" from isoUtcOrNull reads back as no
    // value.
    if (text.isEmpty())
        return std::nullopt;
    QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

QString isoUtcOrNull(const std::optional<QDateTime> &time)
{
    return time ? isoUtc(*time) : QString();
}

QString displayTime(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime now()
{
    // Whole seconds: every time the service hands out survives its own text form.
    QDateTime time = QDateTime::currentDateTimeUtc();
    // For example, 08:00:00.750 becomes 08:00:00.000.
    return time.addMSecs(-time.time().msec());
}

} // namespace ravo::service
