#pragma once
// Whether the user's plan allows a node. When it does not, the user is told why and
// offered the plans screen at the level that would allow it.
#include "models/node.h"
#include "models/user_plan.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace ravo {

class Registry;

struct NodeDenial
{
    QString title;
    QString text;
    QString level; // the plans screen's `level` parameter: "", "1" (PRO) or "2" (PREMIUM)
    bool operator==(const NodeDenial &) const = default;
};

// The first rule of the access table that refuses `node` under `plan`; none when the
// node may be used. No node, or the default node (id 0), is judged by the plan alone.
std::optional<NodeDenial> nodeDenial(const std::optional<models::UserPlan> &plan,
                                     const std::optional<models::Node> &node,
                                     const QDateTime &now = QDateTime::currentDateTimeUtc());

// True when the node may be used under the user's current plan (the cached one when the
// plans are not fetched yet). Otherwise opens the explanation ("購買套餐" leads to /plans)
// and returns false at once, without waiting for the dialog.
bool checkNodePermission(Registry &registry, const std::optional<models::Node> &node);

} // namespace ravo
