/*
 * Loads what the home frame needs after sign-in and then keeps checking that the plans still cover
 * the node in use. onInit starts the one-time load and the repeating watch side by side; both
 * refresh the plans through UserService, but only updatePlans acts on the connection. The watch
 * stops in the background, and resumed() makes up for it.
 */
#include "controllers/connect/home_controller.h"

#include "controllers/connect/connect_screen.h"

#include "rpc/user.h"
#include "services/guards.h"
#include "services/node_permission.h"
#include "services/node_service.h"
#include "services/service_config.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "superio/transport.h"
#include "util/spawn.h"

#include <QPointer>

namespace ravo {

HomeController::HomeController(Registry &registry, std::chrono::milliseconds planInterval, QObject *parent)
    : QObject(parent), m_registry(registry), m_config(registry.get<ServiceConfig>())
{
    m_plansTimer.setInterval(planInterval);
    connect(&m_plansTimer, &QTimer::timeout, this, [this] { spawn(updatePlans(), QStringLiteral("plan watch")); });
}

// Defined here because destroying the unique_ptr needs the full ConnectScreen type, which the
// header only forward-declares.
HomeController::~HomeController() = default;

UserService *HomeController::user() const
{
    return m_registry.find<UserService>();
}

void HomeController::setConnectScreen(std::unique_ptr<ConnectScreen> screen)
{
    m_connectScreen = std::move(screen);
    connect(m_connectScreen.get(), &ConnectScreen::drawerToggleRequested, this, &HomeController::toggleDrawer);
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
    // A second start() would restart the running interval and delay the next check.
    if (!m_plansTimer.isActive())
        m_plansTimer.start();
}

void HomeController::paused()
{
    m_plansTimer.stop();
}

void HomeController::resumed()
{
    // The timer was stopped in the background, so the plans are checked right away instead of
    // after another full interval.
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

QCoro::Task<> HomeController::load()
{
    // The controller can be destroyed while this coroutine is suspended. The references are copied
    // to locals up front, and no member is touched after an await until self has been checked;
    // past the version check, only locals are used.
    QPointer<HomeController> self(this);
    Registry &registry = m_registry;
    ServiceConfig &config = m_config;
    co_await config.load();

    auto &user = registry.get<UserService>();
    co_await user.updateInfo();
    co_await user.updatePlans();
    if (!self)
        co_return;
    if (m_versionCheck)
        co_await m_versionCheck();
    // Spawned, not awaited, so the coupon check doesn't hold up the plan comparison.
    spawn(user.checkCoupons(registry), QStringLiteral("coupon check"));

    spawn(config.loadPlanCompare(), QStringLiteral("plan comparison"));
}

QCoro::Task<> HomeController::updatePlans()
{
    Registry &registry = m_registry;
    auto &user = registry.get<UserService>();
    co_await requestGuard(sessionGuard(registry, user.updatePlans()), true);
    auto *vpn = registry.find<VpnService>();
    auto *nodes = registry.find<NodeService>();
    // With no connection up there is nothing to end, so the permission check is skipped.
    if (!vpn || !nodes || vpn->isStopped())
        co_return;
    if (!checkNodePermission(registry, nodes->current()))
        spawn(vpn->disconnect(), QStringLiteral("disconnect: plan no longer allows the node"));
}

void HomeController::logout()
{
    // The service call is started before the local sign-out but not waited for, so a slow or
    // failing answer can't keep the user signed in here.
    spawn(rpc::UserProxy(superio::dioOf(m_registry)).logout(), QStringLiteral("logout call"));
    spawn(sessionLogout(m_registry, true), QStringLiteral("sign out"));
}

} // namespace ravo
