#pragma once
// The plan levels the shop offers (LITE, PRO, PREMIUM) and which one it shows.
#include "models/plan.h"

#include <QList>
#include <QString>

namespace ravo::models {

struct PlanLevel
{
    QString label; // "LITE", "PRO", "PREMIUM"
    QString code;  // the plan type as decimal text: "5", "1", "2"

    bool operator==(const PlanLevel &) const = default;
};

// The levels that have at least one plan, always in the order LITE, PRO, PREMIUM.
QList<PlanLevel> planLevels(const QList<Plan> &plans);

// The level to show: none without levels, the only one when there is one; otherwise the
// first present of `current`, PRO, PREMIUM, LITE.
QString chooseLevel(const QList<PlanLevel> &levels, const QString &current);

// The plan's type as the level code it is listed under.
QString levelCode(const Plan &plan);

} // namespace ravo::models
