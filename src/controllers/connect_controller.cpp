/*
 * Runs the connect sequence behind one button and keeps the current node and the website shortcuts
 * ready for the screen. switchVpn either disconnects or enters _connect, which marks the
 * controller pending, runs connectSteps and clears the mark on success and failure alike.
 * connectSteps starts the engine's preparation first, settles plan, node and permission meanwhile,
 * then fetches the profile and hands it to the VPN service. updateNode goes through the same
 * _connect after taking the old connection down.
 */
#include "controllers/connect_controller.h"

#include "controllers/load_operation.h"
#include "models/node_access.h"
#include "proxy/proxy.h"
#include "rpc/node.h"
#include "rpc/system.h"
#include "services/guards.h"
#include "services/node_permission.h"
#include "services/node_profile.h"
#include "services/node_service.h"
#include "services/setting_service.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "util/capture.h"
#include "util/logger.h"
#include "util/messenger.h"
#include "util/spawn.h"

#include <QPointer>

namespace ravo {

namespace {
const QString notificationKey = QStringLiteral("conn_notification");

// Sign-out removes this controller while its sequence may still be waiting; every step
// that waited checks it is still there before it touches it.
using Alive = QPointer<ConnectController>;

} // namespace

ConnectController::ConnectController(Registry &registry, QObject *parent)
    : QObject(parent),
      m_registry(registry),
      m_settings(registry.get<SettingService>()),
      m_user(registry.get<UserService>()),
      m_nodes(registry.get<NodeService>()),
      m_vpn(registry.get<VpnService>())
{
    // state() mixes the service's state with the pending mark, so the service's changes are passed
    // on under the controller's own signal.
    connect(&m_vpn, &VpnService::stateChanged, this, &ConnectController::stateChanged);
    connect(&m_nodes, &NodeService::currentChanged, this, &ConnectController::nodeChanged);
}

void ConnectController::onInit()
{
    updateData();
    reloadWebsites();
}

void ConnectController::onClose()
{
    cancelLocalNotification();
}

int ConnectController::state() const
{
    // The service still reports its old state while the plan, node and profile are requested; the
    // pending mark covers that stretch.
    return m_pending ? int(VpnService::ProxyState::connecting) : m_vpn.stateNumber();
}

void ConnectController::setPending(bool pending)
{
    if (m_pending == pending)
        return;
    m_pending = pending;
    emit stateChanged();
}

QCoro::Task<bool> ConnectController::switchVpn()
{
    if (m_pending)
        co_return false;
    // Any state other than stopped leads to a disconnect, so a press while the service is busy
    // asks it to stop.
    if (m_vpn.isStopped())
        co_return co_await _connect();
    co_return co_await m_vpn.disconnect();
}

void ConnectController::toggle()
{
    spawn(switchVpn(), QStringLiteral("switch the connection"));
}

QCoro::Task<bool> ConnectController::_connect()
{
    const qint64 savedNode = m_nodes.savedNodeId();
    // A saved node can be checked before anything is requested. With none saved (0) the current
    // node may still be replaced by the recommended one, so its check waits for connectSteps.
    if (savedNode != 0 && !checkNodePermission(m_registry, m_nodes.current()))
        co_return false;

    setPending(true);
    Alive alive(this);
    // The exception is held back until the pending mark is cleared; thrown straight through, it
    // would leave the button stuck on connecting and later presses ignored.
    std::exception_ptr failure;
    const std::optional<bool> connected = co_await capture(connectSteps(savedNode), failure);
    if (alive)
        setPending(false);
    if (failure)
        std::rethrow_exception(failure);
    co_return *connected;
}

// Steps 3 to 12 of the sequence; the caller clears `pending` however they end.
QCoro::Task<bool> ConnectController::connectSteps(qint64 savedNode)
{
    Alive alive(this);
    // The engine's port scan depends on nothing the service says: it runs while the plan, the
    // node and the profile are asked for, and its outcome is taken after theirs as before. A
    // press that ends earlier leaves only a scan behind.
    QCoro::Task<Prepared> preparing = prepareEngine();
    co_await requestGuard(sessionGuard(m_registry, _ensurePlan()));
    if (!alive)
        co_return false;
    // Repeated on purpose: the check in _connect ran before _ensurePlan could bring in a different
    // plan.
    if (savedNode != 0 && !checkNodePermission(m_registry, m_nodes.current()))
        co_return false;

    const std::optional<models::Node> node = co_await requestGuard(sessionGuard(m_registry, _ensureNode()));
    if (!alive)
        co_return false;
    if (!checkNodePermission(m_registry, node))
        co_return false;
    if (!node) {
        Messenger::show(QStringLiteral("暫無可用線路，請稍後再試"));
        co_return false;
    }
    // Id 0 marks the placeholder node, for which no profile is requested.
    const models::Node current = m_nodes.current();
    if (current.id() == 0) {
        Messenger::show(QStringLiteral("暫無線路可用，請稍後再試"));
        co_return false;
    }

    // The task starts running at this call, so the profile request overlaps whatever is left of
    // the scan. It holds `current` by reference, which is why both tasks are awaited before any
    // return.
    QCoro::Task<std::optional<QString>> fetching = acquireProfile(current);
    const Prepared prepared = co_await std::move(preparing);
    const std::optional<QString> profile = co_await std::move(fetching);
    if (!alive)
        co_return false;
    // A throw leaves `ok` false, so after this message the next test ends the sequence.
    if (prepared.threw)
        Messenger::show(proxy::failureText(proxy::ConnectFailure::prepareFailed));
    if (!prepared.ok)
        co_return false; // the engine has told the user why
    if (!profile)
        co_return false;
    if (profile->isEmpty()) {
        Messenger::show(QStringLiteral("無法連線，請稍候再試"));
        co_return false;
    }

    const auto mode = m_vpn.mode();
    co_return co_await m_vpn.connect(*profile, mode);
}

QCoro::Task<ConnectController::Prepared> ConnectController::prepareEngine()
{
    Prepared prepared;
    // The exception becomes a flag so that connectSteps can still await the profile and pick the
    // message afterwards.
    try {
        prepared.ok = co_await m_vpn.prepare();
    } catch (const std::exception &error) {
        qCWarning(lcApp) << "preparing the engine failed:" << error.what();
        prepared.threw = true;
    }
    co_return prepared;
}

// The node's profile text ("" when the service gave none), or none after a refusal or
// a network failure, which has been shown.
QCoro::Task<std::optional<QString>> ConnectController::acquireProfile(const models::Node &node)
{
    const std::optional<models::NodeAccess> access = co_await requestNodeProfile(m_registry, node);
    if (!access)
        co_return std::nullopt; // refused, or signed out
    co_return access->uri.value_or(QString());
}

QCoro::Task<std::optional<models::UserPlan>> ConnectController::_ensurePlan()
{
    const auto plan = m_user.currentPlan();
    // A known plan other than a trial is used without a request. The return reads the service
    // again because `plan` was taken before the update.
    if (!plan || plan->type() == models::PlanType::trial)
        co_await m_user.updatePlans();
    co_return m_user.currentPlan();
}

QCoro::Task<models::Node> ConnectController::_ensureNode()
{
    Alive alive(this);
    const qint64 savedNode = m_nodes.savedNodeId();
    const auto plan = m_user.currentPlanWithCache();
    const bool trial = plan && plan->type() == models::PlanType::trial;
    // With no saved node and no trial, a recommendation is fetched even if a node is current.
    // Saved 5 and current 5 stays at 5; saved 0 and current 7 stays at 7 on a trial, but is asked
    // for anew otherwise.
    if (m_nodes.current().id() == 0 || (savedNode == 0 && !trial)) {
        std::optional<models::Node> recommended = co_await rpc::NodeProxy().recommended();
        // The node returned here only fills the return type; connectSteps finds the controller
        // gone and drops it.
        if (!alive)
            co_return models::Node::defaultNode();
        // Not awaited, yet current() is read just below: this needs setCurrent to change the
        // current node before its first suspension.
        spawn(m_nodes.setCurrent(std::move(recommended)), QStringLiteral("keep the recommended node"));
        emit nodeChanged();
    }
    co_return m_nodes.current();
}

void ConnectController::updateData()
{
    // Deleting the operation also clears the QPointer; on the first call it is null and the delete
    // does nothing.
    delete m_nodeLookup;
    // The failure turns into the screen's error view; an expired session still signs out.
    auto lookup = [](ConnectController *self) -> QCoro::Task<std::optional<QVariant>> {
        const models::Node node = co_await self->_ensureNode();
        co_return QVariant(node.id());
    };
    // The lambda takes the controller as a parameter because parameters live in the coroutine
    // frame, while a capture would vanish with `lookup` when this method returns.
    m_nodeLookup = new LoadOperation(m_registry, lookup(this), this);
    connect(m_nodeLookup, &LoadOperation::changed, this, &ConnectController::nodeChanged);
    // Needed besides the connection above: the lookup may have finished before `changed` was
    // connected, and the screen must drop the previous error.
    emit nodeChanged();
}

bool ConnectController::lookingUpNode() const
{
    return m_nodeLookup && m_nodeLookup->status() == LoadOperation::Running;
}

QString ConnectController::nodeLookupError() const
{
    return m_nodeLookup && m_nodeLookup->status() == LoadOperation::Failed ? m_nodeLookup->errorText() : QString();
}

QCoro::Task<bool> ConnectController::updateNode(models::Node node)
{
    // Both ids are read first, since setCurrent replaces the current node and the move empties
    // `node`.
    const qint64 previous = m_nodes.current().id();
    const qint64 picked = node.id();
    spawn(m_nodes.setCurrent(std::move(node)), QStringLiteral("keep the picked node"));
    // Picking the current node again still stores it, but leaves the connection alone: 7 to 7 ends
    // here, 7 to 9 goes on to reconnect if connected.
    if (picked == previous)
        co_return false;
    if (m_vpn.isStopped()) {
        emit nodeChanged();
        co_return false;
    }
    Alive alive(this);
    co_await m_vpn.disconnect();
    if (!alive)
        co_return false;
    co_return co_await _connect();
}

void ConnectController::pickNode(qint64 nodeId)
{
    const auto it = m_nodes.nodesMap().constFind(nodeId);
    if (it == m_nodes.nodesMap().cend()) {
        qCWarning(lcApp) << "picked a node that is not listed:" << nodeId;
        return;
    }
    // updateNode takes its node by value, so the map may be refilled while the coroutine waits.
    spawn(updateNode(*it), QStringLiteral("pick a node"));
}

void ConnectController::reloadWebsites()
{
    // Cleared before the request, so a load that brings nothing leaves the list empty instead of
    // showing old shortcuts.
    m_websites.clear();
    emit websitesChanged();
    auto show = [](ConnectController &self, const std::optional<QList<models::Website>> &websites) {
        if (!websites)
            return;
        self.m_websites = *websites;
        emit self.websitesChanged();
    };
    spawnFor(this, requestGuard(sessionGuard(m_registry, rpc::SystemProxy().websites())), show,
             QStringLiteral("load the websites"));
}

QVariantList ConnectController::websiteList() const
{
    QVariantList list;
    for (const models::Website &site : m_websites) {
        QVariantList nodes;
        for (qint64 id : site.nodes())
            nodes << id;
        list << QVariantMap{{QStringLiteral("name"), site.name()},
                            {QStringLiteral("nodes"), nodes},
                            {QStringLiteral("imageUri"), site.imageUri()},
                            {QStringLiteral("uri"), site.uri()}};
    }
    return list;
}

QCoro::Task<bool> ConnectController::syncNotificationPermission(bool on)
{
    // Desktop notifications need no permission here, so the switch takes the value asked for.
    m_notification = on;
    // Announced before the setting is stored, so the switch does not wait for the write.
    emit notificationChanged();
    co_await m_settings.setBool(notificationKey, on);
    co_return on;
}

void ConnectController::cancelLocalNotification()
{
    // The app posts no local notifications on this platform: nothing is pending.
}

} // namespace ravo
