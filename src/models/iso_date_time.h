#pragma once
// ISO-8601 date-times as the service writes them, and the storage form of kept records.
#include <QDateTime>
#include <QStringView>

#include <optional>

namespace ravo::models {

// Accepts a date ("2024-03-01"), optionally followed by "T" or a space and a time of
// hours and minutes, optional seconds and fraction, and an optional zone ("Z", "+08",
// "+0800", "+08:00"). A value with a zone becomes UTC; one without stays local time.
// Fractions finer than milliseconds are dropped. Anything else, or an impossible date
// or time, gives none.
std::optional<QDateTime> parseIsoDateTime(QStringView text);

// "2024-03-01 08:30:00.000", with "Z" appended for a UTC value. Read back by
// parseIsoDateTime.
QString formatStorageDateTime(const QDateTime &value);

} // namespace ravo::models
