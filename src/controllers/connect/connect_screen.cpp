/*
 * Turns the state of the controller and services into values the connect page can bind to, and
 * turns its taps into navigation or controller calls. Getters compute their result from the
 * services on each read, so the signals matter: a change becomes visible when the signal tied to
 * that property is emitted. Two timers add updates no service announces: m_clock for the remaining
 * time and m_trafficTick for the speeds. onStateChanged and onPlanChanged are the two places where
 * a service change also starts or stops a timer.
 */
#include "controllers/connect/connect_screen.h"

#include "controllers/connect/connect_controller.h"
#include "controllers/connect/nodes_controller.h"
#include "controllers/connect/plan_gauges.h"
#include "controllers/connect/website_flow.h"
#include "core/navigator.h"
#include "core/registry.h"
#include "core/route_names.h"
#include "proxy/http_proxy.h"
#include "services/links.h"
#include "services/node_service.h"
#include "services/system_tray_service.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "services/website_shortcuts.h"
#include "util/logger.h"
#include "util/spawn.h"

namespace ravo {

namespace {
// Position of the connected text in stateTexts, so the two must stay in step.
constexpr int connectedIndex = 2;

QVariantMap partsMap(const AmountParts &parts)
{
    return {{QStringLiteral("number"), parts.number}, {QStringLiteral("unit"), parts.unit}};
}
} // namespace

// The controller and the tray are looked up with find and may be absent, so their uses are
// guarded; the other services are required and held by reference.
ConnectScreen::ConnectScreen(Registry &registry, std::chrono::milliseconds clock, QObject *parent)
    : QObject(parent),
      m_registry(registry),
      m_controller(registry.find<ConnectController>()),
      m_nodes(registry.get<NodeService>()),
      m_user(registry.get<UserService>()),
      m_vpn(registry.get<VpnService>()),
      m_website(registry.get<WebsiteShortcuts>()),
      m_tray(registry.find<SystemTrayService>())
{
    if (m_controller) {
        // The controller passes the service's state changes on, with its own.
        connect(m_controller, &ConnectController::stateChanged, this, &ConnectScreen::onStateChanged);
        connect(m_controller, &ConnectController::nodeChanged, this, &ConnectScreen::nodeChanged);
    } else {
        // Just one source is connected, either the controller or the VPN service. Listening to
        // both would run onStateChanged twice for a change the controller passes on.
        connect(&m_vpn, &VpnService::stateChanged, this, &ConnectScreen::onStateChanged);
    }
    connect(&m_vpn, &VpnService::modeChanged, this, &ConnectScreen::settingsChanged);
    connect(&m_website, &WebsiteShortcuts::changed, this, &ConnectScreen::settingsChanged);
    connect(&m_nodes, &NodeService::currentChanged, this, [this] {
        emit nodeChanged();
        emit stateChanged(); // the high-speed line follows the node
    });
    connect(&m_user, &UserService::plansChanged, this, &ConnectScreen::onPlanChanged);
    m_clock.setInterval(clock);
    connect(&m_clock, &QTimer::timeout, this, &ConnectScreen::planChanged);
    m_trafficTick.setInterval(trafficInterval);
    connect(&m_trafficTick, &QTimer::timeout, this, &ConnectScreen::sampleTraffic);
    // Run once by hand, because the connection or the plan may already be in a state whose signal
    // was emitted before this object existed.
    onStateChanged();
    onPlanChanged();
}

int ConnectScreen::stateIndex() const
{
    return m_controller ? m_controller->state() : m_vpn.stateNumber();
}

QString ConnectScreen::highSpeedText() const
{
    if (stateIndex() == connectedIndex && m_nodes.current().isHighSpeed())
        return QStringLiteral("正在消耗高速流量");
    return QString();
}

bool ConnectScreen::pending() const
{
    // Without a controller nothing counts as pending, so openWebsites still works while toggle
    // does nothing.
    return m_controller && m_controller->pending();
}

bool ConnectScreen::lookingUpNode() const
{
    return m_controller && m_controller->lookingUpNode();
}

QString ConnectScreen::nodeLookupError() const
{
    return m_controller ? m_controller->nodeLookupError() : QString();
}

void ConnectScreen::retryNodeLookup()
{
    if (m_controller)
        m_controller->updateData();
}

QVariantMap ConnectScreen::node() const
{
    return NodeService::toMap(m_nodes.current());
}

bool ConnectScreen::nodeHighSpeed() const
{
    return m_nodes.current().isHighSpeed();
}

QString ConnectScreen::modeText() const
{
    // Transparent mode is tested first and hides the smart or global choice, whatever smartMode
    // says.
    if (m_vpn.tunModeStored())
        return QStringLiteral("透明代理");
    return m_vpn.smartMode() ? QStringLiteral("智能代理") : QStringLiteral("全局代理");
}

bool ConnectScreen::websiteButtonVisible() const
{
    return m_website.shown();
}

QVariantMap ConnectScreen::quota() const
{
    const QuotaGauge gauge = quotaGauge(m_user.currentPlanWithCache());
    return {{QStringLiteral("visible"), gauge.visible},
            {QStringLiteral("ring"), gauge.ring},
            {QStringLiteral("remaining"), partsMap(gauge.remaining)}};
}

QVariantMap ConnectScreen::time() const
{
    const TimeGauge gauge = timeGauge(m_user.currentPlanWithCache());
    return {{QStringLiteral("visible"), gauge.visible},
            {QStringLiteral("status"), gauge.status},
            {QStringLiteral("remaining"), partsMap(gauge.remaining)},
            {QStringLiteral("planName"), gauge.planName},
            {QStringLiteral("ring"), gauge.ring}};
}

bool ConnectScreen::trafficShown() const
{
    // Depends on the connection alone; whether the page is visible matters to the timer, not to
    // this value.
    return stateIndex() == connectedIndex;
}

void ConnectScreen::setTrafficActive(bool active)
{
    if (active == m_trafficActive)
        return;
    m_trafficActive = active;
    updateTrafficTick();
    emit trafficChanged();
}

void ConnectScreen::updateTrafficTick()
{
    // The timer runs when the page is active and the connection is up. For example, going from
    // state 1 to 2 on a visible page finds wanted true and the timer idle, so sampling starts; a
    // repeated state 2 finds them equal and leaves the running figures alone.
    const bool wanted = m_trafficActive && trafficShown();
    if (wanted == m_trafficTick.isActive())
        return;
    if (!wanted) {
        m_trafficTick.stop();
        return;
    }
    // Nothing was sampled while the timer was off, so the meter starts over before its next
    // reading.
    m_traffic.reset();
    // Sampled at once, as the first tick comes a full second after the start.
    sampleTraffic();
    m_trafficTick.start();
}

// The counters are atomics the relay bumps: reading them takes no lock and never waits.
void ConnectScreen::sampleTraffic()
{
    const proxy::HttpProxy *engine = m_vpn.engine();
    // No engine counts as zero totals. restart() returns the milliseconds since the last sample
    // and begins the next span in one step, so a late tick is measured by its real length, say
    // 1300 ms, not by the nominal second.
    m_traffic.sample(engine ? engine->traffic() : proxy::TrafficTotals{}, m_sinceSample.restart());
    emit trafficChanged();
}

void ConnectScreen::onStateChanged()
{
    // Comes before the signals, so that bindings reading the figures again find the meter already
    // reset for a new connection.
    updateTrafficTick();
    // trafficShown follows the connection state but notifies through trafficChanged, so
    // stateChanged alone would leave it stale.
    emit trafficChanged();
    emit stateChanged();
    if (m_tray)
        spawn(m_tray->changeConnectColor(stateIndex() == connectedIndex), QStringLiteral("tray icon colour"));
}

void ConnectScreen::onPlanChanged()
{
    // Only a running count needs the clock.
    if (timeGauge(m_user.currentPlanWithCache()).ticking) {
        // Calling start() on a running QTimer begins its interval again; plan updates arriving
        // faster than the clock would then keep pushing the tick away.
        if (!m_clock.isActive())
            m_clock.start();
    } else {
        m_clock.stop();
    }
    // Emitted in both cases, since the quota and plan name can change without the clock starting
    // or stopping.
    emit planChanged();
}

void ConnectScreen::toggle()
{
    if (m_controller && !m_controller->pending())
        m_controller->toggle();
}

void ConnectScreen::openNodes()
{
    m_registry.get<Navigator>().go(routes::nodes);
}

void ConnectScreen::openSettings()
{
    m_registry.get<Navigator>().go(routes::settings);
}

void ConnectScreen::openUserPlans()
{
    m_registry.get<Navigator>().go(routes::personalPlans);
}

void ConnectScreen::openBanner(const QString &uri)
{
    if (!uri.isEmpty())
        openLink(uri);
}

void ConnectScreen::openLink(const QString &uri)
{
    // The app's opener: deep links become routes, other addresses go to the system when
    // it can open them; launch failures are ignored.
    if (auto *links = m_registry.find<Links>())
        links->open(uri);
}

void ConnectScreen::openWebsites()
{
    if (pending())
        return;
    // Order matters below: the dialog gets the sheet's raw pointer while the unique_ptr is still
    // here, and ownership moves into the waiting task afterwards. A NodesController is added just
    // when none is registered, scoped to the id of the navigator's current entry.
    auto &navigator = m_registry.get<Navigator>();
    // The sheet's model lives as long as the sheet (this screen may be rebuilt meanwhile).
    auto sheet = std::make_unique<WebsiteSheet>(m_registry);
    // Dialog screens are looked up beside the dialogs; the sheet lives with the connect screen.
    QCoro::Task<QVariant> shown = navigator.openDialog(
        QStringLiteral("WebsitePage"), QStringLiteral("../pages/widget/WebsitePage"), sheet.get(), RouteEntry::Kind::Sheet);
    // The shortcuts need the node map; a nodes controller fills it while the sheet is open.
    if (!m_registry.find<NodesController>() && navigator.current())
        m_registry.put(std::make_unique<NodesController>(m_registry),
                       Registry::Scope{navigator.current()->id(), false});
    // Task and sheet are passed as parameters, not captured, so the coroutine frame owns them
    // after this function returns.
    spawn([](QCoro::Task<QVariant> shown, std::unique_ptr<WebsiteSheet> sheet) -> QCoro::Task<> {
        co_await std::move(shown);
        // Dropped after the sheet's screen had its turn to let go of it.
        sheet.release()->deleteLater();
    }(std::move(shown), std::move(sheet)),
          QStringLiteral("website sheet"));
}

void ConnectScreen::toggleDrawer()
{
    // HomeController listens to this and flips the menu; the screen has no link back to it.
    emit drawerToggleRequested();
}

} // namespace ravo
