#pragma once
// The node the user chose, kept across restarts in nine "node_..." settings. A trial
// user's choice (or a trial node) is current only until the app restarts.
#include "models/node.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace ravo {

class SettingService;
class UserService;

class NodeService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap current READ currentMap NOTIFY currentChanged)
public:
    // Restores the saved choice; a saved node without name or region is ignored.
    static std::unique_ptr<NodeService> create(SettingService &settings, const UserService &user);

    // The chosen node, or the default node ("智能線路", id 0) when none is chosen.
    models::Node current() const { return m_current.value_or(models::Node::defaultNode()); }
    bool hasCurrent() const { return m_current.has_value(); }
    // The id of the choice kept across restarts; 0 when none is kept (nothing chosen, or
    // a trial choice).
    qint64 savedNodeId() const;
    // Makes the node current at once; completes when the settings are written.
    QCoro::Task<> setCurrent(std::optional<models::Node> node);

    // Node id → node, refilled by the nodes screen from the node list.
    QHash<qint64, models::Node> &nodesMap() { return m_nodesMap; }

    // The fields the screens show, for QML.
    static QVariantMap toMap(const models::Node &node);

signals:
    void currentChanged();

private:
    NodeService(SettingService &settings, const UserService &user);
    void _load();
    QCoro::Task<> _save(std::optional<models::Node> node);
    QVariantMap currentMap() const { return toMap(current()); }

    SettingService &m_settings;
    const UserService &m_user;
    std::optional<models::Node> m_current;
    QHash<qint64, models::Node> m_nodesMap;
};

} // namespace ravo
