#include "rpc/user.h"

#include "rpc/result.h"

namespace ravo::rpc {

namespace {
// Given per call by plans and redeemCode; the module itself has no version, so the rest go to v1.
const QString kV2 = QStringLiteral("v2");
}

UserProxy::UserProxy(RavoDio &dio) : RavoModule(dio, QStringLiteral("users")) {}

QCoro::Task<models::Session> UserProxy::session(const QString &method, Params params) const
{
    // Jrpc::call takes the method name by value and the reader's path is a new string, so `method`
    // need not outlive this function.
    return mapResult(call(method, {.params = std::move(params), .noCache = true}),
                     record<models::Session>(QStringLiteral("users.") + method));
}

QCoro::Task<> UserProxy::command(const QString &method, Params params, bool auth) const
{
    // The answer is dropped, yet a refusal or transport failure still throws when the task is
    // awaited.
    return ignoreResult(call(method, {.params = std::move(params), .noCache = true}, auth));
}

QCoro::Task<QList<models::UserPlan>> UserProxy::plans(bool forceRefresh) const
{
    return mapResult(call(QStringLiteral("plans"), {.ver = kV2, .forceRefresh = forceRefresh}),
                     records<models::UserPlan>(QStringLiteral("users.plans")));
}

QCoro::Task<> UserProxy::sendCode(const QString &email, int type) const
{
    // Type 0 goes out with id and token; for other types auth is false and the query leaves both
    // out.
    return command(QStringLiteral("send_code"), {{QStringLiteral("email"), email.trimmed()}, {QStringLiteral("type"), type}},
                   type == 0);
}

QCoro::Task<> UserProxy::confirmCode(const QString &email, const QString &code, int type) const
{
    return command(QStringLiteral("confirm_code"),
                   {{QStringLiteral("email"), email}, {QStringLiteral("code"), code}, {QStringLiteral("type"), type}},
                   type == 0);
}

QCoro::Task<> UserProxy::bindInviter(const QString &inviterCode) const
{
    // The code is sent in upper case: "ab12" goes out as "AB12".
    return command(QStringLiteral("bind_inviter"), {{QStringLiteral("inviter_code"), inviterCode.toUpper()}});
}

QCoro::Task<models::UserProfile> UserProxy::info() const
{
    return mapResult(call(QStringLiteral("info"), {.noCache = true}),
                     record<models::UserProfile>(QStringLiteral("users.info")));
}

QCoro::Task<models::Session> UserProxy::login(const QString &username, const QString &password) const
{
    // Only the name is trimmed; spaces at the ends of a password may belong to it.
    return session(QStringLiteral("login"),
                   {{QStringLiteral("username"), username.trimmed()}, {QStringLiteral("password"), password}});
}

QCoro::Task<QString> UserProxy::udid(const QString &fingerprint) const
{
    // auth is false, so the query has neither id nor token, and no udid as long as AppInfo holds
    // none.
    return mapResult(call(QStringLiteral("udid"), {.params = Params{{QStringLiteral("fingerprint"), fingerprint}},
                                                   .noCache = true},
                          false),
                     [](const QJsonValue &result) {
                         // Without this test toString would quietly turn null or a number into an
                         // empty string.
                         if (!result.isString())
                             models::RecordReader::reject(QStringLiteral("users.udid"), QStringLiteral("must be text"));
                         return result.toString();
                     });
}

QCoro::Task<models::Session> UserProxy::resetPasswordByEmail(const QString &email, const QString &newPassword) const
{
    return session(QStringLiteral("reset_password_by_email"),
                   {{QStringLiteral("email"), email}, {QStringLiteral("new_password"), newPassword}});
}

QCoro::Task<models::Session> UserProxy::loginByTradeNo(const QString &tradeNo) const
{
    return session(QStringLiteral("login_by_trade_no"), {{QStringLiteral("trade_no"), tradeNo.trimmed()}});
}

QCoro::Task<models::Session> UserProxy::resetPasswordByTradeNo(const QString &tradeNo, const QString &newPassword) const
{
    return session(QStringLiteral("reset_password_by_trade_no"),
                   {{QStringLiteral("trade_no"), tradeNo.trimmed()}, {QStringLiteral("new_password"), newPassword}});
}

QCoro::Task<models::Session> UserProxy::changePassword(const QString &newPassword,
                                                       const std::optional<QString> &password) const
{
    Params params{{QStringLiteral("new_password"), newPassword}};
    // An absent password leaves the field out, while an empty one is sent as an empty field. Both
    // names are on isSecret's list and so masked in the log.
    if (password)
        params.append({QStringLiteral("password"), *password});
    return session(QStringLiteral("change_password"), std::move(params));
}

QCoro::Task<models::RedeemResult> UserProxy::redeemCode(const QString &code) const
{
    return mapResult(call(QStringLiteral("redeem_code"),
                          {.params = Params{{QStringLiteral("redeem_code"), code.toUpper()}}, .ver = kV2, .noCache = true}),
                     record<models::RedeemResult>(QStringLiteral("users.redeem_code")));
}

QCoro::Task<> UserProxy::logout() const
{
    // Goes past command, which always sets params and would send an empty form body; this request
    // has no body.
    return ignoreResult(call(QStringLiteral("logout"), {.noCache = true}));
}

QCoro::Task<> UserProxy::deleteDevice(qint64 deviceId) const
{
    return command(QStringLiteral("delete_device"), {{QStringLiteral("device_id"), deviceId}});
}

QCoro::Task<QList<models::Device>> UserProxy::devices(bool forceRefresh) const
{
    return mapResult(call(QStringLiteral("devices"), {.forceRefresh = forceRefresh}),
                     records<models::Device>(QStringLiteral("users.devices")));
}

QCoro::Task<models::Session> UserProxy::registerAccount() const
{
    // No params here either, so session is not used; the service gets only the identity in the
    // query.
    return mapResult(call(QStringLiteral("register"), {.noCache = true}),
                     record<models::Session>(QStringLiteral("users.register")));
}

} // namespace ravo::rpc
