#pragma once

#include "state/store.h"

namespace ravo::service {

// What the identity query parameters say about the calling device.
struct DeviceInfo
{
    QString udid;
    QString name;
    int platform = 0;
};

// The account operations several modules share: accounts, sessions, devices, plans
// and paying an order.
class Accounts
{
public:
    explicit Accounts(Store &store) : _store(store) {}

    User &createUser(); // a fresh account with a three-day trial plan
    void welcome(const User &user); // the coupons a newly registered account gets
    QString openSession(User &user, const DeviceInfo &device); // returns the new token
    User *sessionUser(int userId, const QString &token);
    void endSession(const QString &token);
    int endSessions(int userId, const std::optional<QString> &udid = std::nullopt);
    void touchDevice(User &user, const DeviceInfo &device);
    std::optional<int> accountOfDevice(const QString &udid) const;

    void grantPlan(User &user, int type, int days, int dataQuotaGb, int maxDevices);
    void markPaid(Order &order);
    void endExpiredPlans(User &user);
    void grantCoupon(int userId, int type, const QString &discount, const QString &title, int amount, int days);

    Store &store() { return _store; }

private:
    Store &_store;
};

QJsonObject sessionApi(const QString &token, int userId);

} // namespace ravo::service
