// Every method of the catalogue once, checked on the emulator's seeded data.
#include "models/jrpc_error.h"
#include "qt_printers.h"
#include "rpc/coupon.h"
#include "rpc/node.h"
#include "rpc/order.h"
#include "rpc/plan.h"
#include "rpc/share.h"
#include "rpc/system.h"
#include "rpc/ticket.h"
#include "rpc/user.h"
#include "rpc_fixture.h"
#include "util/app_info.h"

#include <QJsonObject>
#include <QUrlQuery>

#include <algorithm>

using namespace ravo;
using namespace ravo::testing;
using namespace ravo::models;

namespace {

// These tests call the service modules against the emulator and check both directions: the parsed
// models that come back and, through lastSent(), the path and form body that went out. signIn()
// fills the shared credentials that later calls send, so the order of calls within a test matters.
// Calls such as registerAccount() and loginByTradeNo() just return a session, and the tests copy
// it into credentials by hand. Where a state can't be reached through the client, such as a paid
// order or a mailed code, admin() sets or reads it on the emulator.
class Catalogue : public RpcFixture {};

// The LL suffix keeps the arithmetic in 64 bits: 100 * kGiB is 107374182400, far beyond a 32-bit
// int.
constexpr qint64 kGiB = 1024LL * 1024 * 1024;

// Looks for the token parameter, not for its value. An authenticated call made while signed out
// sends token=0 and counts as carrying a session here, so this tells the two kinds of call apart
// and not whether a user is signed in.
bool carriesSession(const http::Request &request)
{
    return QUrlQuery(request.url).hasQueryItem(QStringLiteral("token"));
}

// Returns a copy of the first match. When nothing matches, the test is marked failed but goes on
// with a default-constructed value, so the end iterator is never dereferenced. ASSERT_NE can't be
// used here, since it needs a function returning void.
template<class List, class Pred>
auto find(const List &list, Pred pred)
{
    const auto it = std::find_if(list.cbegin(), list.cend(), pred);
    EXPECT_NE(it, list.cend());
    return it == list.cend() ? typename List::value_type() : *it;
}

} // namespace

TEST_F(Catalogue, AccountOfASubscriber)
{
    const rpc::UserProxy users(dio());
    const Session session = signIn(QStringLiteral("10000001"));
    EXPECT_FALSE(session.token.isEmpty());
    EXPECT_TRUE(session.id.has_value());

    const UserProfile profile = run(users.info());
    EXPECT_EQ(profile.username, QStringLiteral("10000001"));
    EXPECT_EQ(profile.email, QStringLiteral("demo@ravo.test"));
    EXPECT_EQ(profile.inviteCode, QStringLiteral("DEMO01"));
    EXPECT_EQ(profile.passwordSet, true);
    EXPECT_EQ(profile.level, 1);

    const QList<UserPlan> plans = run(users.plans());
    EXPECT_EQ(lastSent().url.path(), "/api/v2/users/plans");
    // The indexing below relies on this size, so a mismatch has to end the test here rather than
    // just be noted.
    ASSERT_EQ(plans.size(), 2);
    EXPECT_EQ(plans[0].name(), QStringLiteral("PRO"));
    EXPECT_EQ(plans[0].state(), 0);
    EXPECT_EQ(plans[0].dataQuota(), 100 * kGiB);
    EXPECT_EQ(plans[0].available(), 70 * kGiB);
    EXPECT_TRUE(plans[0].curPayedUser());
    EXPECT_TRUE(plans[1].hasExpired());
    // Round trip through the stored form: what toString() writes, fromStorage() must read back to
    // an equal plan.
    EXPECT_EQ(UserPlan::fromStorage(plans[0].toString()), plans[0]);

    const QList<Device> devices = run(users.devices());
    const Device windows = find(devices, [](const Device &d) { return d.name() == u"Windows PC"; });
    EXPECT_EQ(windows.platform(), 3);
    run(users.deleteDevice(windows.id()));
    EXPECT_EQ(lastSent().data, "device_id=" + QByteArray::number(windows.id()));
    // Checks the deletion by its effect on the service's list, which must be exactly one shorter
    // than the one fetched before.
    EXPECT_EQ(run(users.devices(true)).size(), devices.size() - 1);

    const ShareInfo share = run(rpc::ShareProxy(dio()).info(QStringLiteral("DEMO01")));
    EXPECT_EQ(share.inviteUsers, 3);
    EXPECT_EQ(share.rewards, 21);
    EXPECT_TRUE(share.url.endsWith(QStringLiteral("/i/DEMO01")));

    run(users.logout());
    // The credentials are not replaced after logout(), so the refusal comes from the service and
    // not from a local check.
    EXPECT_EQ(failure<JrpcError>(users.info()).code(), -401) << "the session ended";
}

TEST_F(Catalogue, NodesForSubscribersAndExpiredTrials)
{
    const rpc::NodeProxy nodes(dio());
    signIn(QStringLiteral("10000001"));

    const QList<NodeGroup> groups = run(nodes.list());
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].name(), QStringLiteral("亞洲"));
    EXPECT_EQ(groups[0].items().size(), 4);
    const Node taiwan = groups[0].items()[1];
    EXPECT_EQ(taiwan.name(), QStringLiteral("台灣 01"));
    EXPECT_EQ(taiwan.groupName(), QStringLiteral("亞洲"));
    EXPECT_EQ(taiwan.nodeId(), 1002);
    EXPECT_TRUE(taiwan.isNew());
    EXPECT_EQ(groups[2].items()[0].planType(), PlanType::trial);

    const std::optional<Node> recommended = run(nodes.recommended());
    ASSERT_TRUE(recommended.has_value());
    EXPECT_EQ(recommended->tier(), NodeTier::ordinary);
    // QString() compares equal to an empty string too, so null and empty both pass; what matters
    // is that this node names no group, unlike those from list().
    EXPECT_EQ(recommended->groupName(), QString());

    const NodeAccess access = run(nodes.acquire(taiwan.id(), taiwan.nodeId()));
    // The names cross over here: id() travels as node_id and nodeId() as inode_id. For this node
    // they are 2 and 1002, so swapping the arguments would show up in the body.
    EXPECT_EQ(lastSent().data, "node_id=2&inode_id=1002");
    ASSERT_TRUE(access.uri.has_value());
    EXPECT_FALSE(access.uri->isEmpty());
    EXPECT_TRUE(access.allowPing);
    const Node germany = groups[1].items()[1];
    EXPECT_FALSE(run(nodes.acquire(germany.id(), germany.nodeId())).allowPing);
    // The id is valid and just the second number is unknown, so the service must check the pair
    // and not the id alone.
    EXPECT_EQ(failure<JrpcError>(nodes.acquire(taiwan.id(), 9999)).code(), -404);

    signIn(QStringLiteral("10000002"));
    EXPECT_EQ(run(nodes.recommended()), std::nullopt) << "an empty object means no node";
    // The same pair was granted to the first account, so -403 is about this account's rights,
    // whereas -404 above meant that the node doesn't exist.
    EXPECT_EQ(failure<JrpcError>(nodes.acquire(taiwan.id(), taiwan.nodeId())).code(), -403);
}

TEST_F(Catalogue, PlansOrdersAndCoupons)
{
    signIn(QStringLiteral("10000001"));

    const QList<Plan> plans = run(rpc::PlanProxy(dio()).list());
    ASSERT_EQ(plans.size(), 9);
    EXPECT_EQ(plans[3].name(), QStringLiteral("PRO 月付"));
    EXPECT_EQ(plans[3].price(), 1990);
    EXPECT_EQ(plans[1].label(), std::nullopt);
    const PlanComparison table = run(rpc::PlanProxy(dio()).compare());
    ASSERT_EQ(table.size(), 6);
    EXPECT_EQ(table[1], (QStringList{"PRO線路", "0", "1", "1"}));

    const rpc::CouponProxy coupons(dio());
    const QList<Coupon> all = run(coupons.list(1));
    EXPECT_EQ(all.size(), 8);
    // The discount is text and keeps its leading zero; read as a number, "09" would turn into 9.
    EXPECT_EQ(find(all, [](const Coupon &c) { return c.title() == u"0.9折體驗券"; }).discount(), QStringLiteral("09"));
    const QList<Coupon> usable = run(coupons.list(0, true));
    // all_of() also holds for an empty list. The search for a coupon in usable further down is
    // what shows that the list has entries.
    EXPECT_TRUE(std::all_of(usable.cbegin(), usable.cend(), [](const Coupon &c) { return c.state() == 0; }));
    const CouponCheck fresh = run(coupons.check(0));
    // The check returns the highest coupon id as a mark. Starting from 0 it reports the 4 usable
    // coupons, and handing the mark back, as done next, reports none because nothing newer exists.
    EXPECT_EQ(fresh.id, std::max_element(all.cbegin(), all.cend(), [](auto &a, auto &b) { return a.id() < b.id(); })->id());
    EXPECT_EQ(fresh.coupons.size(), 4) << "unused and not yet expired";
    EXPECT_TRUE(run(coupons.check(fresh.id)).coupons.isEmpty());

    const rpc::OrderProxy orders(dio());
    const QList<Order> history = run(orders.list());
    EXPECT_EQ(lastSent().url.path(), "/api/v2/orders/list");
    ASSERT_EQ(history.size(), 5);
    const Order paying = find(history, [](const Order &o) { return o.state() == 1; });
    EXPECT_EQ(paying.stateString(), QStringLiteral("支付中"));
    EXPECT_EQ(find(history, [](const Order &o) { return o.state() == 4; }).stateString(), QStringLiteral("已退款"));

    const Coupon fixed = find(usable, [](const Coupon &c) { return c.title() == u"滿29減10.5"; });
    const Payment created = run(orders.create(plans[6].id(), fixed.id()));
    EXPECT_EQ(lastSent().data, QStringLiteral("plan_id=%1&user_coupon_id=%2").arg(plans[6].id()).arg(fixed.id()).toUtf8());
    // Amounts are whole hundredths: the plan costs 2990, which meets the coupon's minimum of 29,
    // and its reduction of 10.5 is 1050, leaving 1940.
    EXPECT_EQ(created.amount, 2990 - 1050);
    EXPECT_EQ(created.paymentType, QStringLiteral("h5"));
    EXPECT_FALSE(created.outTradeNo.isEmpty());
    EXPECT_EQ(run(orders.query(created.outTradeNo, true)), 1);

    // Marks the order as paid on the emulator, since no real payment takes place; the queried
    // state moves from 1 to 2.
    admin("POST", QStringLiteral("/admin/orders/pay"), {{"out_trade_no", created.outTradeNo}});
    EXPECT_EQ(run(orders.query(created.outTradeNo, false)), 2);
    // With status 200 there is no HTTP error to derive a code from, so an empty body has to
    // surface as a malformed reply. The fault applies once.
    fault(QStringLiteral("/api/v1/orders/query"), {{"status", 200}, {"body", "empty"}, {"times", 1}});
    EXPECT_EQ(failure<JrpcError>(orders.query(created.outTradeNo, false)).code(), JrpcError::kMalformedReply);

    const Payment again = run(orders.repay(paying.id()));
    EXPECT_EQ(lastSent().data, "order_id=" + QByteArray::number(paying.id()));
    EXPECT_FALSE(again.data.isEmpty());
    // An id 1000 above an existing one lies outside the few orders of this account, so the service
    // finds nothing to pay.
    EXPECT_EQ(failure<JrpcError>(orders.repay(paying.id() + 1000)).code(), -404);
}

TEST_F(Catalogue, SupportDesk)
{
    signIn(QStringLiteral("10000001"));
    const rpc::TicketProxy tickets(dio());

    const QList<Ticket> list = run(tickets.ticketsList());
    ASSERT_EQ(list.size(), 3);
    const Ticket answered = find(list, [](const Ticket &t) { return t.title() == u"付款後套餐未生效"; });
    EXPECT_TRUE(answered.responses().isEmpty()) << "the list carries no messages";

    // Messages come with the detail call alone, so code that shows a conversation can't rely on a
    // ticket taken from the list.
    const Ticket detail = run(tickets.ticketsDetail(answered.ticketId()));
    EXPECT_EQ(detail.ticketId(), answered.ticketId());
    ASSERT_EQ(detail.responses().size(), 2);
    EXPECT_EQ(detail.responses()[1].type(), 1);

    const QJsonValue created = run(tickets.create(1, QStringLiteral(" 線路問題 "), QStringLiteral("晚上很慢")));
    // The spaces around the title must survive as %20: ticket text is sent as typed, unlike
    // account names, mail addresses and order numbers, which are trimmed.
    EXPECT_EQ(lastSent().data, "type=1&title=" + QUrl::toPercentEncoding(QStringLiteral(" 線路問題 ")) + "&content="
                                   + QUrl::toPercentEncoding(QStringLiteral("晚上很慢")));
    // toInteger() gives 0 when the field is missing or not a number, which the next check turns
    // into a failure.
    const qint64 newId = created.toObject().value(QStringLiteral("ticketId")).toInteger();
    EXPECT_GT(newId, 0);

    const QList<TicketResp> replies = run(tickets.reply(newId, QStringLiteral("補充: 香港 01")));
    // The reply is the single entry, so the text given to create() is not among the ticket's
    // responses.
    ASSERT_EQ(replies.size(), 1);
    EXPECT_EQ(replies[0].content(), QStringLiteral("補充: 香港 01"));
    run(tickets.close(newId));
    EXPECT_EQ(failure<JrpcError>(tickets.reply(newId, QStringLiteral("again"))).code(), -403);
}

TEST_F(Catalogue, SystemModule)
{
    const rpc::SystemProxy system(dio());
    const ServiceConfig config = run(system.config());
    EXPECT_FALSE(config.apis.isEmpty());
    EXPECT_TRUE(config.secureUrl.has_value());
    const SupportInfo support = run(system.support());
    EXPECT_FALSE(support.email.isEmpty());
    run(system.supportTest(1, nullptr));
    EXPECT_EQ(lastSent().data, "test=1");
    // This call brings its own time limit and must set it for both directions, or the other one
    // would keep a different limit.
    EXPECT_EQ(lastSent().receiveTimeout, rpc::SystemProxy::kSupportTestTimeout);
    EXPECT_EQ(lastSent().sendTimeout, rpc::SystemProxy::kSupportTestTimeout);

    EXPECT_EQ(run(system.helps()).size(), 4);
    const QList<Banner> ads = run(system.ads());
    ASSERT_EQ(ads.size(), 3);
    EXPECT_EQ(ads[0].uri(), QStringLiteral("ravo:///plans"));
    const QList<Website> sites = run(system.websites());
    ASSERT_EQ(sites.size(), 4);
    EXPECT_EQ(sites[1].nodes(), (QList<qint64>{3, 5}));

    EXPECT_EQ(run(system.checkVersion()), std::nullopt);
    admin("POST", QStringLiteral("/admin/version"),
                    {{"name", "99.0"}, {"notes", "新功能"}, {"uri", "https://ravo.example/dl"}, {"type", 1}});
    const auto offer = run(system.checkVersion());
    ASSERT_TRUE(offer.has_value());
    EXPECT_EQ(offer->name, QStringLiteral("99.0"));
    EXPECT_EQ(offer->type, 1);
    // No force field was posted with the version, so its absence has to read as an optional
    // update.
    EXPECT_FALSE(offer->force);
    // Takes back the version published above, which returns the emulator to the state this test
    // starts from, where checkVersion() has nothing to offer.
    admin("DELETE", QStringLiteral("/admin/version"));
}

TEST_F(Catalogue, DeviceRegistrationAndRedeemCodes)
{
    const rpc::UserProxy users(dio());
    const QString udid = run(users.udid(QStringLiteral("fingerprint-of-this-mac")));
    EXPECT_FALSE(carriesSession(lastSent()));
    EXPECT_FALSE(udid.isEmpty());
    // The id depends on the fingerprint: asking again with the same text must give the same device
    // id, not a new one.
    EXPECT_EQ(run(users.udid(QStringLiteral("fingerprint-of-this-mac"))), udid);

    // registerAccount() takes no arguments and identifies the device by this shared value. That is
    // why the second call finds the same account and reports isNew as 0 instead of 1.
    AppInfo::instance().udid = udid;
    const Session created = run(users.registerAccount());
    EXPECT_EQ(created.isNew, 1);
    const Session again = run(users.registerAccount());
    EXPECT_EQ(again.isNew, 0);
    EXPECT_EQ(again.id, created.id);

    // Registering returned a session without putting it to use, so it is set here before the calls
    // that need an account.
    credentials = {created.id.value_or(0), created.token};
    const RedeemResult redeemed = run(users.redeemCode(QStringLiteral("ravo30days")));
    EXPECT_EQ(lastSent().url.path(), "/api/v2/users/redeem_code");
    // The code is turned to upper case before sending, so users may type it either way.
    EXPECT_EQ(lastSent().data, "redeem_code=RAVO30DAYS");
    EXPECT_EQ(redeemed.successMsg, QStringLiteral("已獲得30天PRO會員"));
    EXPECT_EQ(redeemed.uri, QStringLiteral("/personal/plans"));
    const RedeemResult bare = run(users.redeemCode(QStringLiteral("RAVOGIFT88")));
    // A reply without a message gives nullopt, which differs from an empty message.
    EXPECT_EQ(bare.successMsg, std::nullopt);
    EXPECT_EQ(failure<JrpcError>(users.redeemCode(QStringLiteral("usedcode1"))).code(), -409);
    EXPECT_EQ(failure<JrpcError>(users.redeemCode(QStringLiteral("oldcode01"))).code(), -410);

    // a fresh account has no password yet, so none is sent
    const Session changed = run(users.changePassword(QStringLiteral("first-pass"), std::nullopt));
    EXPECT_EQ(lastSent().data, "new_password=first-pass");
    // Changing the password issues a new token; the one from registration no longer matches.
    EXPECT_NE(changed.token, created.token);
}

TEST_F(Catalogue, EmailBindingAndRecovery)
{
    const rpc::UserProxy users(dio());
    const QString email = QStringLiteral("trial@ravo.test");
    const Session trial = signIn(QStringLiteral("10000002"));

    run(users.bindInviter(QStringLiteral("demo01")));
    EXPECT_EQ(lastSent().data, "inviter_code=DEMO01");
    EXPECT_EQ(failure<JrpcError>(users.bindInviter(QStringLiteral("nosuch"))).code(), -404);

    // Reads the code from the emulator in place of a mailbox. It asks anew on each use, so it has
    // to be called after the sendCode() whose code is wanted.
    const auto mailedCode = [&] {
        return admin("GET", QStringLiteral("/admin/email_code?email=") + email).value(QStringLiteral("code")).toString();
    };
    // binding goes with the session
    run(users.sendCode(QStringLiteral("  ") + email + QStringLiteral(" "), 0));
    EXPECT_TRUE(carriesSession(lastSent()));
    // The blanks around the address are gone and the @ is escaped as %40. Type 0 stands for
    // binding, type 1 for the recovery further down.
    EXPECT_EQ(lastSent().data, "email=trial%40ravo.test&type=0");
    // A wrong code is refused without using up the mailed one, which is accepted right after.
    EXPECT_EQ(failure<JrpcError>(users.confirmCode(email, QStringLiteral("000000"), 0)).code(), -403);
    run(users.confirmCode(email, mailedCode(), 0));
    EXPECT_TRUE(carriesSession(lastSent()));
    EXPECT_EQ(run(users.info()).email, email);

    // recovery goes without it
    signOut();
    run(users.sendCode(email, 1));
    EXPECT_FALSE(carriesSession(lastSent()));
    const QString code = mailedCode();
    run(users.confirmCode(email, code, 1));
    EXPECT_FALSE(carriesSession(lastSent()));
    EXPECT_EQ(lastSent().data, "email=trial%40ravo.test&code=" + code.toUtf8() + "&type=1");
    // The reset takes no code of its own; confirmCode() with the same address and type 1 has to
    // come before it.
    const Session reset = run(users.resetPasswordByEmail(email, QStringLiteral("brand-new-1")));
    EXPECT_EQ(reset.id, trial.id);
    EXPECT_EQ(run(users.login(QStringLiteral("10000002"), QStringLiteral("brand-new-1"))).id, trial.id);

    // by order number: only a paid order finds its account
    const Session byOrder = run(users.loginByTradeNo(QStringLiteral(" RV202406060006 ")));
    EXPECT_EQ(lastSent().data, "trade_no=RV202406060006");
    EXPECT_NE(byOrder.id, trial.id);
    EXPECT_EQ(failure<JrpcError>(users.loginByTradeNo(QStringLiteral("RV202403030003"))).code(), -404);
    const Session byOrderReset = run(users.resetPasswordByTradeNo(QStringLiteral("RV202406060006"), QStringLiteral("lite-pass-2")));
    EXPECT_EQ(byOrderReset.id, byOrder.id);

    // Uses the token from the reset and the id from the order login, which the check above showed
    // to be the same account.
    credentials = {byOrder.id.value_or(0), byOrderReset.token};
    EXPECT_EQ(failure<JrpcError>(users.changePassword(QStringLiteral("lite-pass-3"), QStringLiteral("wrong"))).code(), -403);
    const Session changed = run(users.changePassword(QStringLiteral("lite-pass-3"), QStringLiteral("lite-pass-2")));
    EXPECT_EQ(lastSent().data, "new_password=lite-pass-3&password=lite-pass-2");
    EXPECT_EQ(changed.id, byOrder.id);
    // credentials still hold the token from before the change. Just the token is replaced next,
    // because the account id stays the same.
    EXPECT_EQ(failure<JrpcError>(users.info()).code(), -401) << "the old token ended with the change";
    credentials.token = changed.token;
    EXPECT_EQ(run(users.info()).username, QStringLiteral("10000004"));
}
