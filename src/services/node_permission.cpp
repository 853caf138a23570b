/*
 * Judges a node against the user's plan and turns a refusal into an alert leading to the plans
 * screen. nodeDenial() decides from its arguments alone; checkNodePermission() feeds it the cached
 * plan and shows the answer. The rules run in order and the first refusal wins, so a missing or
 * expired plan is reported before anything about the node.
 */
#include "services/node_permission.h"

#include "core/navigator.h"
#include "core/registry.h"
#include "core/route_names.h"
#include "services/open_alert.h"
#include "services/user_service.h"

namespace ravo {

namespace {
using models::PlanType;

bool oneOf(PlanType value, std::initializer_list<PlanType> set)
{
    return std::find(set.begin(), set.end(), value) != set.end();
}

const QString buyToContinue = QStringLiteral("請購買套餐以繼續使用");
const QString cannotUse = QStringLiteral("無法使用線路");
} // namespace

std::optional<NodeDenial> nodeDenial(const std::optional<models::UserPlan> &plan,
                                     const std::optional<models::Node> &node, const QDateTime &now)
{
    if (!plan)
        return NodeDenial{cannotUse, QStringLiteral("請購買套餐以使用此線路"), QString()};
    if (plan->hasExpired(now)) {
        if (plan->type() == PlanType::trial)
            return NodeDenial{QStringLiteral("試用已結束"), buyToContinue, QString()};
        return NodeDenial{QStringLiteral("會員已過期"), buyToContinue, QString()};
    }
    if (!node || node->id() == 0)
        return std::nullopt;

    // A trial passes this check and the next, while a pro plan passes only this one: on a node
    // that needs premium it is refused below with level 2.
    if (node->needsPro() && !oneOf(plan->type(), {PlanType::pro, PlanType::premium, PlanType::trial}))
        return NodeDenial{cannotUse, QStringLiteral("請購買PRO套餐以使用此線路"), QStringLiteral("1")};
    if (node->needsPremium() && !oneOf(plan->type(), {PlanType::premium, PlanType::trial}))
        return NodeDenial{cannotUse, QStringLiteral("請購買PREMIUM套餐以使用此線路"), QStringLiteral("2")};
    // Used-up data closes high-speed nodes only. Pro and premium users are sent to level 2, the
    // rest, trials included, to level 1.
    if (node->isHighSpeed() && plan->isDataExceed()) {
        const bool paidUp = oneOf(plan->type(), {PlanType::pro, PlanType::premium});
        return NodeDenial{QStringLiteral("高速流量已用完"), QStringLiteral("請購買更高級別套餐或選擇普通線路"),
                          paidUp ? QStringLiteral("2") : QStringLiteral("1")};
    }
    return std::nullopt;
}

bool checkNodePermission(Registry &registry, const std::optional<models::Node> &node)
{
    const auto denial = nodeDenial(registry.get<UserService>().currentPlanWithCache(), node);
    if (!denial)
        return true;

    AppAlertDialog::Options dialog;
    dialog.title = denial->title;
    dialog.okLabel = QStringLiteral("購買套餐");
    // The level is copied because denial is gone when the button is pressed; the registry is held
    // by reference and must outlive the dialog.
    dialog.onOk = [&registry, level = denial->level] {
        AppAlertDialog::closeTop(true);
        if (auto *navigator = registry.find<Navigator>())
            navigator->go(routes::plans, {{QStringLiteral("level"), level}});
    };
    openAlert(denial->text, std::move(dialog));
    return false;
}

} // namespace ravo
