#pragma once
// One server entry of the service's node list.
#include "models/plan_type.h"

#include <QJsonValue>
#include <QString>

#include <optional>

namespace ravo::models {

// A node's class of service, numbered as the service sends it (`type`).
enum class NodeTier { ordinary = 0, pro = 1, proHighSpeed = 2, premiumHighSpeed = 3 };

class Node {
public:
    // Reads an item of `nodes.list` (with the name of its group) or the answer of
    // `nodes.recommended` (group name ""). Throws JrpcError when the object breaks its shape.
    static Node fromJson(const QJsonValue &value, const QString &groupName = {},
                         const QString &path = QStringLiteral("Node"));
    // The placeholder used wherever no node is chosen: id 0, type 0, "智能線路".
    static Node defaultNode();

    qint64 id() const { return m_id; }
    NodeTier tier() const { return m_tier; }
    // Tiers 2 and 3: they run at high speed and spend the plan's high-speed data.
    bool isHighSpeed() const { return m_tier == NodeTier::proHighSpeed || m_tier == NodeTier::premiumHighSpeed; }
    // The plan a node asks for: PRO for tiers 1 and 2, PREMIUM for tier 3.
    bool needsPro() const { return m_tier == NodeTier::pro || m_tier == NodeTier::proHighSpeed; }
    bool needsPremium() const { return m_tier == NodeTier::premiumHighSpeed; }
    const QString &name() const { return m_name; }
    const QString &groupName() const { return m_groupName; }
    const QString &region() const { return m_region; }
    // server id, sent with id() to nodes.acquire
    qint64 nodeId() const { return m_nodeId; }
    const QString &address() const { return m_address; }
    int port() const { return m_port; }
    const QString &features() const { return m_features; }
    const std::optional<QString> &iconUri() const { return m_iconUri; }
    // the service's `new` member: 1 shows the new-node badge
    int newFlag() const { return m_newFlag; }
    bool isNew() const { return m_newFlag == 1; }
    // the kind of plan the node is reserved for
    PlanType planType() const { return m_planType; }

    bool operator==(const Node &) const = default;

private:
    qint64 m_id = 0;
    NodeTier m_tier = NodeTier::ordinary;
    QString m_name;
    QString m_groupName;
    QString m_region;
    qint64 m_nodeId = 0;
    QString m_address;
    int m_port = 0;
    QString m_features;
    std::optional<QString> m_iconUri;
    int m_newFlag = 0;
    PlanType m_planType = PlanType::free;
};

} // namespace ravo::models
