/*
 * Loads what the home frame needs and watches the plans while it is open. onInit() starts load()
 * and the plan timer side by side, so neither waits for the other. load() goes step by step: the
 * configuration comes first because it sets the service addresses used by the calls after it. The
 * timer and resumed() both lead to updatePlans(), which may disconnect the VPN. Coroutines here
 * can outlive the controller, so they take the registry reference before their first wait and test
 * a QPointer before using members again.
 */
#include "controllers/home_controller.h"

#include "controllers/connect_screen.h"

#include "http/transport_error.h"
#include "models/service_config.h"
#include "models/support_info.h"
#include "rpc/plan.h"
#include "rpc/system.h"
#include "rpc/user.h"
#include "services/guards.h"
#include "services/node_permission.h"
#include "services/node_service.h"
#include "services/setting_service.h"
#include "services/support_contacts.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "superio/ravo_dio.h"
#include "util/capture.h"
#include "util/logger.h"
#include "util/spawn.h"
#include "util/url.h"

#include <QCoroTimer>
#include <QPointer>

namespace ravo {

namespace {
// The type of a stored exception can be read only by throwing it again. A null pointer, meaning no
// failure, gives false.
bool isTransportFailure(const std::exception_ptr &failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const http::TransportError &) {
        return true;
    } catch (...) {
    }
    return false;
}
} // namespace

HomeController::HomeController(Registry &registry, std::chrono::milliseconds planInterval, QObject *parent)
    : QObject(parent), m_registry(registry)
{
    m_plansTimer.setInterval(planInterval);
    connect(&m_plansTimer, &QTimer::timeout, this, [this] { spawn(updatePlans(), QStringLiteral("plan watch")); });
}

HomeController::~HomeController() = default;

UserService *HomeController::user() const
{
    return m_registry.find<UserService>();
}

void HomeController::setConnectScreen(std::unique_ptr<ConnectScreen> screen)
{
    m_connectScreen = std::move(screen);
    ConnectScreen *connectScreen = m_connectScreen.get();
    // The connection below covers later changes only, so the present flag is handed over once
    // here.
    connectScreen->setServerWebsiteEnabled(m_websiteEnabled);
    connect(this, &HomeController::configChanged, connectScreen,
            [this, connectScreen] { connectScreen->setServerWebsiteEnabled(m_websiteEnabled); });
    connect(connectScreen, &ConnectScreen::drawerToggleRequested, this, &HomeController::toggleDrawer);
}

void HomeController::onInit()
{
    spawn(sessionGuard(m_registry, load()), QStringLiteral("home load"));
    startPlanWatch();
}

void HomeController::onClose()
{
    m_plansTimer.stop();
}

void HomeController::startPlanWatch()
{
    // Starting a running QTimer begins its interval anew, which would put off the next check.
    if (!m_plansTimer.isActive())
        m_plansTimer.start();
}

void HomeController::paused()
{
    m_plansTimer.stop();
}

void HomeController::resumed()
{
    // Refreshed at once, as the restarted timer first fires a full interval later, 60 seconds by
    // default.
    spawn(updatePlans(), QStringLiteral("plan refresh on resume"));
    startPlanWatch();
}

void HomeController::setDrawerOpen(bool open)
{
    if (open == m_drawerOpen)
        return;
    m_drawerOpen = open;
    emit drawerOpenChanged();
}

QVariantList HomeController::planCompareList() const
{
    QVariantList rows;
    // Wrapped as one QVariant, so each row stays a nested list for QML.
    for (const QStringList &row : m_planCompare)
        rows.append(QVariant(row));
    return rows;
}

void HomeController::setPlanCompare(QList<QStringList> rows)
{
    m_planCompare = std::move(rows);
    emit planCompareChanged();
}

QCoro::Task<> HomeController::loadConfig()
{
    std::exception_ptr failure;
    co_await capture(applyConfig(), failure);
    if (failure) {
        // Unreachable now: the address learnt last time still serves the menu.
        qCWarning(lcApp) << "service configuration unavailable";
        // With no stored address either, the official address becomes empty.
        m_officialUrl = SupportContacts(m_registry.get<SettingService>()).officialUrl().value_or(QString());
        emit configChanged();
    }
}

QCoro::Task<> HomeController::applyConfig()
{
    const models::ServiceConfig config = co_await rpc::SystemProxy().config();
    m_officialUrl = config.officialUrl;
    m_websiteEnabled = config.websiteEnabled;
    // Emptied first so that a repeated load does not add the same addresses twice.
    m_netTestUrls.clear();
    for (const QString &url : {config.ncPingUrl, config.ncDownloadUrl1, config.ncDownloadUrl2}) {
        if (!url.isEmpty())
            m_netTestUrls.append(url);
    }
    emit configChanged();
    const QStringList apis = RavoDio::fromFirstHttpUrl(config.apis.split(QLatin1Char(' ')));
    // An address that isSecureUrl() refuses is treated as if none had been sent.
    const std::optional<QString> secureUrl =
        config.secureUrl && isSecureUrl(*config.secureUrl) ? config.secureUrl : std::nullopt;
    // The new addresses must be in place before they are tested.
    co_await RavoDio::instance().updateApis(apis, secureUrl);
    co_await RavoDio::instance().forceTest();
}

QCoro::Task<> HomeController::loadSupport()
{
    SupportContacts contacts(m_registry.get<SettingService>());
    std::optional<models::SupportInfo> support;
    std::exception_ptr failure;
    // At most two attempts. A transport failure on the first resets the addresses, waits 100 ms
    // and tries again; on the second it ends the loop and is thrown below. Success or any other
    // failure leaves at the first break.
    for (int attempt = 0; attempt < 2 && !support; ++attempt) {
        // Cleared for each attempt, or a first failure would still be thrown after a second
        // attempt that succeeded.
        failure = nullptr;
        support = co_await capture(rpc::SystemProxy().support(), failure);
        if (!isTransportFailure(failure))
            break;
        if (attempt == 0) {
            // The chosen address may be the trouble: back to the built-in ones, once.
            co_await RavoDio::instance().reset();
            co_await QCoro::sleepFor(std::chrono::milliseconds(100));
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    co_await contacts.writeGroupAndEmail(support->groupUrl, support->email);
}

QCoro::Task<> HomeController::load()
{
    QPointer<HomeController> self(this);
    Registry &registry = m_registry;
    co_await loadConfig();
    if (!self)
        co_return;
    // After a failed configuration this is the address loadConfig() fell back to.
    co_await SupportContacts(registry.get<SettingService>()).writeOfficialUrl(m_officialUrl);
    co_await loadSupport();

    auto &user = registry.get<UserService>();
    co_await user.updateInfo();
    co_await user.updatePlans();
    if (!self)
        co_return;
    if (m_versionCheck)
        co_await m_versionCheck();
    // Neither the coupon check nor the plan comparison is awaited, so load() completes without
    // them.
    spawn(user.checkCoupons(registry), QStringLiteral("coupon check"));

    spawnFor(this, rpc::PlanProxy().compare(), &HomeController::setPlanCompare, QStringLiteral("plan comparison"));
}

QCoro::Task<> HomeController::updatePlans()
{
    Registry &registry = m_registry;
    auto &user = registry.get<UserService>();
    // Awaited before the permission check, which is meant to judge the current node by the
    // refreshed plans.
    co_await requestGuard(sessionGuard(registry, user.updatePlans()), true);
    auto *vpn = registry.find<VpnService>();
    auto *nodes = registry.find<NodeService>();
    // Without both services, or with the VPN already stopped, there is no connection to end.
    if (!vpn || !nodes || vpn->isStopped())
        co_return;
    if (!checkNodePermission(registry, nodes->current()))
        spawn(vpn->disconnect(), QStringLiteral("disconnect: plan no longer allows the node"));
}

void HomeController::logout()
{
    // Started before the local sign-out and not awaited, so a slow or failed call does not hold
    // the sign-out back.
    spawn(rpc::UserProxy().logout(), QStringLiteral("logout call"));
    spawn(sessionLogout(m_registry, true), QStringLiteral("sign out"));
}

} // namespace ravo
