#pragma once
// One server entry of the service's node list.
#include <QJsonValue>
#include <QString>

#include <optional>

namespace ravo::models {

class Node {
public:
    // Reads an item of `nodes.list` (with the name of its group) or the answer of
    // `nodes.recommended` (group name ""). Throws JrpcError when the object breaks its shape.
    static Node fromJson(const QJsonValue &value, const QString &groupName = {},
                         const QString &path = QStringLiteral("Node"));
    // The placeholder used wherever no node is chosen: id 0, type 0, "智能線路".
    static Node defaultNode();

    qint64 id() const { return _id; }
    // 0 ordinary, 1 PRO, 2 high-speed, 3 premium high-speed
    int type() const { return _type; }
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
    // the plan type the node is reserved for (UserPlan type codes)
    int planType() const { return _planType; }

    bool operator==(const Node &) const = default;

private:
    qint64 _id = 0;
    int _type = 0;
    QString _name;
    QString _groupName;
    QString _region;
    qint64 _nodeId = 0;
    QString _address;
    int _port = 0;
    QString _features;
    std::optional<QString> _iconUri;
    int _newFlag = 0;
    int _planType = 0;
};

} // namespace ravo::models
