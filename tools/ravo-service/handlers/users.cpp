// Module "users": devices, accounts, sessions, e-mail codes, recovery, invitations, redeem codes.
#include "api/rpc_router.h"
#include "handlers/handlers.h"
#include "state/secrets.h"
#include "state/time_text.h"

#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcUsers, "ravo.service.users")

namespace ravo::service {
namespace {

// Codes and grants are compared by age against these when used; nothing here removes them when the
// time is up.
constexpr int kCodeResendSeconds = 60;
constexpr int kCodeValidSeconds = 600;
constexpr int kResetGrantSeconds = 600;

// The pattern checks only the rough shape: text, one @, and a dot with text on both sides after
// it, with no whitespace. Letter case is kept in the result; callers lower it themselves for store
// keys.
QString emailParam(RpcCall &call)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    const QString email = call.text("email").trimmed();
    if (!pattern.match(email).hasMatch())
        refuse(-400, QStringLiteral("電郵地址格式錯誤"));
    return email;
}

// Type 0 binds an address to the signed-in user. Types 1 and 2 both work on an already bound
// address and are handled alike, but a code sent for one does not confirm the other.
int codeType(RpcCall &call)
{
    const qint64 type = call.integer("type");
    if (type < 0 || type > 2)
        refuse(-400, QStringLiteral("參數格式錯誤: type 應為 0、1 或 2"));
    return int(type);
}

// The password is not trimmed, so spaces count towards the 6 to 16 characters and become part of
// it.
QString newPasswordParam(RpcCall &call)
{
    const QString password = call.text("new_password");
    if (password.size() < 6 || password.size() > 16)
        refuse(-400, QStringLiteral("密碼長度須為6至16位"));
    return password;
}

// Binding (type 0) needs the signed-in user; the e-mail must be new to both.
User &userForBinding(RpcCall &call, const QString &email)
{
    // The methods that lead here are registered as open, so for binding the signed-in user is
    // obtained by this call and not through the router's session access.
    User &user = call.user();
    if (!user.email.isEmpty())
        refuse(-401, QStringLiteral("已經設置了電郵"));
    if (call.store().userByEmail(email))
        refuse(-406, QStringLiteral("此電郵已存在"));
    return user;
}

void requireBoundEmail(RpcCall &call, const QString &email)
{
    if (!call.store().userByEmail(email))
        refuse(-401, QStringLiteral("電郵未綁定"));
}

// Address, type and account state are checked before the resend pause, and the stored code is
// replaced last, so a refused request leaves an earlier code usable.
QJsonValue sendCode(RpcCall &call)
{
    const QString email = emailParam(call);
    const int type = codeType(call);
    int userId = 0;
    if (type == 0)
        userId = userForBinding(call, email).id;
    else
        requireBoundEmail(call, email);

    Store &store = call.store();
    // One entry per lower-cased address, shared by all types: a new code replaces the former one
    // even if that had another type, and the 60 second pause applies across types.
    const QString key = email.toLower();
    const auto last = store.lastCodeByEmail.find(key);
    if (last != store.lastCodeByEmail.end() && last->second.sentAt.secsTo(now()) < kCodeResendSeconds)
        refuse(-403, QStringLiteral("發送過於頻繁，請稍候再試"));
    store.lastCodeByEmail[key] = EmailCode{email, secrets::randomDigits(6), type, now(), userId};
    // The log names the address and type but leaves out the code, which is kept only in the store.
    qCInfo(lcUsers).noquote() << "verification code mailed to" << email << "(type" << type << ")";
    return QJsonValue();
}

// No code, another type, a wrong code and an expired one all get the same refusal. A code aged 599
// seconds still passes, one aged 600 does not.
void checkCode(RpcCall &call, const QString &email, int type)
{
    const QString code = call.text("code").trimmed();
    Store &store = call.store();
    const auto sent = store.lastCodeByEmail.find(email.toLower());
    const bool matches = sent != store.lastCodeByEmail.end() && sent->second.type == type
        && sent->second.code == code && sent->second.sentAt.secsTo(now()) < kCodeValidSeconds;
    if (!matches)
        refuse(-403, QStringLiteral("驗證碼錯誤"));
    // Erasing makes the code single-use. The iterator is valid here, because matches is true only
    // if an entry was found.
    store.lastCodeByEmail.erase(sent);
}

QJsonValue confirmCode(RpcCall &call)
{
    const QString email = emailParam(call);
    const int type = codeType(call);
    if (type == 0) {
        // The binding conditions are checked again, since the address may have been taken or the
        // user may have bound one after the code was sent.
        User &user = userForBinding(call, email);
        checkCode(call, email, type);
        user.email = email;
    } else {
        requireBoundEmail(call, email);
        checkCode(call, email, type);
        // Nothing is reset yet: this opens a 600 second window in which resetPasswordByEmail
        // accepts the address. The key is lower-cased in both places and must stay so for the
        // grant to be found.
        call.store().resetGrantUntil[email.toLower()] = now().addSecs(kResetGrantSeconds);
    }
    return QJsonValue();
}

QJsonValue bindInviter(RpcCall &call)
{
    User &user = call.user();
    const QString code = call.text("inviter_code").trimmed().toUpper();
    User *inviter = call.store().userByInviteCode(code);
    if (!inviter)
        refuse(-404, QStringLiteral("邀請碼不存在"));
    // An inviter can be set once and cannot be the user himself. Both cases are ruled out before
    // inviteUsers is raised, so nobody is counted twice for the same user.
    if (inviter->id == user.id || !user.inviterCode.isEmpty())
        refuse(-403, QStringLiteral("無法綁定此邀請碼"));
    user.inviterCode = code;
    inviter->inviteUsers += 1;
    return QJsonValue();
}

QJsonValue login(RpcCall &call)
{
    const QString account = call.text("username").trimmed();
    const QString password = call.text("password");
    User *user = call.store().userByAccount(account);
    // Unknown account, account without a password and wrong password share one message, so the
    // caller cannot tell which it was. passwordSet is tested first, so verifyPassword never runs
    // for an account that has none.
    if (!user || !user->passwordSet() || !secrets::verifyPassword(password, user->passwordHash))
        refuse(-401, QStringLiteral("帳號或密碼錯誤"));
    return sessionApi(call.accounts().openSession(*user, call.device()), user->id);
}

QJsonValue udid(RpcCall &call)
{
    const QString fingerprint = call.text("fingerprint").trimmed();
    if (fingerprint.isEmpty() || fingerprint.size() > 256)
        refuse(-400, QStringLiteral("設備指紋無效"));
    // The subscript inserts an empty entry for a new fingerprint, and the reference lets the next
    // lines fill it in place. Later calls with the same fingerprint get the same id back.
    QString &known = call.store().udidByFingerprint[fingerprint];
    if (known.isEmpty())
        known = secrets::randomHex(16);
    return known;
}

QJsonValue resetPasswordByEmail(RpcCall &call)
{
    const QString email = call.text("email").trimmed();
    // The new password is checked before the grant is touched, so a password of the wrong length
    // does not use up the confirmation.
    const QString password = newPasswordParam(call);
    Store &store = call.store();
    User *user = store.userByEmail(email);
    if (!user)
        refuse(-404, QStringLiteral("電郵不存在"));
    const auto grant = store.resetGrantUntil.find(email.toLower());
    // The grant written by confirmCode ends exactly at its stored time; at that second it is
    // already refused.
    if (grant == store.resetGrantUntil.end() || grant->second <= now())
        refuse(-403, QStringLiteral("驗證碼已失效，請重新驗證"));
    // Each confirmed code allows one reset; another needs a new code.
    store.resetGrantUntil.erase(grant);
    user->passwordHash = secrets::hashPassword(password);
    return sessionApi(call.accounts().openSession(*user, call.device()), user->id);
}

// An order number finds its account only once the order was paid.
User &userOfPaidOrder(RpcCall &call)
{
    const QString tradeNo = call.text("trade_no").trimmed();
    const Order *order = call.store().orderByTradeNo(tradeNo);
    // Refunded orders count as well, since they had been paid. An unpaid order, an unknown number
    // and an order whose user is no longer stored all leave the pointer null and meet the same
    // refusal.
    User *user = order && (order->state == kOrderPaid || order->state == kOrderRefunded)
        ? call.store().user(order->userId)
        : nullptr;
    if (!user)
        refuse(-404, QStringLiteral("訂單不存在"));
    return *user;
}

QJsonValue loginByTradeNo(RpcCall &call)
{
    User &user = userOfPaidOrder(call);
    return sessionApi(call.accounts().openSession(user, call.device()), user.id);
}

QJsonValue resetPasswordByTradeNo(RpcCall &call)
{
    User &user = userOfPaidOrder(call);
    // newPasswordParam runs before the assignment, so a refused password leaves the old hash in
    // place.
    user.passwordHash = secrets::hashPassword(newPasswordParam(call));
    return sessionApi(call.accounts().openSession(user, call.device()), user.id);
}

QJsonValue changePassword(RpcCall &call)
{
    User &user = call.user();
    const QString password = newPasswordParam(call);
    // An account that never had a password, such as one created by registerDevice, may set its
    // first without giving an old one. Otherwise a missing old password is treated like a wrong
    // one.
    if (user.passwordSet()) {
        const auto old = call.optionalText("password");
        if (!old || !secrets::verifyPassword(*old, user.passwordHash))
            refuse(-403, QStringLiteral("密碼錯誤"));
    }
    user.passwordHash = secrets::hashPassword(password);
    // This device continues under a fresh token; the old one stops working.
    call.accounts().endSession(call.token());
    return sessionApi(call.accounts().openSession(user, call.device()), user.id);
}

// All refusals come before the first grant, and the code is marked used only after the grants, so
// a refused attempt changes nothing and the code can be tried again.
QJsonValue redeemCode(RpcCall &call)
{
    User &user = call.user();
    const QString code = call.text("redeem_code").trimmed().toUpper();
    Store &store = call.store();
    const auto it = store.redeemCodes.find(code);
    if (it == store.redeemCodes.end())
        refuse(-404, QStringLiteral("兌換碼不存在"));
    RedeemCode &redeem = it->second;
    // Zero stands for unused, which relies on no user having id 0.
    if (redeem.usedBy != 0)
        refuse(-409, QStringLiteral("此兌換碼已被使用"));
    // A code without an expiry stays valid; one whose time equals now is already expired.
    if (redeem.expiresAt && *redeem.expiresAt <= now())
        refuse(-410, QStringLiteral("此兌換碼已過期"));
    if (redeem.unpaidOnly && user.level(now()) != 0)
        refuse(-403, QStringLiteral("此兌換碼僅限未購買套餐的用戶使用"));

    if (redeem.days > 0) {
        // Quota and device limit come from the first plan on sale with the code's type, so the
        // order of plans matters if several share it. If none matches, 100 and 3 apply.
        int quota = 100;
        int devices = 3;
        for (const Plan &plan : store.plans) {
            if (plan.type == redeem.planType) {
                quota = plan.dataQuotaGb;
                devices = plan.maxDevices;
                break;
            }
        }
        call.accounts().grantPlan(user, redeem.planType, redeem.days, quota, devices);
    }
    // Independent of the days above, so one code can bring a plan, a coupon, both or just a
    // message.
    if (redeem.couponDiscount > 0)
        call.accounts().grantCoupon(user.id, 0, QString::number(redeem.couponDiscount), QStringLiteral("兌換獎勵券"), 0, 30);
    redeem.usedBy = user.id;

    // Both keys are optional; a code with neither text answers with an empty object.
    QJsonObject result;
    if (!redeem.successMessage.isEmpty())
        result["success_msg"] = redeem.successMessage;
    if (!redeem.uri.isEmpty())
        result["uri"] = redeem.uri;
    return result;
}

QJsonValue logout(RpcCall &call)
{
    // Ends only the session of this token; the device stays in the user's list.
    call.accounts().endSession(call.token());
    return QJsonValue();
}

QJsonValue deleteDevice(RpcCall &call)
{
    User &user = call.user();
    const qint64 deviceId = call.integer("device_id");
    const auto it = std::find_if(user.devices.begin(), user.devices.end(),
                                 [&](const Device &device) { return device.id == deviceId; });
    if (it == user.devices.end())
        refuse(-404, QStringLiteral("設備不存在"));
    // The device making the call is kept, because removing it would also end the session in use;
    // logout is the way to do that.
    if (it->udid == call.device().udid)
        refuse(-403, QStringLiteral("不能刪除當前設備"));
    // The udid is copied first, because erase invalidates the iterator and the value is still
    // needed to end that device's sessions.
    const QString udid = it->udid;
    user.devices.erase(it);
    call.accounts().endSessions(user.id, udid);
    return QJsonValue();
}

QJsonValue devices(RpcCall &call)
{
    const User &user = call.user();
    const QString current = call.device().udid;
    QJsonArray list;
    for (const Device &device : user.devices) {
        list.append(QJsonObject{{"id", device.id},
                                {"name", device.name},
                                {"platform", device.platform},
                                {"current", device.udid == current},
                                {"updatedAt", isoUtc(device.updatedAt)}});
    }
    return list;
}

QJsonValue registerDevice(RpcCall &call)
{
    const DeviceInfo device = call.device();
    // The udid must be one already known to the store, so a client calls the udid method first and
    // registers with its result. The text "0" is refused like an empty one.
    if (device.udid.isEmpty() || device.udid == QLatin1String("0") || !call.store().udidKnown(device.udid))
        refuse(-400, QStringLiteral("設備標識無效，請先獲取設備標識"));
    Accounts &accounts = call.accounts();
    const auto existing = accounts.accountOfDevice(device.udid);
    // A device that already has an account gets that account again; only an unknown one creates a
    // user. Registering twice therefore adds no second account and no second welcome, and isNew is
    // 1 the first time and 0 afterwards.
    User &user = existing ? *call.store().user(*existing) : accounts.createUser();
    if (!existing)
        accounts.welcome(user);
    QJsonObject session = sessionApi(accounts.openSession(user, device), user.id);
    session["isNew"] = existing ? 0 : 1;
    return session;
}

QJsonValue plans(RpcCall &call)
{
    User &user = call.user();
    // Expired plans are ended before listing, so the answer shows the state as of now and not as
    // of the last call.
    call.accounts().endExpiredPlans(user);
    QJsonArray list;
    for (const UserPlan &plan : user.plans)
        list.append(plan.toApi());
    return list;
}

} // namespace

void registerUserMethods(RpcRouter &router)
{
    const QString m = QStringLiteral("users");
    router.add("v2", m, "plans", Access::Session, plans);
    // Sending and confirming are open because types 1 and 2 serve users who cannot sign in; type 0
    // gets its user in userForBinding.
    router.add("v1", m, "send_code", Access::Open, sendCode);
    router.add("v1", m, "confirm_code", Access::Open, confirmCode);
    router.add("v1", m, "bind_inviter", Access::Session, bindInviter);
    router.add("v1", m, "info", Access::Session, [](RpcCall &call) -> QJsonValue {
        return call.user().profileApi(now());
    });
    router.add("v1", m, "login", Access::Open, login);
    router.add("v1", m, "udid", Access::Open, udid);
    router.add("v1", m, "reset_password_by_email", Access::Open, resetPasswordByEmail);
    router.add("v1", m, "login_by_trade_no", Access::Open, loginByTradeNo);
    router.add("v1", m, "reset_password_by_trade_no", Access::Open, resetPasswordByTradeNo);
    router.add("v1", m, "change_password", Access::Session, changePassword);
    router.add("v2", m, "redeem_code", Access::Session, redeemCode);
    router.add("v1", m, "logout", Access::Session, logout);
    router.add("v1", m, "delete_device", Access::Session, deleteDevice);
    router.add("v1", m, "devices", Access::Session, devices);
    router.add("v1", m, "register", Access::Open, registerDevice);
}

} // namespace ravo::service
