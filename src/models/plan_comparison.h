#pragma once
// The plan comparison table of `plans.compare`: rows of cells, each shown as text.
#include <QJsonValue>
#include <QList>
#include <QStringList>

namespace ravo::models {

using PlanComparison = QList<QStringList>;

// Text cells stay as they are, numbers are written in decimal (integers without a
// fraction), booleans as "true"/"false" and null as "". Nested lists or objects in a
// cell break the table and are refused.
PlanComparison readPlanComparison(const QJsonValue &value, const QString &path = QStringLiteral("PlanComparison"));

} // namespace ravo::models
