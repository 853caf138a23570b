#pragma once
// A named group of nodes, as `nodes.list` delivers them.
#include "models/node.h"

#include <QList>

namespace ravo::models {

class NodeGroup {
public:
    // Each node of `items` is given the group's name.
    static NodeGroup fromJson(const QJsonValue &value, const QString &path = QStringLiteral("NodeGroup"));

    const QString &name() const { return m_name; }
    const QList<Node> &items() const { return m_items; }

    bool operator==(const NodeGroup &) const = default;

private:
    QString m_name;
    QList<Node> m_items;
};

} // namespace ravo::models
