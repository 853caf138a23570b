/*
 * Presents the signed-in user's profile and the personal menu to QML. It keeps no copy of the
 * profile: the getters read UserService on demand, and the service's profileChanged is passed on
 * so that bindings read again. startLoad wraps the service's updateInfo in an operation that the
 * screen can follow.
 */
#include "controllers/personal/personal_controller.h"

#include "controllers/common/screen_load.h"
#include "core/registry.h"
#include "models/plan_type.h"
#include "services/user_service.h"

namespace ravo {

namespace {

// Icon and link must be Latin-1, as QLatin1String takes them byte by byte; the title comes as a
// QString because it holds Chinese text.
QVariantMap entry(const char *icon, const QString &title, const char *link)
{
    return {{QStringLiteral("icon"), QLatin1String(icon)},
            {QStringLiteral("title"), title},
            {QStringLiteral("link"), QLatin1String(link)}};
}

} // namespace

PersonalController::PersonalController(Registry &registry, QObject *parent)
    : QObject(parent), m_registry(registry), m_user(registry.get<UserService>())
{
    connect(&m_user, &UserService::profileChanged, this, &PersonalController::profileChanged);
}

QString PersonalController::account() const
{
    return m_user.username();
}

QString PersonalController::emailText() const
{
    return m_user.email().isEmpty() ? QStringLiteral("未綁定電郵") : m_user.email();
}

int PersonalController::level() const
{
    return m_user.level();
}

QVariantList PersonalController::groups() const
{
    const QVariantList shop{entry("diamond", QStringLiteral("套餐"), "ravo:///personal/plans"),
                            entry("receipt", QStringLiteral("訂單"), "ravo:///personal/orders"),
                            entry("devices", QStringLiteral("設備"), "ravo:///personal/devices")};
    const QVariantList rewards{entry("local_activity", QStringLiteral("優惠券"), "ravo:///personal/coupons"),
                               entry("redeem", QStringLiteral("兌換碼"), "ravo:///personal/redeem")};
    QVariantList account;
    // Without a bound e-mail this group has three entries, the e-mail one first; with one it has
    // two, starting at the password entry.
    if (m_user.email().isEmpty())
        account << entry("email", QStringLiteral("綁定電郵"), "ravo:///personal/email");
    account << entry("lock", m_user.passwordSet() ? QStringLiteral("變更密碼") : QStringLiteral("設置密碼"),
                     "ravo:///personal/password")
            << entry("people", QStringLiteral("填寫邀請碼"), "ravo:///personal/inviter_code");
    return {QVariant(shop), QVariant(rewards), QVariant(account)};
}

LoadOperation *PersonalController::startLoad(bool)
{
    // updateInfo takes no refresh flag, so the argument is ignored.
    restartLoad(m_operation, m_registry, m_user.updateInfo(), this);
    emit loadChanged();
    return m_operation;
}

QString PersonalController::badgeImage(int level, bool dark)
{
    QString name;
    // A level outside the three cases returns an empty string before a path is built; lite with
    // dark false gives "qrc:/Ravo/assets/images/lite.svg".
    switch (models::PlanType(level)) {
    case models::PlanType::lite:
        name = QStringLiteral("lite");
        break;
    case models::PlanType::pro:
        name = QStringLiteral("pro");
        break;
    case models::PlanType::premium:
        name = QStringLiteral("premium");
        break;
    default:
        return {};
    }
    return QStringLiteral("qrc:/Ravo/assets/images/") + name + (dark ? QStringLiteral("_dark") : QString())
           + QStringLiteral(".svg");
}

} // namespace ravo
