#include "services/user_service.h"

#include "core/navigator.h"
#include "core/registry.h"
#include "core/route_names.h"
#include "models/coupon_face.h"
#include "models/user_profile.h"
#include "rpc/coupon.h"
#include "rpc/user.h"
#include "services/open_alert.h"
#include "services/setting_service.h"
#include "util/spawn.h"

#include <array>

namespace ravo {

namespace {
const QString usernameKey = QStringLiteral("username");
const QString emailKey = QStringLiteral("email");
const QString passwordSetKey = QStringLiteral("passwordSet");
const QString inviteCodeKey = QStringLiteral("inviteCode");
const QString inviterCodeKey = QStringLiteral("inviterCode");
const QString levelKey = QStringLiteral("userLevel");
const QString currentPlanKey = QStringLiteral("current_plan");
const QString latestCouponKey = QStringLiteral("latest_coupon");

// The six writes start together; the store shows each at once, persisting follows.
QCoro::Task<> saveProfile(SettingService &settings, QString username, QString email, bool passwordSet,
                          QString inviteCode, QString inviterCode, int level)
{
    // A QCoro task starts running when it is created, so filling the array sets all six writes
    // going before the first one is awaited.
    std::array<QCoro::Task<bool>, 6> writes{settings.setString(usernameKey, username),      settings.setString(emailKey, email),
                   settings.setBool(passwordSetKey, passwordSet),  settings.setString(inviteCodeKey, inviteCode),
                   settings.setString(inviterCodeKey, inviterCode), settings.setInt(levelKey, level)};
    for (auto &write : writes)
        co_await std::move(write);
}
} // namespace

UserService::UserService(SettingService &settings, RavoDio &dio) : m_settings(settings), m_dio(dio) {}

std::unique_ptr<UserService> UserService::create(SettingService &settings, RavoDio &dio)
{
    std::unique_ptr<UserService> user(new UserService(settings, dio));
    user->m_username = settings.getString(usernameKey).value_or(QString());
    user->m_email = settings.getString(emailKey).value_or(QString());
    user->m_passwordSet = settings.getBool(passwordSetKey).value_or(false);
    user->m_inviteCode = settings.getString(inviteCodeKey).value_or(QString());
    user->m_inviterCode = settings.getString(inviterCodeKey).value_or(QString());
    user->m_level = int(settings.getInt(levelKey).value_or(-1));
    return user;
}

// A field the profile lacks keeps its old value, while one that is present overwrites it even when
// empty. A profile carrying only level 3 changes m_level alone, yet save still writes all six
// settings.
void UserService::update(const models::UserProfile &profile)
{
    if (profile.username)
        m_username = *profile.username;
    if (profile.email)
        m_email = *profile.email;
    if (profile.inviteCode)
        m_inviteCode = *profile.inviteCode;
    if (profile.inviterCode)
        m_inviterCode = *profile.inviterCode;
    if (profile.passwordSet)
        m_passwordSet = *profile.passwordSet;
    if (profile.level)
        m_level = *profile.level;
    emit profileChanged();
    save();
}

// Saving the cleared members overwrites the previous account's profile in the settings. The stored
// plan is not touched here; forgetStoredPlan removes it.
void UserService::reset()
{
    m_username.clear();
    m_email.clear();
    m_inviteCode.clear();
    m_inviterCode.clear();
    m_passwordSet = false;
    m_level = -1;
    m_plans.clear();
    emit profileChanged();
    emit plansChanged();
    save();
}

void UserService::save()
{
    // The coroutine takes the values by copy, so a later update or reset does not alter a save
    // already running.
    spawn(saveProfile(m_settings, m_username, m_email, m_passwordSet, m_inviteCode, m_inviterCode, m_level),
          QStringLiteral("save the profile"));
}

QCoro::Task<bool> UserService::updateInfo()
{
    const models::UserProfile profile = co_await rpc::UserProxy(m_dio).info();
    update(profile);
    co_return true;
}

QCoro::Task<bool> UserService::updatePlans(bool forceRefresh)
{
    QList<models::UserPlan> plans = co_await rpc::UserProxy(m_dio).plans(forceRefresh);
    m_plans = std::move(plans);
    emit plansChanged();

    const std::optional<QString> stored = m_settings.getUserString(currentPlanKey);
    if (const auto plan = currentPlan()) {
        const QString text = plan->toString();
        if (stored != text)
            co_await m_settings.setUserString(currentPlanKey, text);
    } else if (stored) {
        co_await m_settings.setUserString(currentPlanKey, std::nullopt);
    }
    co_return true;
}

QCoro::Task<> UserService::forgetStoredPlan()
{
    co_await m_settings.setUserString(currentPlanKey, std::nullopt);
}

std::optional<models::UserPlan> UserService::currentPlan() const
{
    for (const models::UserPlan &plan : m_plans) {
        if (plan.state() == 0)
            return plan;
    }
    return std::nullopt;
}

std::optional<models::UserPlan> UserService::currentPlanWithCache() const
{
    if (auto plan = currentPlan())
        return plan;
    const std::optional<QString> stored = m_settings.getUserString(currentPlanKey);
    return stored ? models::UserPlan::fromStorage(*stored) : std::nullopt;
}

QCoro::Task<> UserService::checkCoupons(Registry &registry)
{
    const qint64 last = m_settings.getUserInt(latestCouponKey).value_or(0);
    const models::CouponCheck check = co_await rpc::CouponProxy(m_dio).check(last);
    if (check.id > last)
        co_await m_settings.setUserInt(latestCouponKey, check.id);
    if (check.coupons.isEmpty())
        co_return;

    QVariantList coupons;
    for (const models::Coupon &coupon : check.coupons)
        coupons << models::CouponFace::card(coupon, QDateTime::currentDateTimeUtc());
    AppAlertDialog::Options dialog;
    dialog.okLabel = QStringLiteral("查看");
    dialog.cancelLabel = QStringLiteral("關閉");
    dialog.onOk = [&registry] {
        AppAlertDialog::closeTop(true);
        if (auto *navigator = registry.find<Navigator>())
            navigator->go(routes::personalCoupons);
    };
    // The coupon cards of the coupons screen, in a list that scrolls from the fourth on.
    dialog.contentComponent = QUrl(QStringLiteral("qrc:/Ravo/qml/pages/widget/CouponListDialog.qml"));
    dialog.contentProperties = {{QStringLiteral("coupons"), coupons},
                                {QStringLiteral("listWidth"), 450},
                                {QStringLiteral("listHeight"), couponListHeight(int(coupons.size()))},
                                {QStringLiteral("spacing"), 14}};
    openAlert(QString(), std::move(dialog));
}

// At 92 per card, two cards give 184 and three give 276; from four on the height is fixed at 230,
// which is 2.5 times 92.
int UserService::couponListHeight(int count)
{
    constexpr int cardHeight = 92;
    // Up to three cards show whole; more show two and a half, hinting at the scroll.
    return count <= 3 ? cardHeight * count : 230;
}

} // namespace ravo
