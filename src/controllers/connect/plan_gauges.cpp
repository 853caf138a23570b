#include "controllers/connect/plan_gauges.h"

#include "util/human_duration.h"
#include "util/human_size.h"

#include <QRegularExpression>

#include <algorithm>
#include <chrono>

namespace ravo {

namespace {
constexpr qint64 daySeconds = 86400;
constexpr qint64 monthDays = 30;

double clampedShare(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// Short plans count down by the second; from a month on the ring only moves over the
// last 30 days.
double timeRing(qint64 totalSeconds, qint64 remainingSeconds)
{
    if (totalSeconds > 0 && totalSeconds < monthDays * daySeconds)
        return clampedShare(1.0 - double(remainingSeconds) / double(totalSeconds));
    const qint64 days = remainingSeconds / daySeconds;
    return days < monthDays ? clampedShare(double(monthDays - days) / monthDays) : 0.0;
}
} // namespace

AmountParts splitAmount(const QString &text)
{
    static const QRegularExpression unitStart(QStringLiteral("(?<=\\d)(?=[^\\d.])"));
    const QRegularExpressionMatch match = unitStart.match(text);
    if (!match.hasMatch())
        return {text, QString()};
    return {text.left(match.capturedStart()), text.mid(match.capturedStart())};
}

QuotaGauge quotaGauge(const std::optional<models::UserPlan> &plan)
{
    if (!plan)
        return {};
    QuotaGauge gauge;
    gauge.visible = true;
    gauge.ring = plan->dataQuota() > 0 ? clampedShare(plan->used()) : 0.0;
    gauge.remaining = splitAmount(toHumanSize(plan->available()));
    return gauge;
}

TimeGauge timeGauge(const std::optional<models::UserPlan> &plan, const QDateTime &now)
{
    if (!plan)
        return {};
    TimeGauge gauge;
    gauge.visible = true;
    if (plan->duration() == -1) {
        gauge.status = QStringLiteral("無期限");
        return gauge;
    }
    if (plan->hasExpired(now)) {
        gauge.status = plan->type() == models::PlanType::trial ? QStringLiteral("試用已結束") : QStringLiteral("會員已過期");
        return gauge;
    }
    gauge.ticking = true;
    const qint64 remaining = plan->expiresAt() ? std::max<qint64>(0, now.secsTo(*plan->expiresAt()))
                                               : plan->duration();
    const HumanParts parts = toHumanParts(std::chrono::seconds(remaining));
    gauge.remaining = {parts.number, parts.unit};
    gauge.planName = plan->name();
    gauge.ring = timeRing(plan->duration(), remaining);
    return gauge;
}

} // namespace ravo
