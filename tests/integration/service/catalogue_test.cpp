// Every method of the catalogue, once with valid input (result type and record members)
// and once with invalid input (the error code and a status that is not 2xx).
#include "curl_client.h"
#include "service_suite.h"

#include <QJsonArray>
#include <functional>
#include <gtest/gtest.h>

using namespace ravo::testing;

namespace {

// Who makes the call: Nobody has neither device id nor session, Device has a device id only, Fresh
// is a newly signed-up account, and Demo is the seeded account 10000001 signed in on a new device.
enum class Who { Nobody, Device, Fresh, Demo };
// The JSON type a valid result must have. Text, Object and Array must also be non-empty, see
// hasKind().
enum class Kind { Null, Text, Object, Array };

// One request still to be made. The form is a function because some forms depend on earlier calls
// by the same caller, such as a mailed code; it runs just before the request.
struct Call
{
    Who who;
    std::function<Form(const ServiceClient &, const Identity &)> form;
    QString path; // empty: the row's path
};

// One row of the table. The required members are a minimum: further members in the answer do not
// fail the test.
struct MethodCase
{
    QString path;
    Call valid;
    Kind kind;
    QStringList members; // required members of the object (or of the first array item)
    Call invalid;
    // Negative, and the HTTP status must be its opposite: -404 goes with 404.
    int invalidCode;
};

// Wraps a fixed form for rows that need no preparation; the client and the caller are ignored. The
// form is captured by value, since the closure outlives this call.
auto given(Form form)
{
    return [form](const ServiceClient &, const Identity &) { return form; };
}

auto none()
{
    return given({});
}

// Mails a code to `email` (as `who` for binding) and returns the confirmation form.
auto confirmed(const QString &email, int type)
{
    // Runs when the row is tested, not when the table is built, so the code is requested by the
    // same identity that confirms it.
    return [email, type](const ServiceClient &client, const Identity &who) {
        const QString t = QString::number(type);
        // Must come before the lookup, which can only find a code that was already sent.
        client.call("v1/users/send_code", {{"email", email}, {"type", t}}, who);
        // Reads the code from the admin port in place of a mailbox. If there is none the code is
        // an empty string, and the failure shows in the confirmation.
        const QString code = client.admin("GET", "/admin/email_code?email=" + email).json().value("code").toString();
        return Form{{"email", email}, {"code", code}, {"type", t}};
    };
}

// Does everything a password reset needs beforehand: it has a code of type 1 mailed, confirms it,
// and returns the form for the reset itself. All three calls carry the same identity.
auto resetAfterConfirmation(const QString &email)
{
    return [email](const ServiceClient &client, const Identity &who) {
        // The first pair of parentheses builds the closure; the second runs it, which sends the
        // code and yields the form to confirm.
        client.call("v1/users/confirm_code", confirmed(email, 1)(client, who), who);
        return Form{{"email", email}, {"new_password", "newpass1"}};
    };
}

// Members shared by several rows or too long to read inline. For an array result they are looked
// for in its first item.
const QStringList kUserPlan{"type", "duration", "dataQuota", "dataUsed", "maxDevices", "dataNextResetAt", "expiresAt", "state"};
const QStringList kSession{"token", "id"};
const QStringList kNode{"id", "type", "name", "region", "nodeId", "address", "port", "features", "iconUri", "new", "planType"};
const QStringList kPayment{"amount", "paymentChannel", "paymentType", "outTradeNo", "data"};
const QStringList kCoupon{"id", "type", "state", "title", "discount", "updatedAt", "expiresAt", "amount"};
const QStringList kTicket{"ticketId", "title", "content", "state", "createdAt", "updatedAt"};

// Rows run in this order against one service, so their effects add up. Rows that would use up a
// value have their own, such as bind-1 and bind-2 for the two mail methods. Setting a password by
// trade number uses kDemoPassword again, so the account keeps a password the tests know. Ticket 2
// is read before a later row closes it.
std::vector<MethodCase> catalogue()
{
    // A call with no device, session or parameters. It is the invalid call where a session is
    // required (-401) and where udid and register lack their input (-400), and the valid call for
    // most system methods, which are open to anyone.
    const Call anonymous{Who::Nobody, none()};
    // A row without members, such as v2/plans/compare, checks just the type of the result and that
    // it is not empty. The trade number with spaces around it must still sign in.
    return {
        // users
        {"v2/users/plans", {Who::Demo, none()}, Kind::Array, kUserPlan, anonymous, -401},
        {"v1/users/send_code", {Who::Fresh, given({{"email", "bind-1@ravo.test"}, {"type", "0"}})}, Kind::Null, {},
         {Who::Fresh, given({{"email", "not-an-address"}, {"type", "0"}})}, -400},
        {"v1/users/confirm_code", {Who::Fresh, confirmed("bind-2@ravo.test", 0)}, Kind::Null, {},
         {Who::Fresh, given({{"email", "bind-2@ravo.test"}, {"code", "123456"}, {"type", "zero"}})}, -400},
        {"v1/users/bind_inviter", {Who::Fresh, given({{"inviter_code", "demo01"}})}, Kind::Null, {},
         {Who::Fresh, given({{"inviter_code", "NOSUCH"}})}, -404},
        {"v1/users/info", {Who::Fresh, none()}, Kind::Object,
         {"username", "email", "inviteCode", "inviterCode", "passwordSet", "level"}, anonymous, -401},
        {"v1/users/login", {Who::Device, given({{"username", "10000001"}, {"password", kDemoPassword}})}, Kind::Object,
         kSession, {Who::Device, given({{"username", "10000001"}, {"password", "wrong-password"}})}, -401},
        {"v1/users/udid", {Who::Nobody, given({{"fingerprint", "catalogue-fp"}})}, Kind::Text, {}, anonymous, -400},
        {"v1/users/reset_password_by_email", {Who::Device, resetAfterConfirmation("lite@ravo.test")}, Kind::Object,
         kSession, {Who::Device, given({{"email", "nobody@ravo.test"}, {"new_password", "abcdef"}})}, -404},
        {"v1/users/login_by_trade_no", {Who::Device, given({{"trade_no", " RV202402020002 "}})}, Kind::Object, kSession,
         {Who::Device, given({{"trade_no", "RV202403030003"}})}, -404},
        {"v1/users/reset_password_by_trade_no",
         {Who::Device, given({{"trade_no", "RV202402020002"}, {"new_password", kDemoPassword}})}, Kind::Object, kSession,
         {Who::Device, given({{"trade_no", "RV202402020002"}, {"new_password", "123"}})}, -400},
        {"v1/users/change_password", {Who::Fresh, given({{"new_password", "abcdef"}})}, Kind::Object, kSession,
         {Who::Demo, given({{"new_password", "abcdefg"}, {"password", "not-the-password"}})}, -403},
        {"v2/users/redeem_code", {Who::Fresh, given({{"redeem_code", "ravo30days"}})}, Kind::Object, {"success_msg", "uri"},
         {Who::Fresh, given({{"redeem_code", "USEDCODE1"}})}, -409},
        {"v1/users/logout", {Who::Fresh, none()}, Kind::Null, {}, anonymous, -401},
        {"v1/users/delete_device", {Who::Demo, given({{"device_id", "2"}})}, Kind::Null, {},
         {Who::Demo, given({{"device_id", "two"}})}, -400},
        {"v1/users/devices", {Who::Demo, none()}, Kind::Array, {"id", "name", "platform", "current", "updatedAt"}, anonymous, -401},
        {"v1/users/register", {Who::Device, none()}, Kind::Object, {"token", "id", "isNew"}, anonymous, -400},
        // nodes
        {"v2/nodes/acquire", {Who::Fresh, given({{"node_id", "8"}, {"inode_id", "1008"}})}, Kind::Object, {"uri", "allowPing"},
         {Who::Fresh, given({{"node_id", "8"}, {"inode_id", "1001"}})}, -404},
        {"v2/nodes/recommended", {Who::Fresh, none()}, Kind::Object, kNode, anonymous, -401},
        {"v2/nodes/list", {Who::Fresh, none()}, Kind::Array, {"name", "items"}, anonymous, -401},
        // plans
        {"v2/plans/list", {Who::Fresh, none()}, Kind::Array,
         {"id", "type", "name", "dataQuota", "maxDevices", "validity", "price", "label", "listPrice", "recommended"}, anonymous, -401},
        {"v2/plans/compare", {Who::Fresh, none()}, Kind::Array, {}, anonymous, -401},
        // orders
        {"v1/orders/create", {Who::Fresh, given({{"plan_id", "4"}, {"user_coupon_id", "0"}})}, Kind::Object, kPayment,
         {Who::Fresh, given({{"plan_id", "999"}, {"user_coupon_id", "0"}})}, -404},
        {"v1/orders/repay", {Who::Demo, given({{"order_id", "3"}})}, Kind::Object, kPayment,
         {Who::Demo, given({{"order_id", "2"}})}, -403},
        {"v1/orders/query", {Who::Demo, given({{"out_trade_no", "RV202403030003"}, {"force", "true"}})}, Kind::Object, {"state"},
         {Who::Demo, given({{"out_trade_no", "RV202403030003"}, {"force", "maybe"}})}, -400},
        {"v2/orders/list", {Who::Demo, none()}, Kind::Array, {"id", "name", "amount", "createdAt", "state", "type"}, anonymous, -401},
        // coupons
        {"v1/coupons/list", {Who::Demo, given({{"unfilter", "1"}})}, Kind::Array, kCoupon, {Who::Demo, none()}, -400},
        {"v1/coupons/check", {Who::Demo, given({{"coupon_id", "0"}})}, Kind::Object, {"coupons", "id"},
         {Who::Demo, given({{"coupon_id", "x"}})}, -400},
        // tickets
        {"v1/tickets/tickets_list", {Who::Demo, none()}, Kind::Array, kTicket, anonymous, -401},
        {"v1/tickets/tickets_detail", {Who::Demo, given({{"ticket_id", "2"}})}, Kind::Object, {"ticket", "ticket_resps"},
         {Who::Demo, given({{"ticket_id", "9999"}})}, -404},
        {"v1/tickets/create", {Who::Fresh, given({{"type", "1"}, {"title", "標題"}, {"content", "內容"}})}, Kind::Object, kTicket,
         {Who::Fresh, given({{"type", "1"}, {"title", "   "}, {"content", "內容"}})}, -400},
        {"v1/tickets/reply", {Who::Demo, given({{"ticket_id", "1"}, {"content", "補充說明"}})}, Kind::Array,
         {"id", "type", "content", "createdAt"}, {Who::Demo, given({{"ticket_id", "3"}, {"content", "再問"}})}, -403},
        {"v1/tickets/close", {Who::Demo, given({{"ticket_id", "2"}})}, Kind::Null, {},
         {Who::Demo, given({{"ticket_id", "9999"}})}, -404},
        // share
        {"v1/share/info", {Who::Demo, given({{"invite_code", "DEMO01"}})}, Kind::Object,
         {"url", "message", "rules", "inviteUsers", "rewards"}, {Who::Demo, given({{"invite_code", "LITE04"}})}, -403},
        // system (open methods: the invalid call uses a version the catalogue does not table)
        {"v1/system/check_version", anonymous, Kind::Null, {}, {Who::Nobody, none(), "v2/system/check_version"}, -404},
        {"v1/system/config", anonymous, Kind::Object,
         {"officialUrl", "websiteEnabled", "ncPingUrl", "ncDownloadUrl1", "ncDownloadUrl2", "apis", "secure_url"},
         {Who::Nobody, none(), "v2/system/config"}, -404},
        {"v1/system/support", {Who::Nobody, given({{"test", "1"}})}, Kind::Object, {"officialUrl", "groupUrl", "email", "onlineEnabled"},
         {Who::Nobody, given({{"test", "first"}})}, -400},
        {"v1/system/helps", anonymous, Kind::Array, {"q", "a"}, {Who::Nobody, none(), "v2/system/helps"}, -404},
        {"v1/system/ads", anonymous, Kind::Array, {"id", "imageUri", "uri"}, {Who::Nobody, none(), "v1/system/banners"}, -404},
        {"v1/system/websites", anonymous, Kind::Array, {"id", "name", "nodes", "imageUri", "uri"},
         {Who::Nobody, none(), "v2/system/websites"}, -404},
    };
}

class CatalogueTest : public ServiceSuite
{
protected:
    static void SetUpTestSuite() { startService({"--quiet", "--ss-server", "none"}); }

    // Creates the caller on the service for each call, so the valid and the invalid half of a row
    // do not share a device or session. Logging out in one call therefore leaves the next caller
    // signed in.
    Identity identity(Who who)
    {
        // Static, so the number goes on over all rows and tests: the first fingerprint is
        // "catalogue-1", the next "catalogue-2". Starting again would bring back devices the
        // service already knows.
        static int counter = 0;
        const QString fingerprint = QStringLiteral("catalogue-%1").arg(++counter);
        switch (who) {
        case Who::Nobody: return {};
        // Id 0 and an empty token stand for a device without a session.
        case Who::Device: return Identity{client.udid(fingerprint), 0, {}};
        case Who::Fresh: return client.signUp(fingerprint);
        case Who::Demo: return client.login("10000001", kDemoPassword, fingerprint);
        }
        // Reached only by a value outside the enum; the cases above all return.
        return {};
    }

    // Makes one call of a row. The identity is created once and given to both the form and the
    // request, because a code confirmed by one caller is followed up by the same one. The call's
    // own path, if set, replaces that of the row.
    HttpResult run(const QString &path, const Call &call)
    {
        const Identity who = identity(call.who);
        return client.call(call.path.isEmpty() ? path : call.path, call.form(client, who), who);
    }

    ServiceClient client{*service};
};


// Empty text, objects and arrays do not count, so a method that answers with nothing in it fails
// its row.
bool hasKind(const QJsonValue &value, Kind kind)
{
    switch (kind) {
    case Kind::Null: return value.isNull();
    case Kind::Text: return value.isString() && !value.toString().isEmpty();
    case Kind::Object: return value.isObject() && !value.toObject().isEmpty();
    case Kind::Array: return value.isArray() && !value.toArray().isEmpty();
    }
    return false;
}

} // namespace

TEST_F(CatalogueTest, EveryMethodAnswersValidAndRefusesInvalidInput)
{
    for (const MethodCase &method : catalogue()) {
        // The checks below do not stop the loop, so the path is added to each failure to tell
        // which row it belongs to.
        SCOPED_TRACE(method.path.toStdString());
        const HttpResult good = run(method.path, method.valid);
        EXPECT_EQ(good.status, 200) << good.body.toStdString();
        // Checked apart from the type, because null is a proper result for some methods and must
        // be present as such.
        EXPECT_TRUE(good.json().contains("result")) << good.body.toStdString();
        EXPECT_TRUE(hasKind(good.result(), method.kind)) << good.body.toStdString();
        // For an empty array this is an undefined value, whose toObject() has no members, so each
        // required member is reported missing.
        const QJsonValue sample = good.result().isArray() ? good.result().toArray().first() : good.result();
        for (const QString &member : method.members)
            EXPECT_TRUE(sample.toObject().contains(member)) << member.toStdString() << " in " << good.body.toStdString();

        // Runs after the valid call and so sees its effects on the shared service, but with a new
        // caller.
        const HttpResult bad = run(method.path, method.invalid);
        EXPECT_EQ(bad.errorCode(), method.invalidCode) << bad.body.toStdString();
        // The code -401, for example, must come with HTTP status 401.
        EXPECT_EQ(bad.status, -method.invalidCode);
        EXPECT_FALSE(bad.errorMessage().isEmpty());
        // An answer carries either an error or a result, not both.
        EXPECT_FALSE(bad.json().contains("result"));
    }
}

// Keeps the table complete: a method added to the service without a row fails here, and so does a
// row for a method no longer served.
TEST_F(CatalogueTest, TableCoversEveryServedMethod)
{
    QStringList tabled;
    for (const MethodCase &method : catalogue())
        tabled.append(method.path);
    // The table is grouped by subject, so it is sorted for the comparison. The served names are
    // compared in the order received, which therefore has to be sorted as well.
    tabled.sort();
    QStringList served;
    for (const QJsonValue &name : client.admin("GET", "/admin/methods").json().value("methods").toArray())
        served.append(name.toString());
    // Compares whole lists, so a path with two rows fails too.
    EXPECT_EQ(served, tabled);
}
