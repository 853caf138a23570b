/*
 * Feeds hand-written JSON replies to the readers that build ravo::models records, and checks both
 * what they accept and what they refuse. The json helper parses the text, a reader such as
 * Node::fromJson turns the value into an object, and the expectations look at its getters or
 * fields. Three tests cover good input, including members that are null or left out and so get a
 * default. The last test walks a table of broken input and expects a JrpcError with an exact
 * message for each row. The tests share no changing state, so they can run in any order.
 */
#include "models/banner.h"
#include "models/coupon.h"
#include "models/coupon_check.h"
#include "models/device.h"
#include "models/help_info.h"
#include "models/jrpc_error.h"
#include "models/node_group.h"
#include "models/order.h"
#include "models/plan.h"
#include "models/plan_comparison.h"
#include "models/ticket.h"
#include "models/user_plan.h"
#include "models/website.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace ravo;
using namespace ravo::models;

namespace {

// On text that does not parse, the check inside fails without stopping the caller, which then gets
// an undefined value, because at(0) on an empty array yields one. A reader error right after such
// a failure may just follow from the bad literal.
QJsonValue json(const char *text)
{
    QJsonParseError error;
    // wrapped so that bare values parse too
    const auto doc = QJsonDocument::fromJson(QByteArray("[") + text + "]", &error);
    // This has to be an EXPECT: the ASSERT macros return without a value and do not compile in a
    // function that must return one.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return doc.array().at(0);
}

// Leaves out address, port, iconUri, new and planType, the members a node may lack.
const char *kNode = R"({"id":7,"type":2,"name":"東京 01","region":"JP","nodeId":70,"features":"Netflix"})";

} // namespace

// The group name is not a member of the node's own JSON. A node gets it from the enclosing group,
// so one read by itself has an empty groupName.
TEST(RecordReaders, NodeFillsDefaultsAndCarriesItsGroupName)
{
    // The first item lacks values in two ways: address, iconUri and new are null, while port and
    // planType are left out. Both ways lead to the default. The second item fills all five.
    const NodeGroup group = NodeGroup::fromJson(json(
        R"({"name":"亞洲","items":[{"id":7,"type":2,"name":"東京 01","region":"JP","nodeId":70,"features":"Netflix",
            "address":null,"iconUri":null,"new":null},
           {"id":8,"type":1,"name":"香港","region":"HK","nodeId":80,"features":"","address":"hk.example",
            "port":443,"iconUri":"https://img/hk.png","new":1,"planType":4}]})"));
    EXPECT_EQ(group.name(), QStringLiteral("亞洲"));
    // Stops the test here if the count is wrong, since the lines below index items 0 and 1.
    ASSERT_EQ(group.items().size(), 2);

    const Node &tokyo = group.items()[0];
    EXPECT_EQ(tokyo.groupName(), QStringLiteral("亞洲"));
    EXPECT_EQ(tokyo.id(), 7);
    EXPECT_EQ(tokyo.nodeId(), 70);
    // A null address becomes an empty string, while a null iconUri stays recognisable as nullopt.
    // QString treats null and empty strings as equal, so this check accepts either.
    EXPECT_EQ(tokyo.address(), QString());
    EXPECT_EQ(tokyo.port(), 0);
    EXPECT_EQ(tokyo.iconUri(), std::nullopt);
    // The member "new" is a number in these replies: null gives false here and 1 gives true for
    // the second node. Device.current is stricter, as the last test shows: there a 1 is refused.
    EXPECT_FALSE(tokyo.isNew());
    EXPECT_EQ(tokyo.planType(), PlanType::free);

    const Node &hk = group.items()[1];
    EXPECT_EQ(hk.address(), QStringLiteral("hk.example"));
    EXPECT_EQ(hk.port(), 443);
    EXPECT_EQ(hk.iconUri(), QStringLiteral("https://img/hk.png"));
    EXPECT_TRUE(hk.isNew());
    // The number 4 maps to trial, while the first node has no planType and falls back to free.
    EXPECT_EQ(hk.planType(), PlanType::trial);

    // the recommended node comes alone, outside any group
    EXPECT_EQ(Node::fromJson(json(kNode)).groupName(), QString());

    const Node placeholder = Node::defaultNode();
    EXPECT_EQ(placeholder.id(), 0);
    EXPECT_EQ(placeholder.tier(), NodeTier::ordinary);
    EXPECT_EQ(placeholder.name(), QStringLiteral("智能線路"));
    EXPECT_EQ(placeholder.iconUri(), std::nullopt);
}

TEST(RecordReaders, ShopAndAccountRecordsReadTheirTables)
{
    const Plan plan = Plan::fromJson(json(R"({"id":3,"type":1,"name":"PRO 月付","dataQuota":200,"maxDevices":5,
        "validity":30,"price":9900,"listPrice":12900,"recommended":true,"label":"熱賣"})"));
    EXPECT_EQ(plan.price(), 9900);
    EXPECT_EQ(plan.label(), QStringLiteral("熱賣"));

    const Order order = Order::fromJson(json(R"({"id":11,"type":1,"name":"PRO 月付","amount":9900,
        "createdAt":"2024-05-01T10:00:00+08:00","state":2})"));
    // 10:00 at +08:00 is 02:00 UTC. QDateTime compares points in time, so the check holds
    // whichever offset the order keeps.
    EXPECT_EQ(order.createdAt(), QDateTime(QDate(2024, 5, 1), QTime(2, 0), Qt::UTC));
    EXPECT_EQ(order.stateString(), QStringLiteral("已支付"));
    // The date has no time part and is still accepted, unlike "soon" in the last test.
    const Order later = Order::fromJson(json(R"({"id":12,"type":1,"name":"n","amount":1,"createdAt":"2024-01-01","state":7})"));
    EXPECT_EQ(later.stateString(), QString()) << "a state of a later version reads, without a text";

    const auto coupon = [](const char *discount) {
        // The joined text is a temporary QByteArray that converts to const char*. It lives until
        // the end of the whole expression, so the pointer stays valid while json parses it.
        return Coupon::fromJson(json(QByteArray(R"({"id":5,"type":1,"state":0,"title":"九折","discount":")") + discount +
                                     R"(","updatedAt":"2024-05-01T00:00:00Z","expiresAt":"2024-06-01T00:00:00Z"})"));
    };
    // The discount is padded with a zero to at least two characters, so "9" becomes "09". Longer
    // values are not cut: "85" and "1500" come back unchanged.
    EXPECT_EQ(coupon("9").discount(), QStringLiteral("09"));
    EXPECT_EQ(coupon("85").discount(), QStringLiteral("85"));
    EXPECT_EQ(coupon("1500").discount(), QStringLiteral("1500"));
    // The JSON above has no amount, so this is the default.
    EXPECT_EQ(coupon("85").amount(), 0);
    // The expiry is available both as the text received and as a parsed time. The text must still
    // parse, because an empty one is rejected in the last test.
    EXPECT_EQ(coupon("85").expiresAt(), QStringLiteral("2024-06-01T00:00:00Z"));
    EXPECT_EQ(coupon("85").expiresAtTime(), QDateTime(QDate(2024, 6, 1), QTime(0, 0), Qt::UTC));

    const Device device = Device::fromJson(json(R"({"id":2,"name":"MacBook","platform":4,
        "updatedAt":"2024-05-01T00:00:00Z"})"));
    // The member "current" is left out above and defaults to false.
    EXPECT_FALSE(device.current());
    EXPECT_EQ(device.platform(), 4);

    const CouponCheck check = CouponCheck::fromJson(json(R"({"coupons":[],"id":42})"));
    EXPECT_TRUE(check.coupons.isEmpty());
    EXPECT_EQ(check.id, 42);
}

TEST(RecordReaders, SupportAndScreenRecordsReadTheirTables)
{
    // The reader takes the wrapper object, in which the replies sit beside the ticket under
    // ticket_resps. Leaving that list out means no replies, while leaving out the ticket is an
    // error. The dates "x" and "y" pass, so the ticket's times are not checked as dates the way
    // Order.createdAt is.
    const Ticket bare = Ticket::fromDetail(json(R"({"ticket":{"ticketId":9,"title":"t","content":"c","state":1,
        "createdAt":"x","updatedAt":"y"}})"));
    EXPECT_EQ(bare.ticketId(), 9);
    EXPECT_TRUE(bare.responses().isEmpty());

    const Ticket detailed = Ticket::fromDetail(json(R"({"ticket":{"ticketId":9,"title":"t","content":"c","state":1,
        "createdAt":"x","updatedAt":"y"},"ticket_resps":[{"id":1,"type":0,"content":"hi","createdAt":"z"},
        {"id":2,"type":1,"content":"hello","createdAt":"w"}]})"));
    ASSERT_EQ(detailed.responses().size(), 2);
    EXPECT_EQ(detailed.responses()[1].content(), QStringLiteral("hello"));
    EXPECT_EQ(detailed.responses()[1].type(), 1);

    const Website site = Website::fromJson(json(R"({"id":1,"name":"YouTube","nodes":[7,8],"imageUri":"i","uri":"u"})"));
    EXPECT_EQ(site.nodes(), (QList<qint64>{7, 8}));

    EXPECT_EQ(HelpInfo::fromJson(json(R"({"q":"如何連線","a":"按下按鈕"})")).a(), QStringLiteral("按下按鈕"));
    EXPECT_EQ(Banner::fromJson(json(R"({"id":3,"imageUri":"i","uri":"ravo:///nodes"})")).uri(),
              QStringLiteral("ravo:///nodes"));

    // Each cell ends up as text, whatever its JSON type: 5 becomes "5", false becomes "false" and
    // null becomes an empty string. 1e9 must come out as "1000000000", not in exponent form.
    EXPECT_EQ(readPlanComparison(json(R"([["", "PRO", "PREMIUM"], ["裝置", 5, 10], ["廣告", false, null], ["x", 1.5, 1e9]])")),
              (PlanComparison{{"", "PRO", "PREMIUM"}, {"裝置", "5", "10"}, {"廣告", "false", ""}, {"x", "1.5", "1000000000"}}));
}

// Each broken reply must fail as a whole, as a service error naming the member.
TEST(RecordReaders, BrokenRepliesAreRejectedNamingTheMember)
{
    using Read = std::function<void(const QJsonValue &)>;
    // These wrappers drop the result and give readers with different return types one signature,
    // so that a single table can hold them. Only the exception matters here.
    const Read node = [](const QJsonValue &v) { Node::fromJson(v); };
    const Read group = [](const QJsonValue &v) { NodeGroup::fromJson(v); };
    const Read userPlan = [](const QJsonValue &v) { UserPlan::fromJson(v); };
    const Read order = [](const QJsonValue &v) { Order::fromJson(v); };
    const Read coupon = [](const QJsonValue &v) { Coupon::fromJson(v); };
    const Read device = [](const QJsonValue &v) { Device::fromJson(v); };
    const Read website = [](const QJsonValue &v) { Website::fromJson(v); };
    const Read plan = [](const QJsonValue &v) { Plan::fromJson(v); };
    const Read detail = [](const QJsonValue &v) { Ticket::fromDetail(v); };
    const Read comparison = [](const QJsonValue &v) { readPlanComparison(v); };

    // Missing and null are told apart for required members: a node without nodeId "is missing",
    // but an id of null "must be an integer". 4294967296 is 2 to the power of 32, a whole number
    // too big for the type member, hence "out of range" instead.
    const struct {
        const char *what;
        Read read;
        const char *json;
        // The message after the "invalid reply: " prefix. It starts with the path to the value,
        // with list positions counted from 0, so the second item of a group is NodeGroup.items[1].
        const char *member;
    } cases[] = {
        {"not an object", node, R"([1,2])", "Node must be an object"},
        {"required missing", node, R"({"id":7,"type":2,"name":"n","region":"JP","features":""})", "Node.nodeId is missing"},
        {"required null", node, R"({"id":null,"type":2,"name":"n","region":"JP","nodeId":1,"features":""})", "Node.id must be an integer"},
        {"integer as text", node, R"({"id":"7","type":2,"name":"n","region":"JP","nodeId":1,"features":""})", "Node.id must be an integer"},
        {"fractional integer", node, R"({"id":7.5,"type":2,"name":"n","region":"JP","nodeId":1,"features":""})", "Node.id must be an integer"},
        {"integer too large", node, R"({"id":7,"type":4294967296,"name":"n","region":"JP","nodeId":1,"features":""})", "Node.type is out of range"},
        {"text as number", node, R"({"id":7,"type":2,"name":5,"region":"JP","nodeId":1,"features":""})", "Node.name must be text"},
        {"defaulted member of wrong type", node, R"({"id":7,"type":2,"name":"n","region":"JP","nodeId":1,"features":"","port":"443"})", "Node.port must be an integer"},
        {"optional text of wrong type", node, R"({"id":7,"type":2,"name":"n","region":"JP","nodeId":1,"features":"","iconUri":1})", "Node.iconUri must be text"},
        {"broken item of a group", group, R"({"name":"g","items":[{"id":1,"type":0,"name":"a","region":"","nodeId":1,"features":""},{"id":2}]})", "NodeGroup.items[1].type is missing"},
        {"group items not a list", group, R"({"name":"g","items":{}})", "NodeGroup.items must be a list"},
        {"quota as text", userPlan, R"({"type":1,"duration":1,"dataQuota":"1","dataUsed":0,"maxDevices":1,"state":0})", "UserPlan.dataQuota must be a number"},
        {"date of wrong type", userPlan, R"({"type":1,"duration":1,"dataQuota":1,"dataUsed":0,"maxDevices":1,"state":0,"expiresAt":5})", "UserPlan.expiresAt must be text"},
        {"unparsable required date", order, R"({"id":1,"type":1,"name":"n","amount":1,"createdAt":"soon","state":1})", "Order.createdAt is not a date-time"},
        {"unkept required member", order, R"({"id":1,"name":"n","amount":1,"createdAt":"2024-01-01","state":1})", "Order.type is missing"},
        {"coupon discount as number", coupon, R"({"id":1,"type":1,"state":0,"title":"t","discount":85,"updatedAt":"","expiresAt":"2024-01-01"})", "Coupon.discount must be text"},
        {"coupon without expiry date", coupon, R"({"id":1,"type":1,"state":0,"title":"t","discount":"85","updatedAt":"","expiresAt":""})", "Coupon.expiresAt is not a date-time"},
        {"unknown platform", device, R"({"id":1,"name":"n","platform":9,"updatedAt":"2024-01-01"})", "Device.platform is not a known platform"},
        {"boolean as number", device, R"({"id":1,"name":"n","platform":1,"current":1,"updatedAt":"2024-01-01"})", "Device.current must be a boolean"},
        {"node id as text", website, R"({"id":1,"name":"n","nodes":[1,"2"],"imageUri":"","uri":""})", "Website.nodes[1] must be an integer"},
        {"plan without list price", plan, R"({"id":1,"type":1,"name":"n","dataQuota":1,"maxDevices":1,"validity":1,"price":1})", "Plan.listPrice is missing"},
        {"detail without ticket", detail, R"({"ticket_resps":[]})", "TicketDetail.ticket is missing"},
        {"broken response", detail, R"({"ticket":{"ticketId":9,"title":"t","content":"c","state":1,"createdAt":"x","updatedAt":"y"},"ticket_resps":[{"type":0,"content":"c","createdAt":"z"}]})", "TicketDetail.ticket_resps[0].id is missing"},
        {"nested cell", comparison, R"([["a",{"b":1}]])", "PlanComparison[0][1] must be text, a number or a boolean"},
        {"row not a list", comparison, R"([["a"],"b"])", "PlanComparison[1] must be a list"},
    };
    for (const auto &c : cases) {
        // Adds the row's description to any failure in this pass, since the line numbers are the
        // same for all rows.
        SCOPED_TRACE(c.what);
        try {
            c.read(json(c.json));
            // Reached when the reader returns normally. An exception of another type is not caught
            // below and ends the test, leaving the remaining rows unchecked.
            ADD_FAILURE() << "accepted";
        } catch (const JrpcError &e) {
            EXPECT_EQ(e.code(), JrpcError::kMalformedReply);
            // The whole message is compared, so a change of wording in a reader needs the same
            // change in the table.
            EXPECT_EQ(e.message(), QStringLiteral("invalid reply: ") + QString::fromUtf8(c.member));
        }
    }
}
