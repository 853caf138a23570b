// The flows that change state, as the client drives them: registration, e-mail binding,
// passwords and both recovery paths, purchases and payment, coupons, tickets, devices,
// invitations, redeem codes, session expiry and persistence across restarts.
#include "curl_client.h"
#include "service_suite.h"

#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>

using namespace ravo::testing;

namespace {

// The tests share one running service, and what they change stays changed for the tests after
// them. Most therefore work on a newly signed-up account; those that need a seeded account have to
// allow for what others did to it.
class FlowsTest : public ServiceSuite
{
protected:
    static void SetUpTestSuite() { startService({"--quiet", "--ss-server", "none"}); }

    Identity fresh()
    {
        // The test framework builds a new fixture object for each test, so a plain member would
        // start again at 0 and hand out "flows-1" twice. The static keeps counting across tests:
        // flows-1, flows-2 and so on.
        static int counter = 0;
        return client.signUp(QStringLiteral("flows-%1").arg(++counter));
    }

    // Reads the code back through the admin port, so no mailbox is needed. The address goes into
    // the URL as given.
    QString mailedCode(const QString &email)
    {
        return client.admin("GET", "/admin/email_code?email=" + email).json().value("code").toString();
    }

    // Asks the service on each call, so an expectation placed after a change sees the stored state
    // and not an earlier reply.
    QJsonObject info(const Identity &who) { return client.call("v1/users/info", {}, who).result().toObject(); }

    // Dereferences the shared service, which works because the suite setup has started it before
    // any fixture object is built.
    ServiceClient client{*service};
};


} // namespace

TEST_F(FlowsTest, RegisteringANewAndAnExistingDevice)
{
    // Id 0 and an empty token: at this point the device is known by its udid alone.
    Identity device{client.udid("flows-register"), 0, {}};
    const QJsonObject first = client.call("v1/users/register", {}, device).result().toObject();
    EXPECT_EQ(first.value("isNew").toInt(), 1);
    // The same udid must find the same account, yet receive a new token. The calls below go on
    // with the token from this second reply.
    const QJsonObject again = client.call("v1/users/register", {}, device).result().toObject();
    EXPECT_EQ(again.value("isNew").toInt(), 0);
    EXPECT_EQ(again.value("id").toInt(), first.value("id").toInt());
    EXPECT_NE(again.value("token").toString(), first.value("token").toString());

    device.id = again.value("id").toInt();
    device.token = again.value("token").toString();
    const QJsonArray devices = client.call("v1/users/devices", {}, device).result().toArray();
    // Registering twice must not list the device twice.
    ASSERT_EQ(devices.size(), 1);
    EXPECT_TRUE(devices[0].toObject().value("current").toBool());
    EXPECT_EQ(devices[0].toObject().value("name").toString(), "Test Rig");
    // A new account starts on a trial with welcome coupons.
    const QJsonArray plans = client.call("v2/users/plans", {}, device).result().toArray();
    EXPECT_EQ(plans[0].toObject().value("type").toInt(), 4);
    // Asking from id 0 returns the coupons above 0, which for a new account are the two welcome
    // ones.
    const QJsonObject check = client.call("v1/coupons/check", {{"coupon_id", "0"}}, device).result().toObject();
    EXPECT_EQ(check.value("coupons").toArray().size(), 2);
}

TEST_F(FlowsTest, BindingAnEmailWithAMailedCode)
{
    const Identity user = fresh();
    const QString email = "Flow.Bind@ravo.test";
    const Form send{{"email", email}, {"type", "0"}};
    ASSERT_EQ(client.call("v1/users/send_code", send, user).status, 200);
    // The refusal must leave the first code in force, since that code is confirmed below.
    EXPECT_EQ(client.call("v1/users/send_code", send, user).errorCode(), -403); // too soon
    // The address was sent in mixed case but the code is looked up in lower case, while the
    // profile further down must still show the user's own spelling.
    const QString code = mailedCode(email.toLower());
    ASSERT_EQ(code.size(), 6);
    // Picks a value sure to differ from the real code: "000000" normally, or "111111" if the real
    // code happens to be "000000".
    const QString wrong = code == "000000" ? "111111" : "000000";
    EXPECT_EQ(client.call("v1/users/confirm_code", {{"email", email}, {"code", wrong}, {"type", "0"}}, user).errorCode(), -403);
    // The right code still works after one wrong attempt, so a failed try does not use it up.
    EXPECT_EQ(client.call("v1/users/confirm_code", {{"email", email}, {"code", code}, {"type", "0"}}, user).status, 200);
    EXPECT_EQ(info(user).value("email").toString(), email);

    // The account has an address by now, so asking to bind another is refused with -401 even
    // though its session is valid. The next line tries the bound address from a different account
    // and gets -406.
    EXPECT_EQ(client.call("v1/users/send_code", {{"email", "other@ravo.test"}, {"type", "0"}}, user).errorCode(), -401);
    EXPECT_EQ(client.call("v1/users/send_code", {{"email", email}, {"type", "0"}}, fresh()).errorCode(), -406);
    // Binding codes need a session; reset codes do not.
    EXPECT_EQ(client.call("v1/users/send_code", {{"email", "x@ravo.test"}, {"type", "0"}}).errorCode(), -401);
}

TEST_F(FlowsTest, SettingAndChangingThePassword)
{
    const Identity user = fresh();
    const QString account = info(user).value("username").toString();
    // A new account has no password yet, so signing in with one must fail. The same password is
    // set just below.
    EXPECT_EQ(client.call("v1/users/login", {{"username", account}, {"password", "secret1"}}).errorCode(), -401);

    // The first password is set without giving an old one. The reply carries a new token, and the
    // session has to continue with it.
    const QJsonObject set = client.call("v1/users/change_password", {{"new_password", "secret1"}}, user).result().toObject();
    Identity renewed{user.udid, set.value("id").toInt(), set.value("token").toString()};
    EXPECT_EQ(client.call("v1/users/info", {}, user).errorCode(), -401); // the old token is gone
    EXPECT_TRUE(info(renewed).value("passwordSet").toBool());

    // Once a password exists, changing it without the current one gives -403. The next call
    // differs only in supplying it.
    EXPECT_EQ(client.call("v1/users/change_password", {{"new_password", "secret2"}}, renewed).errorCode(), -403);
    EXPECT_EQ(client.call("v1/users/change_password", {{"new_password", "secret2"}, {"password", "secret1"}}, renewed).status, 200);
    const HttpResult login = client.call("v1/users/login", {{"username", account}, {"password", "secret2"}});
    EXPECT_EQ(login.result().toObject().value("id").toInt(), user.id);
}

TEST_F(FlowsTest, RecoveringThePasswordByEmail)
{
    const QString email = "premium@ravo.test";
    // Type "1" asks for a reset code and needs no session, but the address must belong to an
    // account.
    EXPECT_EQ(client.call("v1/users/send_code", {{"email", "unbound@ravo.test"}, {"type", "1"}}).errorCode(), -401);
    // Resetting before a code has been confirmed is refused, so the order is send, confirm, reset.
    EXPECT_EQ(client.call("v1/users/reset_password_by_email", {{"email", email}, {"new_password", "brandnew"}}).errorCode(), -403);

    ASSERT_EQ(client.call("v1/users/send_code", {{"email", email}, {"type", "1"}}).status, 200);
    const Form confirm{{"email", email}, {"code", mailedCode(email)}, {"type", "1"}};
    ASSERT_EQ(client.call("v1/users/confirm_code", confirm).status, 200);
    // This changes a seeded account, and the service is not restarted between tests: later tests
    // in the suite cannot count on its former password.
    const HttpResult reset = client.call("v1/users/reset_password_by_email", {{"email", email}, {"new_password", "brandnew"}});
    ASSERT_EQ(reset.status, 200) << reset.body.toStdString();
    // The confirmation is spent, and the new password signs in.
    EXPECT_EQ(client.call("v1/users/reset_password_by_email", {{"email", email}, {"new_password", "again1"}}).errorCode(), -403);
    EXPECT_EQ(client.call("v1/users/login", {{"username", email}, {"password", "brandnew"}}).status, 200);
}

TEST_F(FlowsTest, RecoveringByOrderNumber)
{
    EXPECT_EQ(client.call("v1/users/login_by_trade_no", {{"trade_no", "RV202403030003"}}).errorCode(), -404); // unpaid
    const HttpResult found = client.call("v1/users/login_by_trade_no", {{"trade_no", "RV202406060006"}});
    // A paid order number alone yields an id and a token, enough for a session. The udid stays
    // empty.
    const Identity lite{{}, found.result().toObject().value("id").toInt(), found.result().toObject().value("token").toString()};
    EXPECT_EQ(info(lite).value("username").toString(), "10000004");

    // Unlike the e-mail path, this one takes the order number and the new password in a single
    // call, with no code to confirm first.
    ASSERT_EQ(client.call("v1/users/reset_password_by_trade_no", {{"trade_no", "RV202406060006"}, {"new_password", "liteagain"}}).status, 200);
    EXPECT_EQ(client.call("v1/users/login", {{"username", "10000004"}, {"password", "liteagain"}}).status, 200);
}

TEST_F(FlowsTest, BuyingAPlanWithACouponAndPayingIt)
{
    const Identity user = fresh();
    const QJsonArray coupons = client.call("v1/coupons/list", {{"unfilter", "0"}}, user).result().toArray();
    const QJsonObject fixedCoupon = coupons[0].toObject(); // 10.50 off from 29.90
    // Amounts are strings or integers in hundredths, so "1050" is 10.50.
    ASSERT_EQ(fixedCoupon.value("discount").toString(), "1050");

    // PRO monthly (19.90) is below the coupon's threshold; PRO quarterly (54.90) is not.
    const QString couponId = QString::number(fixedCoupon.value("id").toInt());
    // The refusal must also leave the coupon unused, because the next order applies the same one.
    EXPECT_EQ(client.call("v1/orders/create", {{"plan_id", "4"}, {"user_coupon_id", couponId}}, user).errorCode(), -404);
    const QJsonObject payment =
        client.call("v1/orders/create", {{"plan_id", "5"}, {"user_coupon_id", couponId}}, user).result().toObject();
    // The discount is taken from the price in hundredths: 5490 - 1050 = 4440.
    EXPECT_EQ(payment.value("amount").toInt(), 5490 - 1050);
    // The admin port shows what the order was made of; the refused one left nothing.
    const QJsonArray made =
        client.admin("GET", QStringLiteral("/admin/orders?id=%1").arg(user.id)).json().value("orders").toArray();
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0].toObject().value("planId").toInt(), 5);
    EXPECT_EQ(made[0].toObject().value("couponId").toInt(), couponId.toInt());
    EXPECT_EQ(made[0].toObject().value("outTradeNo"), payment.value("outTradeNo"));
    EXPECT_EQ(payment.value("paymentType").toString(), "qrcode"); // QR kind: no separate QR text
    EXPECT_FALSE(payment.contains("qrData"));
    const QString tradeNo = payment.value("outTradeNo").toString();
    const Form query{{"out_trade_no", tradeNo}, {"force", "false"}};
    // State 1 is an order waiting for payment; after the confirmation below the same query must
    // give 2.
    EXPECT_EQ(client.call("v1/orders/query", query, user).result().toObject().value("state").toInt(), 1);

    // The payment data is itself the address of the page to open, and the page has to name the
    // order being paid.
    const HttpResult page = runCurl({payment.value("data").toString()});
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains(tradeNo.toUtf8()));
    // Stands in for the customer pressing the pay button: a form post with the order number,
    // without a session.
    const HttpResult paid = runCurl({"-d", "out_trade_no=" + tradeNo, service->adminUrl() + "/pay/confirm"});
    EXPECT_EQ(paid.status, 200) << paid.body.toStdString();

    EXPECT_EQ(client.call("v1/orders/query", query, user).result().toObject().value("state").toInt(), 2);
    // Payment must put the bought plan first in the list, in place of the trial that a new account
    // starts with, and raise the account level to match.
    const QJsonObject plan = client.call("v2/users/plans", {}, user).result().toArray()[0].toObject();
    EXPECT_EQ(plan.value("type").toInt(), 1);
    EXPECT_EQ(plan.value("state").toInt(), 0);
    EXPECT_EQ(info(user).value("level").toInt(), 1);
    // The unfiltered list is asked for because it also holds coupons that have been used. The one
    // spent on this order is found by its id and must be in state 1.
    const QJsonArray all = client.call("v1/coupons/list", {{"unfilter", "1"}}, user).result().toArray();
    for (const QJsonValue &coupon : all) {
        if (coupon.toObject().value("id") == fixedCoupon.value("id")) {
            EXPECT_EQ(coupon.toObject().value("state").toInt(), 1);
        }
    }
    const QJsonObject order = client.call("v2/orders/list", {}, user).result().toArray()[0].toObject();
    EXPECT_EQ(order.value("state").toInt(), 2);
    // A paid order cannot be paid again. This gives -403, while an order of another account gives
    // -404 in the next test.
    EXPECT_EQ(client.call("v1/orders/repay", {{"order_id", QString::number(order.value("id").toInt())}}, user).errorCode(), -403);
}

TEST_F(FlowsTest, RepayingAPendingOrderAndPayingThroughTheAdminPort)
{
    const Identity user = fresh();
    const QJsonObject created = client.call("v1/orders/create", {{"plan_id", "7"}, {"user_coupon_id", "0"}}, user).result().toObject();
    // This plan pays by the "h5" kind, which does bring a separate QR text: the payment address,
    // possibly with more after it.
    EXPECT_EQ(created.value("paymentType").toString(), "h5");
    EXPECT_TRUE(created.value("qrData").toString().startsWith(created.value("data").toString()));
    const QJsonArray orders = client.call("v2/orders/list", {}, user).result().toArray();
    const QString orderId = QString::number(orders[0].toObject().value("id").toInt());
    // Repaying reopens the same order under the same number and does not create a second one.
    const QJsonObject again = client.call("v1/orders/repay", {{"order_id", orderId}}, user).result().toObject();
    EXPECT_EQ(again.value("outTradeNo"), created.value("outTradeNo"));
    EXPECT_EQ(again.value("amount").toInt(), 2990);
    EXPECT_EQ(client.call("v1/orders/repay", {{"order_id", "1"}}, user).errorCode(), -404); // someone else's

    ASSERT_EQ(client.admin("POST", "/admin/orders/pay", {{"out_trade_no", created.value("outTradeNo")}}).status, 200);
    // Plan 7 gives level 2, where plan 5 in the test before gives level 1.
    EXPECT_EQ(info(user).value("level").toInt(), 2);
}

TEST_F(FlowsTest, NewCouponsShowUpAboveTheLastSeenId)
{
    const Identity user = fresh();
    // The reply's id serves as a cursor: passing it back asks for coupons newer than those already
    // seen. With nothing granted in between, the list is empty.
    const int seen = client.call("v1/coupons/check", {{"coupon_id", "0"}}, user).result().toObject().value("id").toInt();
    EXPECT_TRUE(client.call("v1/coupons/check", {{"coupon_id", QString::number(seen)}}, user)
                    .result().toObject().value("coupons").toArray().isEmpty());
    ASSERT_EQ(client.admin("POST", "/admin/coupons/grant",
                           {{"user_id", user.id}, {"type", 1}, {"discount", "9"}, {"title", "驚喜券"}}).status, 200);
    const QJsonObject check = client.call("v1/coupons/check", {{"coupon_id", QString::number(seen)}}, user).result().toObject();
    ASSERT_EQ(check.value("coupons").toArray().size(), 1);
    EXPECT_EQ(check.value("coupons").toArray()[0].toObject().value("title").toString(), "驚喜券");
    // The cursor has to move past the new coupon, or a client would be told of it again at the
    // next check.
    EXPECT_GT(check.value("id").toInt(), seen);
}

TEST_F(FlowsTest, TicketGoesThroughItsStates)
{
    const Identity user = fresh();
    const QJsonObject ticket =
        client.call("v1/tickets/create", {{"type", "1"}, {"title", "無法連線"}, {"content", "一直轉圈"}}, user).result().toObject();
    const QString id = QString::number(ticket.value("ticketId").toInt());
    // Fetches the ticket anew on each call, so the expectations follow the state on the service: 0
    // when created, 1 after an answer, 0 again after the user's reply, 2 once closed.
    auto state = [&] {
        return client.call("v1/tickets/tickets_detail", {{"ticket_id", id}}, user).result().toObject()
            .value("ticket").toObject().value("state").toInt();
    };
    EXPECT_EQ(state(), 0);
    // With no responses yet, the key is left out, not sent as an empty list.
    EXPECT_FALSE(client.call("v1/tickets/tickets_detail", {{"ticket_id", id}}, user).result().toObject().contains("ticket_resps"));
    ASSERT_EQ(client.admin("POST", "/admin/tickets/answer", {{"ticket_id", id.toInt()}, {"content", "請切換線路"}}).status, 200);
    EXPECT_EQ(state(), 1);
    // A reply returns the whole thread in order: first the answer from the admin port (type 1),
    // then the user's own text (type 0).
    const QJsonArray responses = client.call("v1/tickets/reply", {{"ticket_id", id}, {"content", "還是不行"}}, user).result().toArray();
    ASSERT_EQ(responses.size(), 2);
    EXPECT_EQ(responses[0].toObject().value("type").toInt(), 1);
    EXPECT_EQ(responses[1].toObject().value("type").toInt(), 0);
    EXPECT_EQ(state(), 0);
    ASSERT_EQ(client.call("v1/tickets/close", {{"ticket_id", id}}, user).status, 200);
    EXPECT_EQ(state(), 2);
    // A closed ticket takes no more replies and is not reopened by one.
    EXPECT_EQ(client.call("v1/tickets/reply", {{"ticket_id", id}, {"content", "x"}}, user).errorCode(), -403);
    // Another account cannot see it.
    EXPECT_EQ(client.call("v1/tickets/tickets_detail", {{"ticket_id", id}}, fresh()).errorCode(), -404);
}

TEST_F(FlowsTest, TooManyOpenTicketsAreRefusedWithoutEndingTheSession)
{
    const Identity user = fresh();
    // Five open tickets are accepted and the sixth is refused. The account is new, so the count
    // starts at zero.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(client.call("v1/tickets/create", {{"type", "0"}, {"title", "t"}, {"content", "c"}}, user).status, 200);
    const HttpResult refused = client.call("v1/tickets/create", {{"type", "0"}, {"title", "t"}, {"content", "c"}}, user);
    EXPECT_EQ(refused.errorCode(), -403);
    EXPECT_EQ(refused.errorMessage(), "未處理問題太多，無法提交新問題");
    // The token must survive the refusal: -403 rejects one request, while -401 is the code that
    // means the session is gone.
    EXPECT_EQ(client.call("v1/users/info", {}, user).status, 200);
}

TEST_F(FlowsTest, SessionsEndByLogoutExpiryAndDeviceRemoval)
{
    const Identity user = fresh();
    ASSERT_EQ(client.call("v1/users/logout", {}, user).status, 200);
    EXPECT_EQ(client.call("v1/users/info", {}, user).errorCode(), -401);

    const Identity demo = client.login("10000001", kDemoPassword, "flows-expire");
    ASSERT_EQ(client.call("v1/users/info", {}, demo).status, 200);
    // Expiry goes by username, not by session, so the phone and laptop sessions are opened after
    // it.
    ASSERT_EQ(client.admin("POST", "/admin/sessions/expire", {{"username", "10000001"}}).status, 200);
    const HttpResult expired = client.call("v1/users/info", {}, demo);
    // An expired session shows in the HTTP status as well as in the error code of the body.
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(expired.errorCode(), -401);

    const Identity phone = client.login("10000001", kDemoPassword, "flows-phone");
    const Identity laptop = client.login("10000001", kDemoPassword, "flows-laptop");
    const QJsonArray devices = client.call("v1/users/devices", {}, laptop).result().toArray();
    int phoneId = 0;
    int laptopId = 0;
    for (const QJsonValue &device : devices) {
        // Both report the same model; the current flag tells them apart.
        if (device.toObject().value("current").toBool())
            laptopId = device.toObject().value("id").toInt();
    }
    // The list is fetched again with the phone's session, because the current flag depends on who
    // asks. The laptop's own list marks only the laptop.
    for (const QJsonValue &device : client.call("v1/users/devices", {}, phone).result().toArray()) {
        if (device.toObject().value("current").toBool())
            phoneId = device.toObject().value("id").toInt();
    }
    ASSERT_NE(phoneId, 0);
    // A device cannot remove itself; logging out is the way to end its own session. Removing
    // another device ends that device's session and leaves the caller's alone.
    EXPECT_EQ(client.call("v1/users/delete_device", {{"device_id", QString::number(laptopId)}}, laptop).errorCode(), -403);
    ASSERT_EQ(client.call("v1/users/delete_device", {{"device_id", QString::number(phoneId)}}, laptop).status, 200);
    EXPECT_EQ(client.call("v1/users/info", {}, phone).errorCode(), -401);
    EXPECT_EQ(client.call("v1/users/info", {}, laptop).status, 200);
}

TEST_F(FlowsTest, InvitationCodesBindOnce)
{
    const Identity user = fresh();
    const QString own = info(user).value("inviteCode").toString();
    // An account's own code is refused, and the failed attempt must not block the real binding
    // below.
    EXPECT_EQ(client.call("v1/users/bind_inviter", {{"inviter_code", own}}, user).errorCode(), -403);
    // The count is read first and compared as a difference, since the seeded account may already
    // have invited users.
    const int before = client.admin("GET", "/admin/user?username=10000003").json().value("inviteUsers").toInt();
    // The code is accepted in lower case and reported back in upper case.
    ASSERT_EQ(client.call("v1/users/bind_inviter", {{"inviter_code", "prem03"}}, user).status, 200);
    EXPECT_EQ(info(user).value("inviterCode").toString(), "PREM03");
    EXPECT_EQ(client.admin("GET", "/admin/user?username=10000003").json().value("inviteUsers").toInt(), before + 1);
    // The inviter is fixed after the first binding, so a second, different code is refused.
    EXPECT_EQ(client.call("v1/users/bind_inviter", {{"inviter_code", "DEMO01"}}, user).errorCode(), -403);
}

TEST_F(FlowsTest, RedeemCodesAnswerEveryOutcome)
{
    const Identity user = fresh();
    struct Case { const char *code; int error; };
    // Each refusal has its own error code and must bring a message, so a client can tell the cases
    // apart.
    for (const Case &c : {Case{"NOPE1234", -404}, Case{"USEDCODE1", -409}, Case{"OLDCODE01", -410}}) {
        const HttpResult reply = client.call("v2/users/redeem_code", {{"redeem_code", c.code}}, user);
        EXPECT_EQ(reply.errorCode(), c.error) << c.code;
        EXPECT_FALSE(reply.errorMessage().isEmpty());
    }
    const Identity demo = client.login("10000001", kDemoPassword, "flows-redeem");
    // This attempt must not use up the code: the new account redeems it successfully a few lines
    // down. Codes are matched without regard to case.
    EXPECT_EQ(client.call("v2/users/redeem_code", {{"redeem_code", "newuser7"}}, demo).errorCode(), -403); // paid users

    const QJsonObject gift = client.call("v2/users/redeem_code", {{"redeem_code", "ravogift88"}}, user).result().toObject();
    EXPECT_TRUE(gift.isEmpty()); // no message and no link: the client shows its own text
    const QJsonObject days = client.call("v2/users/redeem_code", {{"redeem_code", "NEWUSER7"}}, user).result().toObject();
    EXPECT_EQ(days.value("success_msg").toString(), "新用戶禮包已到帳");
    EXPECT_EQ(info(user).value("level").toInt(), 1);
    // The code works once across accounts, so another new account gets -409, the same answer as
    // for "USEDCODE1".
    EXPECT_EQ(client.call("v2/users/redeem_code", {{"redeem_code", "NEWUSER7"}}, fresh()).errorCode(), -409);
}

TEST_F(FlowsTest, ChangingAPlanThroughTheAdminPortChangesAccess)
{
    // The same node is requested after each plan change with the same token, so the changes must
    // take effect within a running session.
    const Identity user = fresh();
    const Form premiumNode{{"node_id", "5"}, {"inode_id", "1005"}};
    EXPECT_EQ(client.call("v2/nodes/acquire", premiumNode, user).status, 200); // a trial may use every line
    // Type 1 for 30 days is a valid plan, but it does not reach this node: the refusal comes from
    // the plan's type, not its age.
    ASSERT_EQ(client.admin("POST", "/admin/users/plan", {{"user_id", user.id}, {"type", 1}, {"days", 30}, {"data_quota_gb", 100}}).status, 200);
    EXPECT_EQ(client.call("v2/nodes/acquire", premiumNode, user).errorCode(), -403);
    // A negative number of days puts the end of the plan in the past.
    ASSERT_EQ(client.admin("POST", "/admin/users/plan", {{"user_id", user.id}, {"type", 2}, {"days", -1}}).status, 200);
    EXPECT_EQ(client.call("v2/nodes/acquire", premiumNode, user).errorCode(), -403); // expired
    // Without a valid plan, the recommendation is an empty object and not an error.
    EXPECT_TRUE(client.call("v2/nodes/recommended", {}, user).result().toObject().isEmpty());
}

// Runs services of its own instead of the shared one, because it restarts them and needs different
// start options.
TEST(PersistenceTest, AccountsSurviveARestartOnlyWithPersist)
{
    ServiceProcess service;
    ASSERT_TRUE(service.start({"--quiet", "--ss-server", "none", "--persist"})) << service.error().toStdString();
    ServiceClient client(service);
    const Identity user = client.signUp("persist-1");
    ASSERT_EQ(client.call("v1/tickets/create", {{"type", "1"}, {"title", "留下"}, {"content", "重啟後還在"}}, user).status, 200);

    ASSERT_TRUE(service.restart()) << service.error().toStdString();
    // The token from before the restart must still work, so sessions are kept along with accounts
    // and tickets.
    EXPECT_EQ(client.call("v1/users/info", {}, user).status, 200);
    EXPECT_EQ(client.call("v1/tickets/tickets_list", {}, user).result().toArray().size(), 1);
    // The udid depends on the given name, so asking again yields the value the account was
    // registered with.
    EXPECT_EQ(client.udid("persist-1"), user.udid);
    QFile state(service.stateDir() + "/state.json");
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    const QByteArray saved = state.readAll();
    EXPECT_FALSE(saved.contains(user.token.toUtf8())); // tokens are kept only as hashes
    EXPECT_FALSE(saved.contains(kDemoPassword.toUtf8()));

    // The counterpart without the persist option: after a restart the account is gone and its
    // token gets -401.
    ServiceProcess forgetful;
    ASSERT_TRUE(forgetful.start({"--quiet", "--ss-server", "none"}));
    ServiceClient other(forgetful);
    const Identity someone = other.signUp("persist-2");
    ASSERT_TRUE(forgetful.restart());
    EXPECT_EQ(other.call("v1/users/info", {}, someone).errorCode(), -401);
}

TEST(PersistenceTest, RefusesToStartOnAStateFileItCannotRead)
{
    ServiceProcess service;
    QFile state(service.stateDir() + "/state.json");
    ASSERT_TRUE(state.open(QIODevice::WriteOnly));
    // Valid JSON up to the point where it breaks off, like a file whose writing was cut short.
    state.write("{\"format\": 1, \"users\": [");
    // Closing writes the buffered bytes out before the service tries to read them.
    state.close();
    EXPECT_FALSE(service.start({"--quiet", "--ss-server", "none", "--persist"}));
    // The log has to name the file, so that whoever runs the service knows what stopped it.
    EXPECT_TRUE(service.log().contains("state.json")) << service.log().toStdString();
    QFile kept(service.stateDir() + "/state.json");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The file must be left byte for byte as it was: starting empty and saving over it would
    // destroy data that might still be recovered.
    EXPECT_EQ(kept.readAll(), "{\"format\": 1, \"users\": [");
}
