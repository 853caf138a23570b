/*
 * Builds a node from JSON or as the placeholder. The group name comes from the caller, not from
 * the node's own object.
 */
#include "models/node.h"

#include "models/record_reader.h"

namespace ravo::models {

Node Node::fromJson(const QJsonValue &value, const QString &groupName, const QString &path)
{
    const RecordReader in(value, path);
    Node node;
    node.m_id = in.integer<qint64>(u"id");
    // The cast checks no range: a number outside the enum is kept and answers false to
    // isHighSpeed(), needsPro() and needsPremium().
    node.m_tier = NodeTier(in.integer(u"type"));
    node.m_name = in.text(u"name");
    node.m_groupName = groupName;
    node.m_region = in.text(u"region");
    node.m_nodeId = in.integer<qint64>(u"nodeId");
    node.m_address = in.text(u"address", QString());
    node.m_port = in.integer(u"port", 0);
    node.m_features = in.text(u"features");
    node.m_iconUri = in.optionalText(u"iconUri");
    node.m_newFlag = in.integer(u"new", 0);
    node.m_planType = PlanType(in.integer(u"planType", 0));
    return node;
}

Node Node::defaultNode()
{
    Node node;
    node.m_name = QStringLiteral("智能線路");
    return node;
}

} // namespace ravo::models
