#include "controllers/connect/nodes_controller.h"

#include "services/connection_service.h"
#include "core/navigator.h"
#include "core/route_names.h"
#include "rpc/node.h"
#include "services/guards.h"
#include "services/node_permission.h"
#include "services/node_service.h"
#include "superio/transport.h"
#include "util/logger.h"
#include "util/messenger.h"
#include "util/spawn.h"

namespace ravo {

NodesController::NodesController(Registry &registry, ListNodes list, QObject *parent)
    : QObject(parent), m_registry(registry), m_list(std::move(list))
{
    if (!m_list)
        m_list = [&dio = superio::dioOf(registry)](bool forceRefresh) { return rpc::NodeProxy(dio).list(forceRefresh); };
}

void NodesController::onInit()
{
    const models::Node current = m_registry.get<NodeService>().current();
    m_groupName = current.groupName();
    m_nodeId = current.id();
    emit groupNameChanged();
    emit groupsChanged();
    load(false);
}

void NodesController::setGroupName(const QString &name)
{
    if (m_groupName == name)
        return;
    m_groupName = name;
    emit groupNameChanged();
}

int NodesController::initialTab() const
{
    for (int i = 0; i < m_groups.size(); ++i) {
        if (m_groups[i].name() == m_groupName)
            return i;
    }
    return 0;
}

void NodesController::updateNodes()
{
    setGroups({});
    load(true);
}

void NodesController::load(bool forceRefresh)
{
    // A load still running is dropped with its operation: only the latest one decides.
    m_operation = std::make_unique<LoadOperation>(m_registry, fetch(forceRefresh));
    connect(m_operation.get(), &LoadOperation::changed, this, &NodesController::loadChanged);
    emit loadChanged();
}

QCoro::Task<std::optional<QVariant>> NodesController::fetch(bool forceRefresh)
{
    co_await forOwner(this, m_list(forceRefresh), &NodesController::takeGroups);
    co_return QVariant(); // the groups stay here: a failed reload keeps them
}

void NodesController::takeGroups(QList<models::NodeGroup> groups)
{
    if (!groups.isEmpty())
        refillNodesMap(groups.first());
    setGroups(std::move(groups));
}

void NodesController::refillNodesMap(const models::NodeGroup &first)
{
    QHash<qint64, models::Node> &nodesMap = m_registry.get<NodeService>().nodesMap();
    nodesMap.clear();
    for (const models::Node &node : first.items())
        nodesMap.insert(node.id(), node);
}

void NodesController::setGroups(QList<models::NodeGroup> groups)
{
    m_groups = std::move(groups);
    for (NodeListModel *old : std::exchange(m_groupModels, {}))
        old->deleteLater();
    for (const models::NodeGroup &group : m_groups)
        m_groupModels << new NodeListModel(group.name(), group.items(), m_nodeId, this);
    emit groupsChanged();
}

int NodesController::selectedRow() const
{
    for (const models::NodeGroup &group : m_groups) {
        const QList<models::Node> &items = group.items();
        for (int i = 0; i < items.size(); ++i) {
            if (items[i].groupName() == m_groupName && items[i].id() == m_nodeId)
                return i;
        }
    }
    return -1;
}

bool NodesController::takeNode(const models::Node &node)
{
    if (!checkNodePermission(m_registry, node))
        return false;
    if (auto *connection = m_registry.find<ConnectionService>())
        spawn(connection->updateNode(node), QStringLiteral("use the picked node"));
    else
        spawn(m_registry.get<NodeService>().setCurrent(node), QStringLiteral("keep the picked node"));
    if (auto *navigator = m_registry.find<Navigator>(); navigator && navigator->currentName() == routes::nodes)
        navigator->back();
    return true;
}

bool NodesController::tapNode(qint64 nodeId)
{
    for (const models::NodeGroup &group : m_groups) {
        for (const models::Node &node : group.items()) {
            if (node.id() == nodeId)
                return takeNode(node);
        }
    }
    qCWarning(lcApp) << "tapped a node that is not listed:" << nodeId;
    return false;
}

QStringList NodesController::tabNames() const
{
    QStringList names;
    for (const models::NodeGroup &group : m_groups)
        names << group.name();
    return names;
}

QQmlListProperty<NodeListModel> NodesController::groupModels()
{
    using List = QQmlListProperty<NodeListModel>;
    const auto count = [](List *list) {
        return static_cast<NodesController *>(list->object)->m_groupModels.size();
    };
    const auto at = [](List *list, qsizetype index) {
        return static_cast<NodesController *>(list->object)->m_groupModels.value(index);
    };
    return List(this, nullptr, count, at);
}

} // namespace ravo
