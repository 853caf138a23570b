#pragma once
// Behind the nodes screen: the node groups as tabs, which node is selected, and where its
// list scrolls to. It also refills the node map NodeService shares with the connect
// screen's website shortcuts.
#include "core/registry.h"
#include "models/node_group.h"

#include <QCoro/QCoroTask>
#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>
#include <QVariantList>

#include <functional>
#include <optional>

namespace ravo {

class NodesController : public QObject, public RegistryHooks
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /nodes route")
    Q_PROPERTY(QVariantList groups READ groupList NOTIFY groupsChanged)
    Q_PROPERTY(QString groupName READ groupName WRITE setGroupName NOTIFY groupNameChanged)
    Q_PROPERTY(qint64 nodeId READ nodeId NOTIFY groupsChanged)
    Q_PROPERTY(int initialTab READ initialTab NOTIFY groupsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadChanged)
    Q_PROPERTY(LoadState loadState READ loadState NOTIFY loadChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY loadChanged)
public:
    // The latest load: running, failed (errorText says why) or done.
    enum class LoadState { Running, Failed, Done };
    Q_ENUM(LoadState)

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
    bool loading() const { return m_running > 0; }
    LoadState loadState() const { return m_loadState; }
    QString errorText() const { return m_errorText; }

    // The refresh icon and the error view's retry: empties the list and loads afresh.
    Q_INVOKABLE void updateNodes();
    // Loads the groups; a failure keeps what was shown and the node map.
    QCoro::Task<> load(bool forceRefresh);

    // Row of the selected node in groupName's tab (the list brings it to the middle); -1
    // when no tab lists it.
    Q_INVOKABLE int selectedRow() const;

    // A node was tapped: when the plan allows it, it becomes the connection's node (a live
    // connection moves to it) and the nodes screen closes. False when refused.
    bool _onNodeTap(const models::Node &node);
    Q_INVOKABLE bool tapNode(int tab, int row);

signals:
    void groupsChanged();
    void groupNameChanged();
    void loadChanged();

private:
    void setGroups(QList<models::NodeGroup> groups);
    void refillNodesMap(const models::NodeGroup &first);
    QVariantList groupList() const;

    Registry &m_registry;
    ListNodes m_list;
    QString m_groupName;
    qint64 m_nodeId = 0;
    QList<models::NodeGroup> m_groups;
    int m_running = 0;
    quint64 m_lastLoad = 0;
    LoadState m_loadState = LoadState::Running;
    QString m_errorText;
};

} // namespace ravo
