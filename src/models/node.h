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

    qint64 id() const { return _id; }
    NodeTier tier() const { return _tier; }
    // Tiers 2 and 3: they run at high speed and spend the plan's high-speed data.
    bool isHighSpeed() const { return _tier == NodeTier::proHighSpeed || _tier == NodeTier::premiumHighSpeed; }
    // The plan a node asks for: PRO for tiers 1 and 2, PREMIUM for tier 3.
    bool needsPro() const { return _tier == NodeTier::pro || _tier == NodeTier::proHighSpeed; }
    bool needsPremium() const { return _tier == NodeTier::premiumHighSpeed; }
    const QString &name() const { return _name; }
    const QString &groupName() const { return _groupName; }
    const QString &region() const { return _region; }
    // server id, sent with id() to nodes.acquire
    qint64 nodeId() const { return _nodeId; }
    const QString &address() const { return _address; }
    int port() const { return _port; }
    const QString &features() const { return _features; }
    const std::optional<QString> &iconUri() const { return _iconUri; }
    // the service's `new` member: 1 shows the new-node badge
    int newFlag() const { return _newFlag; }
    bool isNew() const { return _newFlag == 1; }
    // the kind of plan the node is reserved for
    PlanType planType() const { return _planType; }

    bool operator==(const Node &) const = default;

private:
    qint64 _id = 0;
    NodeTier _tier = NodeTier::ordinary;
    QString _name;
    QString _groupName;
    QString _region;
    qint64 _nodeId = 0;
    QString _address;
    int _port = 0;
    QString _features;
    std::optional<QString> _iconUri;
    int _newFlag = 0;
    PlanType _planType = PlanType::free;
};

} // namespace ravo::models
