/*
 * Passes taps on to ConnectionService and relays its state and node signals, so the connection
 * state is read from the service on demand and not copied here. What lives in the class is the
 * running node lookup, the website shortcuts and the notification flag. onInit starts both loads;
 * updateData and reloadWebsites can be called again later, each throwing away what the previous
 * call produced.
 */
#include "controllers/connect/connect_controller.h"

#include "controllers/common/load_operation.h"
#include "rpc/system.h"
#include "services/connection_notices.h"
#include "services/connection_service.h"
#include "services/guards.h"
#include "services/node_service.h"
#include "services/setting_service.h"
#include "superio/transport.h"
#include "util/logger.h"
#include "util/spawn.h"

namespace ravo {

namespace {
const QString notificationKey = QStringLiteral("conn_notification");
} // namespace

ConnectController::ConnectController(Registry &registry, QObject *parent)
    : QObject(parent),
      m_registry(registry),
      m_settings(registry.get<SettingService>()),
      m_nodes(registry.get<NodeService>()),
      m_connection(registry.get<ConnectionService>())
{
    connect(&m_connection, &ConnectionService::stateChanged, this, &ConnectController::stateChanged);
    connect(&m_connection, &ConnectionService::nodeChanged, this, &ConnectController::nodeChanged);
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
    return m_connection.state();
}

bool ConnectController::pending() const
{
    return m_connection.pending();
}

QCoro::Task<bool> ConnectController::switchVpn()
{
    return m_connection.switchVpn();
}

void ConnectController::toggle()
{
    m_connection.toggle();
}

QCoro::Task<bool> ConnectController::updateNode(models::Node node)
{
    return m_connection.updateNode(std::move(node));
}

void ConnectController::updateData()
{
    // m_nodeLookup is a QPointer, so it turns null as the old operation dies, and the very first
    // call, with nothing to delete, takes the same path.
    delete m_nodeLookup;
    // The failure turns into the screen's error view; an expired session still signs out.
    auto lookup = [](ConnectionService &connection) -> QCoro::Task<std::optional<QVariant>> {
        // The lambda captures nothing and takes the service as a parameter: a coroutine keeps its
        // parameters in its frame, while captures would die with the lambda object when updateData
        // returns.
        const models::Node node = co_await connection.ensureNode();
        co_return QVariant(node.id());
    };
    m_nodeLookup = new LoadOperation(m_registry, lookup(m_connection), this);
    connect(m_nodeLookup, &LoadOperation::changed, this, &ConnectController::nodeChanged);
    // Emitted by hand because the operation was built before its signal was connected; the screen
    // must drop the old error and show the new lookup.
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

void ConnectController::pickNode(qint64 nodeId)
{
    const auto it = m_nodes.nodesMap().constFind(nodeId);
    if (it == m_nodes.nodesMap().cend()) {
        qCWarning(lcApp) << "picked a node that is not listed:" << nodeId;
        return;
    }
    // updateNode takes the node by value, so the running task holds its own copy and later changes
    // to the node map don't reach it.
    spawn(updateNode(*it), QStringLiteral("pick a node"));
}

void ConnectController::reloadWebsites()
{
    // Cleared before the request, so a load that brings no list leaves the page empty instead of
    // showing old shortcuts.
    m_websites.setWebsites({});
    auto show = [](ConnectController &self, const std::optional<QList<models::Website>> &websites) {
        if (websites)
            self.m_websites.setWebsites(*websites);
    };
    spawnFor(this, requestGuard(sessionGuard(m_registry, rpc::SystemProxy(superio::dioOf(m_registry)).websites())), show,
             QStringLiteral("load the websites"));
}

QCoro::Task<bool> ConnectController::syncNotificationPermission(bool on)
{
    // The notices ask the desktop; without them (no notifications here) the switch is stored.
    auto *notices = m_registry.find<ConnectionNotices>();
    // The result can differ from what was asked for: with notices present, their answer decides
    // and nothing is stored here.
    const bool value = notices ? co_await notices->setEnabled(on) : on;
    if (!notices)
        co_await m_settings.setBool(notificationKey, on);
    m_notification = value;
    // Emitted even when the value stayed the same, so a switch the user flipped reads the real
    // value back.
    emit notificationChanged();
    co_return value;
}

void ConnectController::cancelLocalNotification()
{
    if (auto *notices = m_registry.find<ConnectionNotices>())
        spawn(notices->cancelAll(), QStringLiteral("cancel notifications"));
}

} // namespace ravo
