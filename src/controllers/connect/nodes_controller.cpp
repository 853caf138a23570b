#include "controllers/connect/nodes_controller.h"

#include "services/connection_service.h"
#include "core/navigator.h"
#include "core/route_names.h"
#include "rpc/node.h"
#include "services/guards.h"
#include "services/node_permission.h"
#include "services/node_service.h"
#include "util/logger.h"
#include "util/messenger.h"
#include "util/spawn.h"

namespace ravo {

namespace {
} // namespace

NodesController::NodesController(Registry &registry, ListNodes list, QObject *parent)
    : QObject(parent), m_registry(registry), m_list(std::move(list))
{
    if (!m_list)
        m_list = [](bool forceRefresh) { return rpc::NodeProxy().list(forceRefresh); };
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

bool NodesController::tapNode(int tab, int row)
{
    if (tab < 0 || tab >= m_groups.size() || row < 0 || row >= m_groups[tab].items().size()) {
        qCWarning(lcApp) << "tapped a node that is not listed:" << tab << row;
        return false;
    }
    return takeNode(m_groups[tab].items()[row]);
}

QVariantList NodesController::groupList() const
{
    QVariantList groups;
    for (const models::NodeGroup &group : m_groups) {
        QVariantList nodes;
        for (const models::Node &node : group.items()) {
            QVariantMap item = NodeService::toMap(node);
            item.insert(QStringLiteral("selected"), node.id() == m_nodeId);
            nodes << item;
        }
        groups << QVariantMap{{QStringLiteral("name"), group.name()}, {QStringLiteral("nodes"), nodes}};
    }
    return groups;
}

} // namespace ravo
