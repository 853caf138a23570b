#include "rpc/node.h"

#include "rpc/result.h"

#include <QJsonObject>

namespace ravo::rpc {

NodeProxy::NodeProxy(RavoDio &dio) : RavoModule(dio, QStringLiteral("nodes"), QStringLiteral("v2")) {}

QCoro::Task<models::NodeAccess> NodeProxy::acquire(qint64 node, qint64 inode) const
{
    return mapResult(call(QStringLiteral("acquire"),
                          {.params = Params{{QStringLiteral("node_id"), node}, {QStringLiteral("inode_id"), inode}},
                           .noCache = true}),
                     record<models::NodeAccess>(QStringLiteral("nodes.acquire")));
}

QCoro::Task<std::optional<models::Node>> NodeProxy::recommended() const
{
    return mapResult(call(QStringLiteral("recommended"), {.noCache = true}),
                     [](const QJsonValue &result) -> std::optional<models::Node> {
                         // Null and {} both count as no recommendation; without the second test an
                         // empty object would be read as a Node. An empty array is not an object
                         // and still goes to fromJson.
                         if (result.isNull() || (result.isObject() && result.toObject().isEmpty()))
                             return std::nullopt;
                         return models::Node::fromJson(result, QString(), QStringLiteral("nodes.recommended"));
                     });
}

QCoro::Task<QList<models::NodeGroup>> NodeProxy::list(bool forceRefresh) const
{
    return mapResult(call(QStringLiteral("list"), {.forceRefresh = forceRefresh}),
                     records<models::NodeGroup>(QStringLiteral("nodes.list")));
}

} // namespace ravo::rpc
