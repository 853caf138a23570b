#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace ravo::service {

// Date-times the service sends: ISO-8601 in UTC ("2024-05-01T08:00:00Z").
QString isoUtc(const QDateTime &time);
std::optional<QDateTime> parseIso(const QString &text);
QString isoUtcOrNull(const std::optional<QDateTime> &time); // for storage: "" when absent

// Texts shown to the user as received (ticket times): local "yyyy-MM-dd HH:mm:ss".
QString displayTime(const QDateTime &time);

QDateTime now();

} // namespace ravo::service
