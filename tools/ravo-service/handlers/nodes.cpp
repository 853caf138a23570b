// Module "nodes" (v2): the node list, the recommended node and node profiles.
#include "api/rpc_router.h"
#include "handlers/handlers.h"
#include "nodes/node_fleet.h"
#include "state/time_text.h"

namespace ravo::service {
namespace {

// The same access rules the client applies before it asks, so a client that skipped
// them is still refused here.
std::optional<QString> refusalFor(const User &user, const Node &node)
{
    // Without a current plan even ordinary lines are refused, so the checks below can rely on plan
    // being set.
    const UserPlan *plan = user.currentPlan(now());
    if (!plan)
        return QStringLiteral("請購買套餐以使用此線路");
    const bool proLine = node.type == 1 || node.type == 2;
    if (proLine && plan->type != kPro && plan->type != kPremium && plan->type != kTrial)
        return QStringLiteral("請購買PRO套餐以使用此線路");
    if (node.type == 3 && plan->type != kPremium && plan->type != kTrial)
        return QStringLiteral("請購買PREMIUM套餐以使用此線路");
    // Only types 2 and 3 depend on remaining data; types 0 and 1 stay usable after the quota is
    // exceeded. A PRO user on a type 2 line passes the check above and can still be refused here.
    if ((node.type == 2 || node.type == 3) && plan->dataExceeded())
        return QStringLiteral("高速流量已用完");
    return std::nullopt;
}

// Expired plans are ended first, so access is judged on what still applies. Both ids must belong
// to the same stored node. The code relies on refuse not returning: node is dereferenced right
// after the check.
QJsonValue acquire(RpcCall &call)
{
    User &user = call.user();
    call.accounts().endExpiredPlans(user);
    const qint64 nodeId = call.integer("node_id");
    const qint64 serverId = call.integer("inode_id");
    const Node *node = call.store().node(int(nodeId));
    if (!node || node->nodeId != serverId)
        refuse(-404, QStringLiteral("線路不可用"));
    if (const auto refusal = refusalFor(user, *node))
        refuse(-403, *refusal);

    // The profile is valid as long as the plan that allows it.
    std::optional<qint64> duration;
    // A plan without an expiry leaves the duration empty. With under a second left secsTo gives 0,
    // which is raised to 1 so the profile never gets a zero duration.
    if (const UserPlan *plan = user.currentPlan(now()); plan && plan->expiresAt)
        duration = std::max<qint64>(1, now().secsTo(*plan->expiresAt));
    return QJsonObject{{"uri", call.context().fleet.profileUri(*node, duration)}, {"allowPing", node->allowPing}};
}

QJsonValue recommended(RpcCall &call)
{
    User &user = call.user();
    call.accounts().endExpiredPlans(user);
    const UserPlan *plan = user.currentPlan(now());
    if (!plan)
        return QJsonObject();
    // Trial accounts get the trial line; everyone else the first ordinary line they may use.
    const Node *choice = nullptr;
    // Groups and their ids are walked in stored order, so that order decides which of several
    // suitable lines wins. Lines not probed or refused to this user are passed over.
    for (const NodeGroup &group : call.store().groups) {
        for (int id : group.nodeIds) {
            const Node *node = call.store().node(id);
            if (!node || !node->probed || refusalFor(user, *node))
                continue;
            const bool preferred = plan->type == kTrial ? node->planType == kTrial : node->type == 0 && node->planType != kTrial;
            if (preferred)
                return node->toApi(call.context().baseUrl);
            // The first usable line is kept as a fallback, returned only if no preferred one turns
            // up in any group.
            if (!choice)
                choice = node;
        }
    }
    return choice ? QJsonValue(choice->toApi(call.context().baseUrl)) : QJsonValue(QJsonObject());
}

QJsonValue list(RpcCall &call)
{
    QJsonArray groups;
    for (const NodeGroup &group : call.store().groups) {
        QJsonArray items;
        for (int id : group.nodeIds) {
            // No access check here: lines the user's plan does not cover are listed too, and
            // acquire refuses them. Ids without a stored node are dropped, but their group stays,
            // even with no items.
            if (const Node *node = call.store().node(id))
                items.append(node->toApi(call.context().baseUrl));
        }
        groups.append(QJsonObject{{"name", group.name}, {"items", items}});
    }
    return groups;
}

} // namespace

void registerNodeMethods(RpcRouter &router)
{
    const QString m = QStringLiteral("nodes");
    router.add("v2", m, "acquire", Access::Session, acquire);
    router.add("v2", m, "recommended", Access::Session, recommended);
    router.add("v2", m, "list", Access::Session, list);
}

} // namespace ravo::service
