#include "models/node.h"

#include "models/record_reader.h"

namespace ravo::models {

Node Node::fromJson(const QJsonValue &value, const QString &groupName, const QString &path)
{
    const RecordReader in(value, path);
    Node node;
    node._id = in.integer<qint64>(u"id");
    node._tier = NodeTier(in.integer(u"type"));
    node._name = in.text(u"name");
    node._groupName = groupName;
    node._region = in.text(u"region");
    node._nodeId = in.integer<qint64>(u"nodeId");
    node._address = in.text(u"address", QString());
    node._port = in.integer(u"port", 0);
    node._features = in.text(u"features");
    node._iconUri = in.optionalText(u"iconUri");
    node._newFlag = in.integer(u"new", 0);
    node._planType = PlanType(in.integer(u"planType", 0));
    return node;
}

Node Node::defaultNode()
{
    Node node;
    node._name = QStringLiteral("智能線路");
    return node;
}

} // namespace ravo::models
