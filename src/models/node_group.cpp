/*
 * Reads a node group from JSON, taking the name before the items because the lambda passes
 * group.m_name to each node it builds.
 */
#include "models/node_group.h"

#include "models/record_reader.h"

namespace ravo::models {

NodeGroup NodeGroup::fromJson(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    NodeGroup group;
    group.m_name = in.text(u"name");
    group.m_items = in.list(u"items", [&](const QJsonValue &item, const QString &itemPath) {
        return Node::fromJson(item, group.m_name, itemPath);
    });
    return group;
}

} // namespace ravo::models
