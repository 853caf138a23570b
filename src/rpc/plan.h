#pragma once
// Module "plans": plans on sale and their comparison table.
#include "models/plan.h"
#include "models/plan_comparison.h"
#include "rpc/ravo.h"

namespace ravo::rpc {

class PlanProxy : public RavoModule {
public:
    explicit PlanProxy(RavoDio &dio);

    QCoro::Task<QList<models::Plan>> list(bool forceRefresh = false) const;
    QCoro::Task<models::PlanComparison> compare() const;
};

} // namespace ravo::rpc
