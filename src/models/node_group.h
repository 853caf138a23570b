#pragma once
// A named group of nodes, as `nodes.list` delivers them.
#include "models/node.h"

#include <QList>

namespace ravo::models {

class NodeGroup {
public:
    // Each node of `items` is given the group's name.
    static NodeGroup fromJson(const QJsonValue &value, const QString &path = QStringLiteral("NodeGroup"));

    const QString &name() const { return _name; }
    const QList<Node> &items() const { return _items; }

    bool operator==(const NodeGroup &) const = default;

private:
    QString _name;
    QList<Node> _items;
};

} // namespace ravo::models
