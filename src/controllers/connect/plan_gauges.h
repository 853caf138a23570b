#pragma once
// What the connect screen's two gauges show for the user's plan: the remaining
// high-speed data and the remaining time, as texts and ring values (0 to 1).
#include "models/user_plan.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace ravo {

// A gauge's centre figure: the number in large type, the unit beside it in smaller type.
struct AmountParts
{
    QString number;
    QString unit;
    bool operator==(const AmountParts &) const = default;
};

// "1.5GB" → "1.5" and "GB": split where a digit is followed by a character that is
// neither a digit nor a point. Text without such a place is all number.
AmountParts splitAmount(const QString &text);

struct QuotaGauge
{
    bool visible = false; // without a plan the gauge keeps its place but shows nothing
    double ring = 0;      // share of the quota used
    AmountParts remaining;
    bool operator==(const QuotaGauge &) const = default;
};

QuotaGauge quotaGauge(const std::optional<models::UserPlan> &plan);

struct TimeGauge
{
    bool visible = false;
    // Unlimited and expired plans show one word ("無期限", "試用已結束", "會員已過期")
    // instead of a count; empty while counting.
    QString status;
    AmountParts remaining;
    QString planName;
    double ring = 0;
    // The count moves with the clock, so the screen refreshes it (every 30 s).
    bool ticking = false;
    bool operator==(const TimeGauge &) const = default;
};

TimeGauge timeGauge(const std::optional<models::UserPlan> &plan,
                    const QDateTime &now = QDateTime::currentDateTimeUtc());

} // namespace ravo
