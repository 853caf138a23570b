#pragma once
// Behind the nodes screen: the node groups as tabs, which node is selected, and where its
// list scrolls to. It also refills the node map NodeService shares with the connect
// screen's website shortcuts.
#include "controllers/common/load_operation.h"
#include "controllers/connect/node_list_model.h"
#include "core/registry.h"
#include "models/node_group.h"

#include <QCoro/QCoroTask>
#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>
#include <QQmlListProperty>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace ravo {

class NodesController : public QObject, public RegistryHooks
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /nodes route")
    // A list model per tab, and the tabs' names.
    Q_PROPERTY(QQmlListProperty<ravo::NodeListModel> groups READ groupModels NOTIFY groupsChanged)
    Q_PROPERTY(QStringList tabNames READ tabNames NOTIFY groupsChanged)
    Q_PROPERTY(QString groupName READ groupName WRITE setGroupName NOTIFY groupNameChanged)
    Q_PROPERTY(qint64 nodeId READ nodeId NOTIFY groupsChanged)
    Q_PROPERTY(int initialTab READ initialTab NOTIFY groupsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadChanged)
    Q_PROPERTY(ravo::LoadOperation *operation READ operation NOTIFY loadChanged)
public:
    using ListNodes = std::function<QCoro::Task<QList<models::NodeGroup>>(bool forceRefresh)>;

    // `list` defaults to nodes.list of the service.
    explicit NodesController(Registry &registry, ListNodes list = {}, QObject *parent = nullptr);

    // Takes the current node and the shared node map, and loads (from the cache if fresh).
    void onInit() override;

    const QList<models::NodeGroup> &groups() const { return m_groups; }
    QString groupName() const { return m_groupName; }
    // Switching tabs keeps the tab across rebuilds.
    void setGroupName(const QString &name);
    qint64 nodeId() const { return m_nodeId; }
    // The tab of groupName, or the first one.
    int initialTab() const;
    // The latest load, which decides what an empty screen shows; none before the first.
    LoadOperation *operation() const { return m_operation.get(); }
    bool loading() const { return m_operation && m_operation->status() == LoadOperation::Running; }

    // The refresh icon and the error view's retry: empties the list and loads afresh.
    Q_INVOKABLE void updateNodes();
    // Starts loading the groups; a failure keeps what was shown and the node map.
    void load(bool forceRefresh);

    // Row of the selected node in groupName's tab (the list brings it to the middle); -1
    // when no tab lists it.
    Q_INVOKABLE int selectedRow() const;

    QStringList tabNames() const;

    // A node was tapped: when the plan allows it, it becomes the connection's node (a live
    // connection moves to it) and the nodes screen closes. False when refused or not listed.
    Q_INVOKABLE bool tapNode(qint64 nodeId);

signals:
    void groupsChanged();
    void groupNameChanged();
    void loadChanged();

private:
    bool takeNode(const models::Node &node);
    QCoro::Task<std::optional<QVariant>> fetch(bool forceRefresh);
    void takeGroups(QList<models::NodeGroup> groups);
    void setGroups(QList<models::NodeGroup> groups);
    void refillNodesMap(const models::NodeGroup &first);
    QQmlListProperty<NodeListModel> groupModels();

    Registry &m_registry;
    ListNodes m_list;
    QString m_groupName;
    qint64 m_nodeId = 0;
    QList<models::NodeGroup> m_groups;
    // Children of the controller; replaced ones are deleted later, once QML let go of them.
    QList<NodeListModel *> m_groupModels;
    std::unique_ptr<LoadOperation> m_operation;
};

} // namespace ravo
