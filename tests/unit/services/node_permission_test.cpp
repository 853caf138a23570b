/*
 * Checks nodeDenial, which answers whether a plan may use a node, against a table of plan and node
 * pairs. plan() turns a name from the enum into a plan record, the table pairs it with a node
 * class, and the loop compares title, text and level of the refusal, or the absence of one.
 * Refusals come from a missing plan, an ended plan, the node class or used-up data.
 */
#include "services/node_permission.h"

#include "test_records.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace ravo;
using ravo::test::node;
using ravo::test::userPlan;

namespace {
enum Plan { None, Free, Pro, Premium, Pack, Trial, Lite, ExpiredPro, ExpiredTrial, EndedPremium, ProNoData,
            PremiumNoData, TrialNoData, LiteNoLimit };

std::optional<models::UserPlan> plan(Plan which)
{
    switch (which) {
    case None: return std::nullopt;
    case Free: return userPlan(0);
    case Pro: return userPlan(1);
    case Premium: return userPlan(2);
    case Pack: return userPlan(3);
    case Trial: return userPlan(4);
    case Lite: return userPlan(5);
    // Ended by its date alone, as state stays 0; EndedPremium is the opposite, with a date in 2099
    // and state 2.
    case ExpiredPro: return userPlan(1, 100, 0, 0, "2020-01-01T00:00:00Z");
    case ExpiredTrial: return userPlan(4, 100, 0, 0, "2020-01-01T00:00:00Z");
    case EndedPremium: return userPlan(2, 100, 0, 2);
    // Used equal to the quota already counts as used up, as does 120 of 100 below.
    case ProNoData: return userPlan(1, 100, 100);
    case PremiumNoData: return userPlan(2, 100, 120);
    case TrialNoData: return userPlan(4, 100, 100);
    case LiteNoLimit: return userPlan(5, 0, 0);
    }
    // Reached only by a value outside the enumerators; without it such a value would run off the
    // end of the function.
    return std::nullopt;
}

const NodeDenial noPlan{QStringLiteral("無法使用線路"), QStringLiteral("請購買套餐以使用此線路"), QString()};
const NodeDenial trialOver{QStringLiteral("試用已結束"), QStringLiteral("請購買套餐以繼續使用"), QString()};
const NodeDenial memberOver{QStringLiteral("會員已過期"), QStringLiteral("請購買套餐以繼續使用"), QString()};
const NodeDenial needPro{QStringLiteral("無法使用線路"), QStringLiteral("請購買PRO套餐以使用此線路"), QStringLiteral("1")};
const NodeDenial needPremium{QStringLiteral("無法使用線路"), QStringLiteral("請購買PREMIUM套餐以使用此線路"),
                             QStringLiteral("2")};
// Differs from dataGone1 only in level: the Pro and Premium rows expect 2, the Trial rows expect
// 1.
const NodeDenial dataGone2{QStringLiteral("高速流量已用完"), QStringLiteral("請購買更高級別套餐或選擇普通線路"),
                           QStringLiteral("2")};
const NodeDenial dataGone1{QStringLiteral("高速流量已用完"), QStringLiteral("請購買更高級別套餐或選擇普通線路"),
                           QStringLiteral("1")};
} // namespace

TEST(NodeAccessRule, FirstMatchingRowDecides)
{
    // Negative, so they cannot be taken for a node class, which runs from 0 to 3 in the table.
    constexpr int noNode = -1, defaultNode = -2;
    const struct {
        Plan plan;
        int line; // node class, or no node / the default node
        std::optional<NodeDenial> expected;
    } cases[] = {
        {None, noNode, noPlan},
        {None, 0, noPlan},
        {ExpiredTrial, defaultNode, trialOver}, // even the default node
        {ExpiredTrial, 3, trialOver},
        {ExpiredPro, 0, memberOver},
        {EndedPremium, noNode, memberOver},     // state 2 ends a plan whatever its date
        {Free, noNode, std::nullopt},
        {Free, defaultNode, std::nullopt},      // the default node is judged by the plan alone
        {Free, 0, std::nullopt},
        {Free, 1, needPro},
        {Lite, 2, needPro},
        {Pack, 1, needPro},
        {Pro, 1, std::nullopt},
        {Pro, 3, needPremium},
        {Lite, 3, needPremium},
        {Premium, 3, std::nullopt},
        {Trial, 1, std::nullopt},
        {Trial, 2, std::nullopt},
        {Trial, 3, std::nullopt},
        {PremiumNoData, 0, std::nullopt},
        {PremiumNoData, 1, std::nullopt},
        {PremiumNoData, 2, dataGone2},
        {PremiumNoData, 3, dataGone2},
        {ProNoData, 2, dataGone2},
        {ProNoData, 3, needPremium}, // the class rule comes before the data rule
        {TrialNoData, 2, dataGone1},
        {TrialNoData, 3, dataGone1},
        {LiteNoLimit, 0, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "plan " << int(c.plan) << ", node class " << c.line);
        // Stays empty for noNode, which leaves the plan as the only thing to judge.
        std::optional<models::Node> target;
        if (c.line == defaultNode)
            target = models::Node::defaultNode();
        else if (c.line >= 0)
            target = node(7, c.line);
        const auto denial = nodeDenial(plan(c.plan), target);
        // Stops here on a mismatch, before expected is read while it may be empty.
        ASSERT_EQ(denial.has_value(), c.expected.has_value());
        if (denial) {
            EXPECT_EQ(denial->title, c.expected->title);
            EXPECT_EQ(denial->text, c.expected->text);
            EXPECT_EQ(denial->level, c.expected->level);
        }
    }
}
