/*
 * Turns account and catalogue records into the JSON the API sends, and works out what a user's
 * plans and coupons are worth at a given moment. The caller passes that moment in, so several
 * checks can share one instant. The plan checks build on each other: profileApi() asks level(),
 * which asks currentPlan(), which tries inForce() on the plans in list order. Nothing here changes
 * a record.
 */
#include "state/records.h"

#include "state/time_text.h"

#include <cmath>

namespace ravo::service {

// The comparison is strict, so a plan has already ended at its expiry instant; without expiresAt
// only state can end it.
bool UserPlan::inForce(const QDateTime &at) const
{
    return state == 0 && (!expiresAt || *expiresAt > at);
}

QJsonObject UserPlan::toApi() const
{
    QJsonObject json{
        {"type", type},
        {"duration", duration},
        {"dataQuota", double(dataQuota)},
        {"dataUsed", double(dataUsed)},
        {"maxDevices", maxDevices},
        {"state", state},
    };
    // Unset dates are sent as null, so both keys are present in every reply.
    json["dataNextResetAt"] = dataNextResetAt ? QJsonValue(isoUtc(*dataNextResetAt)) : QJsonValue();
    json["expiresAt"] = expiresAt ? QJsonValue(isoUtc(*expiresAt)) : QJsonValue();
    return json;
}

// The result points into plans and goes stale once that list changes. It is null when no plan is
// in force.
const UserPlan *User::currentPlan(const QDateTime &at) const
{
    for (const UserPlan &plan : plans) {
        if (plan.inForce(at))
            return &plan;
    }
    return nullptr;
}

// Only the current plan counts: a trial in force listed ahead of a PRO in force gives 0, not kPro.
int User::level(const QDateTime &at) const
{
    const UserPlan *plan = currentPlan(at);
    if (plan && (plan->type == kPro || plan->type == kPremium || plan->type == kLite))
        return plan->type;
    return 0;
}

QJsonObject User::profileApi(const QDateTime &at) const
{
    return {
        {"username", username},
        {"email", email},
        {"inviteCode", inviteCode},
        {"inviterCode", inviterCode},
        {"passwordSet", passwordSet()},
        {"level", level(at)},
    };
}

int Coupon::discountFor(int price, const QDateTime &at) const
{
    if (state != kCouponUnused || expiresAt <= at || price < amount)
        return 0;
    bool ok = false;
    const int value = discount.toInt(&ok);
    if (!ok || value < 0)
        return 0;
    // Capped at the price, so a fixed coupon can bring an order to zero but not below.
    if (type == 0)
        return std::min(value, price);
    // Here the value is the percentage still to pay: "85" on 1990 takes off floor(15 * 1990 / 100)
    // = 298, leaving 1692.
    return int(std::floor((100.0 - value) * price / 100.0));
}

QJsonObject Coupon::toApi() const
{
    return {
        {"id", id},
        {"type", type},
        {"state", state},
        {"title", title},
        {"discount", discount},
        {"updatedAt", isoUtc(updatedAt)},
        {"expiresAt", isoUtc(expiresAt)},
        {"amount", amount},
    };
}

QJsonObject Order::toApi() const
{
    return {
        {"id", id},
        {"name", name},
        {"amount", amount},
        {"createdAt", isoUtc(createdAt)},
        {"state", state},
        {"type", type},
    };
}

QJsonObject TicketResponse::toApi() const
{
    return {{"id", id}, {"type", type}, {"content", content}, {"createdAt", displayTime(createdAt)}};
}

QJsonObject Ticket::toApi() const
{
    return {
        {"ticketId", ticketId},
        {"title", title},
        {"content", content},
        {"state", state},
        {"createdAt", displayTime(createdAt)},
        {"updatedAt", displayTime(updatedAt)},
    };
}

// An unprobed node is sent with an empty address and port 0, whatever the record holds.
QJsonObject Node::toApi(const QString &assetBase) const
{
    return {
        {"id", id},
        {"type", type},
        {"name", name},
        {"region", region},
        {"nodeId", nodeId},
        {"address", probed ? address : QString()},
        {"port", probed ? port : 0},
        {"features", features},
        {"iconUri", icon.isEmpty() ? QJsonValue() : QJsonValue(assetBase + "/assets/icons/" + icon + ".png")},
        {"new", isNew},
        {"planType", planType},
    };
}

QJsonObject Plan::toApi() const
{
    // dataQuota is in GB here, while UserPlan::toApi() sends bytes under the same key.
    QJsonObject json{
        {"id", id},
        {"type", type},
        {"name", name},
        {"dataQuota", dataQuotaGb},
        {"maxDevices", maxDevices},
        {"validity", validity},
        {"price", price},
        {"listPrice", listPrice},
        {"recommended", recommended},
    };
    json["label"] = label ? QJsonValue(*label) : QJsonValue();
    return json;
}

} // namespace ravo::service
