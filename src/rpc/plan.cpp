#include "rpc/plan.h"

#include "rpc/result.h"

namespace ravo::rpc {

PlanProxy::PlanProxy(RavoDio &dio) : RavoModule(dio, QStringLiteral("plans"), QStringLiteral("v2")) {}

QCoro::Task<QList<models::Plan>> PlanProxy::list(bool forceRefresh) const
{
    return mapResult(call(QStringLiteral("list"), {.forceRefresh = forceRefresh}),
                     records<models::Plan>(QStringLiteral("plans.list")));
}

QCoro::Task<models::PlanComparison> PlanProxy::compare() const
{
    // No options are set, so the request has no body and no cache hints, unlike list, which sends
    // its flag even when false.
    return mapResult(call(QStringLiteral("compare")), [](const QJsonValue &result) {
        return models::readPlanComparison(result, QStringLiteral("plans.compare"));
    });
}

} // namespace ravo::rpc
