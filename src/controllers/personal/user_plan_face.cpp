/*
 * Converts a plan into the finished texts and flags of a card, with now passed in so that expiry
 * is judged against the caller's clock.
 */
#include "controllers/personal/user_plan_face.h"

#include "util/datetime.h"
#include "util/human_duration.h"
#include "util/human_size.h"

#include <algorithm>

namespace ravo {

namespace {
QString dateTime(const QDateTime &value)
{
    return toLocalString(value.toLocalTime());
}

// An end date wins over the duration; without one, a negative duration means no limit and anything
// else is read as seconds, so 2592000 is 30 days.
QString validityText(const models::UserPlan &plan)
{
    if (plan.expiresAt())
        return dateTime(*plan.expiresAt());
    if (plan.duration() < 0)
        return QStringLiteral("無期限");
    return toHuman(std::chrono::seconds(plan.duration()));
}
} // namespace

UserPlanFace UserPlanFace::of(const models::UserPlan &plan, const QDateTime &now)
{
    UserPlanFace face;
    face.name = plan.name();
    face.validity = validityText(plan);
    face.expired = plan.hasExpired(now);
    // Needs expired first, as an expired plan is not active even in state 0; the reset text below
    // depends on it.
    face.active = !face.expired && plan.state() == 0;
    face.devices = QString::number(plan.maxDevices()) + QStringLiteral("台設備");
    if (face.active && plan.dataNextResetAt())
        face.reset = QStringLiteral("於 ") + dateTime(*plan.dataNextResetAt()) + QStringLiteral(" 重置");
    face.hasQuota = plan.dataQuota() > 0;
    if (face.hasQuota) {
        const qint64 quota = plan.dataQuota();
        // Overuse is capped: 1.2 becomes 1.0.
        face.progress = std::min(1.0, plan.used());
        // Against the quota, so an amount just short of it never reads as the quota itself.
        face.used = QStringLiteral("已用 ") + toHumanSize(plan.dataUsed(), quota);
        face.remaining = QStringLiteral("剩餘 ") + toHumanSize(plan.available(), quota) + QStringLiteral(" / 共 ")
                         + toHumanSize(quota);
    }
    return face;
}

} // namespace ravo
