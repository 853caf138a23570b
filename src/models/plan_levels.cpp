/*
 * Derives the shop's level choices from the plans on sale and picks one of them. planLevels()
 * builds the list that chooseLevel() then searches, and both rely on codes being the decimal text
 * levelCode() produces.
 */
#include "models/plan_levels.h"

#include <algorithm>

namespace ravo::models {

QString levelCode(const Plan &plan)
{
    return QString::number(int(plan.type()));
}

QList<PlanLevel> planLevels(const QList<Plan> &plans)
{
    static const PlanLevel order[] = {{QStringLiteral("LITE"), QStringLiteral("5")},
                                      {QStringLiteral("PRO"), QStringLiteral("1")},
                                      {QStringLiteral("PREMIUM"), QStringLiteral("2")}};
    QList<PlanLevel> levels;
    // Walking the fixed table sets the order and prevents duplicates: plan types 2, 5, 2 give
    // LITE, then PREMIUM.
    for (const PlanLevel &level : order) {
        const bool offered = std::any_of(plans.begin(), plans.end(),
                                         [&](const Plan &plan) { return levelCode(plan) == level.code; });
        if (offered)
            levels.append(level);
    }
    return levels;
}

QString chooseLevel(const QList<PlanLevel> &levels, const QString &current)
{
    if (levels.isEmpty())
        return {};
    if (levels.size() == 1)
        return levels.first().code;
    const auto present = [&](const QString &code) {
        return std::any_of(levels.begin(), levels.end(), [&](const PlanLevel &level) { return level.code == code; });
    };
    // With LITE and PREMIUM on offer and `current` "1", both tries of "1" miss and "2" is
    // returned.
    for (const QString &code : {current, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5")}) {
        if (!code.isEmpty() && present(code))
            return code;
    }
    return {};
}

} // namespace ravo::models
