#pragma once
// Module "nodes": the node list, the recommended node and a node's connection profile.
#include "models/node_access.h"
#include "models/node_group.h"
#include "rpc/ravo.h"

namespace ravo::rpc {

class NodeProxy : public RavoModule {
public:
    explicit NodeProxy(RavoDio &dio);

    // `node` is Node::id(), `inode` Node::nodeId()
    QCoro::Task<models::NodeAccess> acquire(qint64 node, qint64 inode) const;
    // none when the service recommends nothing
    QCoro::Task<std::optional<models::Node>> recommended() const;
    QCoro::Task<QList<models::NodeGroup>> list(bool forceRefresh = false) const;
};

} // namespace ravo::rpc
