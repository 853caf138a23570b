// Module "plans" (v2): plans on sale and the comparison table.
#include "api/rpc_router.h"
#include "handlers/handlers.h"

namespace ravo::service {

void registerPlanMethods(RpcRouter &router)
{
    const QString m = QStringLiteral("plans");
    router.add("v2", m, "list", Access::Session, [](RpcCall &call) -> QJsonValue {
        QJsonArray list;
        for (const Plan &plan : call.store().plans)
            list.append(plan.toApi());
        return list;
    });
    router.add("v2", m, "compare", Access::Session, [](RpcCall &call) -> QJsonValue {
        return call.store().compareTable;
    });
}

} // namespace ravo::service
