/*
 * Holds the account rules on top of the Store, which owns all the data; Accounts itself has no
 * state but the reference. Signing in goes through openSession(), which also records the device,
 * and later calls are matched to a user by sessionUser(). Paying goes through markPaid(), which
 * uses up the coupon, passes the plan to grantPlan() and rewards the inviter. Nothing here saves
 * to disk, so that is left to the caller.
 */
#include "state/accounts.h"

#include "state/secrets.h"
#include "state/time_text.h"

namespace ravo::service {

User &Accounts::createUser()
{
    const QDateTime at = now();
    User user;
    user.id = _store.nextId("user");
    // The offset gives eight-digit names: id 7 becomes "10000007".
    user.username = QString::number(10000000 + user.id);
    // Draws again until no other user has the code, because inviters are looked up by it.
    do {
        user.inviteCode = secrets::randomCode(6);
    } while (_store.userByInviteCode(user.inviteCode));
    user.createdAt = at;
    // A new account can try every line for three days.
    UserPlan trial;
    trial.type = kTrial;
    trial.duration = 3 * 86400;
    trial.dataQuota = 2 * kGiB;
    trial.maxDevices = 1;
    trial.expiresAt = at.addDays(3);
    trial.dataNextResetAt = at.addDays(3);
    user.plans.append(trial);
    // Returns the stored copy, so the caller's changes reach the store.
    return _store.users[user.id] = user;
}

void Accounts::welcome(const User &user)
{
    grantCoupon(user.id, 0, "1050", QStringLiteral("新用戶立減券"), 2990, 30);
    grantCoupon(user.id, 1, "85", QStringLiteral("新用戶85折券"), 0, 7);
}

// The store keeps just the hash of the token. The returned string is the one chance to hand the
// token to the client, as it cannot be read back later.
QString Accounts::openSession(User &user, const DeviceInfo &device)
{
    const QString token = secrets::randomHex(24);
    _store.sessions[secrets::tokenHash(token)] = Session{secrets::tokenHash(token), user.id, device.udid};
    touchDevice(user, device);
    return token;
}

User *Accounts::sessionUser(int userId, const QString &token)
{
    if (token.isEmpty() || userId <= 0)
        return nullptr;
    auto it = _store.sessions.find(secrets::tokenHash(token));
    // The token must belong to the claimed user: a valid token sent with another user's id is
    // refused.
    if (it == _store.sessions.end() || it->second.userId != userId)
        return nullptr;
    return _store.user(userId);
}

void Accounts::endSession(const QString &token)
{
    _store.sessions.erase(secrets::tokenHash(token));
}

// Without a udid all sessions of the user end, with one just those of that device. Returns how
// many were removed.
int Accounts::endSessions(int userId, const std::optional<QString> &udid)
{
    int ended = 0;
    for (auto it = _store.sessions.begin(); it != _store.sessions.end();) {
        if (it->second.userId == userId && (!udid || it->second.udid == *udid)) {
            // erase() returns the next element, so the iterator is advanced by hand only when
            // nothing was erased.
            it = _store.sessions.erase(it);
            ++ended;
        } else {
            ++it;
        }
    }
    return ended;
}

void Accounts::touchDevice(User &user, const DeviceInfo &device)
{
    if (!_store.udidKnown(device.udid))
        return; // only identifiers this service issued name devices
    // A device belongs to one account at a time: the last one that signed in on it.
    for (auto &[id, other] : _store.users) {
        if (id != user.id)
            other.devices.removeIf([&](const Device &d) { return d.udid == device.udid; });
    }
    // A known device keeps its id, and an empty name in the request does not wipe the stored one.
    for (Device &known : user.devices) {
        if (known.udid == device.udid) {
            known.updatedAt = now();
            if (!device.name.isEmpty())
                known.name = device.name;
            return;
        }
    }
    Device added;
    added.id = _store.nextId("device");
    added.udid = device.udid;
    added.name = device.name.isEmpty() ? QStringLiteral("未知設備") : device.name;
    added.platform = device.platform;
    added.updatedAt = now();
    user.devices.append(added);
}

std::optional<int> Accounts::accountOfDevice(const QString &udid) const
{
    for (const auto &[id, user] : _store.users) {
        for (const Device &device : user.devices) {
            if (device.udid == udid)
                return id;
        }
    }
    return std::nullopt;
}

// Extends a running plan of the same type or adds a new one. An extension changes the expiry and
// duration but keeps the plan's quota and device limit.
void Accounts::grantPlan(User &user, int type, int days, int dataQuotaGb, int maxDevices)
{
    const QDateTime at = now();
    endExpiredPlans(user);
    for (UserPlan &plan : user.plans) {
        if (plan.type == type && plan.inForce(at)) {
            // Days are added to the current expiry, not to today: a plan ending on 10 June plus 30
            // days ends on 10 July. Without an expiry the count starts now.
            plan.expiresAt = plan.expiresAt ? plan.expiresAt->addDays(days) : std::optional(at.addDays(days));
            plan.duration += qint64(days) * 86400;
            return;
        }
    }
    // A paid plan replaces a running trial.
    for (UserPlan &plan : user.plans) {
        if (plan.type == kTrial)
            plan.state = 2;
    }
    UserPlan plan;
    plan.type = type;
    plan.duration = qint64(days) * 86400;
    plan.dataQuota = qint64(dataQuotaGb) * kGiB;
    plan.maxDevices = maxDevices;
    plan.expiresAt = at.addDays(days);
    // A quota of 0 gets no reset date. Otherwise the first reset comes after 30 days or at the
    // plan's end if sooner: day 7 for a 7-day plan, day 30 for a yearly one.
    if (dataQuotaGb > 0)
        plan.dataNextResetAt = at.addDays(std::min(days, 30));
    user.plans.prepend(plan);
}

void Accounts::markPaid(Order &order)
{
    // Makes a repeated payment notice harmless: no second plan and no second reward.
    if (order.state == kOrderPaid)
        return;
    order.state = kOrderPaid;
    // A couponId of 0 means the order used no coupon.
    if (auto it = _store.coupons.find(order.couponId); order.couponId && it != _store.coupons.end()) {
        it->second.state = kCouponUsed;
        it->second.updatedAt = now();
    }
    User *buyer = _store.user(order.userId);
    const Plan *plan = _store.plan(order.planId);
    if (!buyer || !plan)
        return;
    grantPlan(*buyer, plan->type, plan->validity, plan->dataQuotaGb, plan->maxDevices);
    if (User *inviter = buyer->inviterCode.isEmpty() ? nullptr : _store.userByInviteCode(buyer->inviterCode))
        inviter->rewards += 7;
}

void Accounts::endExpiredPlans(User &user)
{
    const QDateTime at = now();
    for (UserPlan &plan : user.plans) {
        // Only plans in state 0 are moved to 2, and an expiry equal to the current time already
        // counts as over. Plans without an expiry stay as they are.
        if (plan.state == 0 && plan.expiresAt && *plan.expiresAt <= at)
            plan.state = 2;
    }
}

void Accounts::grantCoupon(int userId, int type, const QString &discount, const QString &title, int amount, int days)
{
    Coupon coupon;
    coupon.id = _store.nextId("coupon");
    coupon.userId = userId;
    coupon.type = type;
    coupon.discount = discount;
    coupon.title = title;
    coupon.amount = amount;
    coupon.updatedAt = now();
    coupon.expiresAt = now().addDays(days);
    _store.coupons[coupon.id] = coupon;
}

QJsonObject sessionApi(const QString &token, int userId)
{
    return {{"token", token}, {"id", userId}};
}

} // namespace ravo::service
