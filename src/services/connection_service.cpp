/*
 * Runs the connect sequence as a coroutine that can be overtaken at every await by a sign-out, the
 * deadline or a newly picked node. _connect owns the attempt: it takes a number, starts the
 * deadline and repeats connectSteps for as long as the node moves meanwhile. connectSteps
 * refreshes the plan, settles the node, fetches its profile and hands that to the engine. The
 * attempt number, the pending flag and the node-moved flag are the shared state through which
 * cancel and updateNode reach a running sequence.
 */
#include "services/connection_service.h"

#include "core/registry.h"
#include "models/node_access.h"
#include "models/user_plan.h"
#include "proxy/proxy.h"
#include "rpc/node.h"
#include "services/guards.h"
#include "services/node_permission.h"
#include "services/node_profile.h"
#include "services/node_service.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "superio/transport.h"
#include "util/capture.h"
#include "util/logger.h"
#include "util/messenger.h"
#include "util/spawn.h"

namespace ravo {

namespace {
const QString timedOutText = QStringLiteral("連線逾時，請稍候再試");
} // namespace

ConnectionService::ConnectionService(Registry &registry, Options options, QObject *parent)
    : QObject(parent),
      m_registry(registry),
      m_user(registry.get<UserService>()),
      m_nodes(registry.get<NodeService>()),
      m_vpn(registry.get<VpnService>()),
      m_options(options)
{
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(m_options.connectTimeout);
    connect(&m_deadline, &QTimer::timeout, this, &ConnectionService::onDeadline);
    connect(&m_vpn, &VpnService::stateChanged, this, &ConnectionService::stateChanged);
    connect(&m_vpn, &VpnService::connectionDropped, this, &ConnectionService::connectionLost);
    connect(&m_vpn, &VpnService::tunnelRestored, this, &ConnectionService::connectionRestored);
    connect(&m_nodes, &NodeService::currentChanged, this, &ConnectionService::nodeChanged);
}

void ConnectionService::watchMessages()
{
    // What a failed connect told the user is what a notification repeats. The message area
    // comes with the screens, after the services.
    auto *messenger = Messenger::instance();
    // Called at every connect, but the subscription is made once; with no messenger yet, the next
    // connect tries again.
    if (!messenger || m_messagesWatched)
        return;
    m_messagesWatched = connect(messenger, &Messenger::changed, this, [this, messenger] {
        if (m_pending && messenger->visible())
            m_lastMessage = messenger->text();
    });
}

ConnectionService::~ConnectionService() = default;

int ConnectionService::state() const
{
    // Pending wins over the engine's own state, which may still be stopped while the plan or node
    // is being asked for.
    return m_pending ? int(VpnService::ProxyState::connecting) : m_vpn.stateNumber();
}

QString ConnectionService::nodeName() const
{
    return m_nodes.current().name();
}

void ConnectionService::setPending(bool pending)
{
    if (m_pending == pending)
        return;
    m_pending = pending;
    emit stateChanged();
}

QCoro::Task<bool> ConnectionService::switchVpn()
{
    if (m_pending)
        co_return false;
    if (m_vpn.isStopped())
        co_return co_await _connect();
    co_return co_await m_vpn.disconnect();
}

void ConnectionService::toggle()
{
    spawn(switchVpn(), QStringLiteral("switch the connection"));
}

void ConnectionService::cancel()
{
    // The running coroutine is not destroyed; it finds its number outdated at its next check. If
    // attempt 4 is running, this makes the count 5, so stillWanted(4) is false, and the next
    // connect takes 6.
    ++m_attempt;
    m_deadline.stop();
    setPending(false);
}

void ConnectionService::onDeadline()
{
    if (!m_pending)
        return;
    qCWarning(lcApp) << "the connect took longer than" << m_options.connectTimeout.count() << "ms; given up";
    // Cancelling comes first, so the overtaken sequence later returns without emitting
    // connectFailed itself; the signal below is the one for this attempt.
    cancel();
    Messenger::show(timedOutText);
    emit connectFailed(timedOutText);
}

QCoro::Task<bool> ConnectionService::_connect()
{
    qint64 savedNode = m_nodes.savedNodeId();
    // With no saved node there is nothing to check yet, as ensureNode may still choose one. A
    // refusal here returns before pending is set, so the button never shows connecting.
    if (savedNode != 0 && !checkNodePermission(m_registry, m_nodes.current()))
        co_return false;

    const quint64 attempt = ++m_attempt;
    watchMessages();
    // Otherwise a failure without a message of its own would repeat the one from an earlier
    // attempt.
    m_lastMessage.clear();
    setPending(true);
    // Started once, outside the loop, so repeats share the limit: with 30 s allowed and 12 s spent
    // on the first node, the second has 18 s left.
    m_deadline.start();
    std::exception_ptr failure;
    std::optional<bool> connected;
    for (;;) {
        // Reset before each round. A pick made during the disconnect below needs no flag, since
        // the next round reads the current node anyway.
        m_nodeMoved = false;
        // An exception is held in failure so that the timer and the pending flag are cleared
        // before it is rethrown; connected then has no value.
        connected = co_await capture(connectSteps(savedNode, attempt), failure);
        if (failure || !m_nodeMoved || !stillWanted(attempt))
            break;
        // Another node was picked meanwhile: whatever this attempt reached, go again with it.
        qCInfo(lcApp) << "a node was picked while connecting; connecting to it instead";
        // The engine may already be up with the profile of the node just left.
        if (!m_vpn.isStopped())
            co_await m_vpn.disconnect();
        savedNode = m_nodes.savedNodeId();
    }
    const bool wanted = stillWanted(attempt);
    // An attempt that was given up must leave these alone: a newer one may by now own the timer
    // and the flag.
    if (wanted) {
        m_deadline.stop();
        setPending(false);
    }
    if (failure)
        std::rethrow_exception(failure);
    if (!wanted) {
        // Given up (time-out, sign-out) while the engine was busy: nothing may stay up.
        if (*connected && m_vpn.isConnected())
            co_await m_vpn.disconnect();
        co_return false;
    }
    if (!*connected && !m_lastMessage.isEmpty())
        emit connectFailed(m_lastMessage);
    co_return *connected;
}

// The sequence after the first access check; the caller clears `pending` however it ends.
QCoro::Task<bool> ConnectionService::connectSteps(qint64 savedNode, quint64 attempt)
{
    // The engine's port scan depends on nothing the service says: it runs while the plan, the
    // node and the profile are asked for, and its outcome is taken after theirs.
    QCoro::Task<Prepared> preparing = prepareEngine();
    // The result is ignored on purpose: a service refusal or network failure has been handled by
    // the guard and the attempt goes on with the plan it has. An expired session signs out, which
    // calls cancel, hence the check that follows.
    co_await requestGuard(sessionGuard(m_registry, _ensurePlan()));
    if (!stillWanted(attempt))
        co_return false;
    // Repeated because the check in _connect ran against the plan as it was before the refresh.
    if (savedNode != 0 && !checkNodePermission(m_registry, m_nodes.current()))
        co_return false;

    const std::optional<models::Node> node = co_await requestGuard(sessionGuard(m_registry, ensureNode()));
    if (!stillWanted(attempt))
        co_return false;
    if (!checkNodePermission(m_registry, node))
        co_return false;
    if (!node) {
        Messenger::show(QStringLiteral("暫無可用線路，請稍後再試"));
        co_return false;
    }
    const models::Node current = m_nodes.current();
    // An id of 0 stands for no node, the same test ensureNode uses.
    if (current.id() == 0) {
        Messenger::show(QStringLiteral("暫無線路可用，請稍後再試"));
        co_return false;
    }

    // Started before the engine's outcome is awaited, so the two overlap and the user waits for
    // the slower one, not for their sum.
    QCoro::Task<std::optional<QString>> fetching = acquireProfile(current);
    const Prepared prepared = co_await std::move(preparing);
    const std::optional<QString> profile = co_await std::move(fetching);
    // After a move the fetched profile belongs to the node that was left, so it must not reach the
    // engine.
    if (!stillWanted(attempt) || m_nodeMoved)
        co_return false; // the caller goes again with the node picked meanwhile
    if (prepared.threw)
        Messenger::show(proxy::failureText(proxy::ConnectFailure::prepareFailed));
    if (!prepared.ok)
        co_return false; // the engine has told the user why
    if (!profile)
        co_return false;
    // Unlike a missing profile, an empty one has not been reported to the user yet.
    if (profile->isEmpty()) {
        Messenger::show(QStringLiteral("無法連線，請稍候再試"));
        co_return false;
    }
    // A node picked while this runs is noticed by the loop in _connect once it returns.
    co_return co_await m_vpn.connect(*profile, m_vpn.mode());
}

// Failures come back as a value because this overlaps the requests; the message can then wait
// until the plan, node and access checks have had their say.
QCoro::Task<ConnectionService::Prepared> ConnectionService::prepareEngine()
{
    Prepared prepared;
    try {
        prepared.ok = co_await m_vpn.prepare();
    } catch (const std::exception &error) {
        qCWarning(lcApp) << "preparing the engine failed:" << error.what();
        prepared.threw = true;
    }
    co_return prepared;
}

// The node's profile text ("" when the service gave none), or none after a refusal or a
// network failure, which has been shown.
QCoro::Task<std::optional<QString>> ConnectionService::acquireProfile(models::Node node)
{
    const std::optional<models::NodeAccess> access = co_await requestNodeProfile(m_registry, std::move(node));
    if (!access)
        co_return std::nullopt; // refused, or signed out
    co_return access->uri.value_or(QString());
}

QCoro::Task<std::optional<models::UserPlan>> ConnectionService::_ensurePlan()
{
    const auto plan = m_user.currentPlan();
    // A plan other than a trial is taken as held, without a request.
    if (!plan || plan->type() == models::PlanType::trial)
        co_await m_user.updatePlans();
    co_return m_user.currentPlan();
}

QCoro::Task<models::Node> ConnectionService::ensureNode()
{
    const qint64 savedNode = m_nodes.savedNodeId();
    const auto plan = m_user.currentPlanWithCache();
    const bool trial = plan && plan->type() == models::PlanType::trial;
    // Without a saved node, a trial keeps its current node while any other plan, or none, asks
    // again. With nothing saved and current id 7, a trial stays on 7 and a paid plan asks for a
    // recommendation.
    if (m_nodes.current().id() == 0 || (savedNode == 0 && !trial)) {
        std::optional<models::Node> recommended = co_await rpc::NodeProxy(superio::dioOf(m_registry)).recommended();
        // A node the user picked while the service was asked wins over its recommendation.
        if (m_nodes.current().id() == 0 || m_nodes.savedNodeId() == savedNode)
            spawn(m_nodes.setCurrent(std::move(recommended)), QStringLiteral("keep the recommended node"));
        emit nodeChanged();
    }
    co_return m_nodes.current();
}

QCoro::Task<bool> ConnectionService::updateNode(models::Node node)
{
    // Read before setCurrent replaces it, or the comparison below would always find the same node.
    const qint64 previous = m_nodes.current().id();
    const qint64 picked = node.id();
    spawn(m_nodes.setCurrent(std::move(node)), QStringLiteral("keep the picked node"));
    if (picked == previous)
        co_return false;
    if (m_pending) {
        // The false returned here only means that this call connected nothing; the running attempt
        // takes the node up.
        m_nodeMoved = true;
        co_return false;
    }
    if (m_vpn.isStopped()) {
        emit nodeChanged();
        co_return false;
    }
    // The new connect is a full one, with its own access check and deadline; if that check refuses
    // the node, the connection stays down.
    co_await m_vpn.disconnect();
    co_return co_await _connect();
}

} // namespace ravo
