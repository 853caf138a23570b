#pragma once
// Module "users": account, session, plans and devices.
#include "models/device.h"
#include "models/redeem_result.h"
#include "models/session.h"
#include "models/user_plan.h"
#include "models/user_profile.h"
#include "rpc/ravo.h"

namespace ravo::rpc {

class UserProxy : public RavoModule {
public:
    explicit UserProxy(RavoDio &dio);

    QCoro::Task<QList<models::UserPlan>> plans(bool forceRefresh = true) const;
    // type 0 binds an e-mail (signed in); 1 resets a password (sent without the session)
    QCoro::Task<> sendCode(const QString &email, int type) const;
    QCoro::Task<> confirmCode(const QString &email, const QString &code, int type) const;
    QCoro::Task<> bindInviter(const QString &inviterCode) const;
    QCoro::Task<models::UserProfile> info() const;
    QCoro::Task<models::Session> login(const QString &username, const QString &password) const;
    // Asks the service for this device's identifier; sent without the session.
    QCoro::Task<QString> udid(const QString &fingerprint) const;
    QCoro::Task<models::Session> resetPasswordByEmail(const QString &email, const QString &newPassword) const;
    QCoro::Task<models::Session> loginByTradeNo(const QString &tradeNo) const;
    QCoro::Task<models::Session> resetPasswordByTradeNo(const QString &tradeNo, const QString &newPassword) const;
    // `password` is the old one, given only when the account has a password
    QCoro::Task<models::Session> changePassword(const QString &newPassword,
                                                const std::optional<QString> &password) const;
    QCoro::Task<models::RedeemResult> redeemCode(const QString &code) const;
    QCoro::Task<> logout() const;
    QCoro::Task<> deleteDevice(qint64 deviceId) const;
    QCoro::Task<QList<models::Device>> devices(bool forceRefresh = false) const;
    // users.register: a new or re-found account bound to this device
    QCoro::Task<models::Session> registerAccount() const;

private:
    QCoro::Task<models::Session> session(const QString &method, Params params) const;
    QCoro::Task<> command(const QString &method, Params params, bool auth = true) const;
};

} // namespace ravo::rpc
