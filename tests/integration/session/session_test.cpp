// Signing in, the guards and signing out, against the service emulator.
#include "app_world.h"

#include "controllers/connect/connect_controller.h"
#include "core/navigator.h"
#include "curl_client.h"
#include "http/transport_error.h"
#include "models/jrpc_error.h"
#include "rpc/node.h"
#include "rpc/user.h"
#include "services/guards.h"
#include "services/node_service.h"
#include "services/session_service.h"
#include "services/setting_service.h"
#include "services/sign_in.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "superio/transport.h"
#include "util/app_info.h"
#include "util/messenger.h"

#include "qt_printers.h"
#include "wait.h"

#include <QCoro/QCoroTimer>

using namespace ravo;
using namespace ravo::testing;
using namespace std::chrono_literals;

namespace {
const QString expiredText = QStringLiteral("登錄已失效");

class SessionTest : public AppWorld
{
protected:
    void SetUp() override
    {
        AppWorld::SetUp();
        startServices();
    }
    // Reads the stored setting itself, not the plan UserService holds in memory, and gives an
    // empty optional when nothing is stored. The setting is scoped to the user. Since the session
    // id survives a sign-out, an empty result afterwards means the entry was removed, not that
    // another user's settings were read.
    std::optional<QString> storedPlan() const
    {
        return settings().getUserString(QStringLiteral("current_plan"));
    }
};
} // namespace

TEST_F(SessionTest, SigningInTakesOverTheDeviceAndLandsOnHome)
{
    // Gives the sign-in a current node to clear. Without it the hasCurrent() check below could
    // pass with nothing having happened.
    test::wait(nodes().setCurrent(models::Node::defaultNode()));
    signIn(QStringLiteral("10000001"));
    EXPECT_FALSE(AppInfo::instance().udid.isEmpty()) << "the service issued an identifier on the way";
    EXPECT_TRUE(session().isLogged());
    EXPECT_GT(session().id(), 0);
    EXPECT_EQ(user().username(), QStringLiteral("10000001"));
    EXPECT_EQ(user().email(), QStringLiteral("demo@ravo.test"));
    EXPECT_FALSE(nodes().hasCurrent());
    EXPECT_EQ(routeName(), QStringLiteral("/home"));
    // A single entry means the welcome screen was replaced, so there is no way back to it from
    // home.
    EXPECT_EQ(navigator().stack().size(), 1u);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();
}

TEST_F(SessionTest, AnEmptyDeviceIdentifierStopsTheSignInWithTheServiceError)
{
    // Replaces the result of this one call on its way to the client, so the emulator itself needs
    // no special state.
    rewriter->path = QStringLiteral("/users/udid");
    rewriter->result = QString();
    bool asked = false;
    // The sign-in request is passed as a function, so run() can obtain the identifier first and
    // leave the request unsent. The flag records whether it was reached. Capturing it by reference
    // is fine because the wait finishes before it goes out of scope.
    const auto message = test::wait(SignIn(registry).run([&asked, this] {
        asked = true;
        return rpc::UserProxy(superio::dioOf(registry)).login(QStringLiteral("10000001"),
                                                              QStringLiteral(RAVO_SERVICE_DEMO_PASSWORD));
    }));
    // Proves the replaced answer was really used, and that the identifier was asked for once,
    // without a retry.
    EXPECT_EQ(rewriter->rewritten, 1);
    EXPECT_EQ(message, QStringLiteral("服務錯誤，請稍候再試"));
    EXPECT_FALSE(asked) << "no sign-in without a device identifier";
    EXPECT_FALSE(session().isLogged());
    EXPECT_EQ(routeName(), QStringLiteral("/welcome"));
}

TEST_F(SessionTest, ExpiredSessionSignsOutOnceAndReturnsToWelcome)
{
    signIn(QStringLiteral("10000001"));
    test::wait(user().updatePlans());
    // Makes sure there is a stored plan to lose, otherwise its absence after the sign-out would
    // prove nothing.
    ASSERT_TRUE(storedPlan());
    // Valid only while signed in: the sign-out below takes the controller out of the registry, so
    // this reference must not be used after it.
    ConnectController &controller = connectController();
    ASSERT_TRUE(test::wait(controller.switchVpn())) << messages.join(", ").toStdString();
    settle(); // the engine reports its state a turn later
    ASSERT_TRUE(vpn().isConnected());
    const qint64 id = session().id();

    // Only the service knows of the expiry at this point. The client still counts as signed in
    // until one of its calls is refused.
    ASSERT_EQ(admin().admin("POST", "/admin/sessions/expire", {{"username", "10000001"}}).status, 200);
    // Two calls learn of it at once; the user is told once.
    auto first = sessionGuard(registry, user().updatePlans());
    // QCoro tasks start running when they are created, so both requests are under way before
    // either is awaited. Awaiting the first before creating the second would let the sign-out
    // finish in between and no longer test the overlap.
    auto second = sessionGuard(registry, user().updateInfo());
    // The guard absorbs this refusal and answers false instead of throwing. Tasks can only be
    // moved, hence std::move.
    EXPECT_FALSE(test::wait(std::move(first)));
    EXPECT_FALSE(test::wait(std::move(second)));
    settle();

    EXPECT_EQ(messages, QStringList{expiredText});
    EXPECT_FALSE(session().isLogged());
    EXPECT_EQ(session().id(), id) << "the id stays with the user-scoped settings";
    EXPECT_FALSE(storedPlan());
    EXPECT_EQ(user().username(), QStringLiteral("10000001")) << "the profile stays until the next sign-in";
    EXPECT_TRUE(vpn().isStopped());
    EXPECT_FALSE(nodes().hasCurrent());
    EXPECT_FALSE(registry.find<ConnectController>());
    EXPECT_EQ(routeName(), QStringLiteral("/welcome"));
    EXPECT_EQ(navigator().stack().size(), 1u);
}

TEST_F(SessionTest, ARefusalArrivingAfterTheSignOutLeavesTheNextScreenAlone)
{
    signIn(QStringLiteral("10000001"));
    // Drops the token alone; the route is then set by hand. This leaves the state in which a late
    // answer finds no session left to end.
    test::wait(session().clearToken());
    navigator().replaceAll(QStringLiteral("/login"));
    // Sent without a session, as a late load of the home screen would be.
    EXPECT_FALSE(test::wait(sessionGuard(registry, user().updateInfo())));
    // Lets late work run before checking that nothing happened, since a message or a route change
    // could otherwise still be on its way.
    settle();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();
    EXPECT_EQ(routeName(), QStringLiteral("/login"));
}

TEST_F(SessionTest, ARefusalOfAReplacedSessionKeepsTheNewOne)
{
    signIn(QStringLiteral("10000001"));
    ASSERT_EQ(admin().admin("POST", "/admin/sessions/expire", {{"username", "10000001"}}).status, 200);
    // Sent with the old token; a new one (as a password change hands out) arrives meanwhile.
    auto refused = sessionGuard(registry, user().updateInfo());
    // Changes the token while the refused request is still under way. The new value is local and
    // no request is made with it, so the service need not know it.
    test::wait(session().setToken(QStringLiteral("a-newer-session")));
    // The caller still gets false, as its request did fail, but the refusal concerns the old token
    // and must not end the session that holds the new one.
    EXPECT_FALSE(test::wait(std::move(refused)));
    settle();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();
    EXPECT_EQ(session().token(), QStringLiteral("a-newer-session"));
    EXPECT_EQ(routeName(), QStringLiteral("/home"));
}

TEST_F(SessionTest, SessionGuardLetsEveryOtherRefusalThrough)
{
    signIn(QStringLiteral("10000001"));
    // The refusal comes out of the wait as an exception. ADD_FAILURE covers the case where nothing
    // is thrown, which would otherwise skip the check of the code and pass unnoticed.
    try {
        // Node 5 is a PREMIUM line: a PRO account is refused with -403.
        test::wait(sessionGuard(registry, rpc::NodeProxy(superio::dioOf(registry)).acquire(5, 1005)));
        ADD_FAILURE() << "the refusal did not come through";
    } catch (const JrpcError &error) {
        EXPECT_EQ(error.code(), -403);
    }
    settle();
    EXPECT_TRUE(session().isLogged());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(routeName(), QStringLiteral("/home"));
}

TEST_F(SessionTest, RequestGuardTurnsFailuresIntoTheirMessages)
{
    signIn(QStringLiteral("10000001"));
    const QString infoPath = QStringLiteral("/api/v1/users/info");
    // The rows pair an HTTP error status or a dropped connection (status 0) with the silent flag.
    // A 500 gives the service text and a drop gives the network text, while the silent rows expect
    // an empty list although the call fails just the same.
    const struct {
        int status;
        bool drop;
        bool silent;
        QStringList shown;
    } cases[] = {
        {500, false, false, {QStringLiteral("服務錯誤，請稍候再試")}},
        {0, true, false, {QStringLiteral("網路錯誤, 請檢查網路或稍候再試")}},
        {403, false, true, {}},
        {0, true, true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "status " << c.status << (c.drop ? " drop" : "")
                                        << (c.silent ? " silent" : ""));
        // Messages accumulate and the whole list is compared, so the previous row's text has to go
        // first.
        messages.clear();
        fault(infoPath, c.status, c.drop);
        EXPECT_FALSE(test::wait(requestGuard(user().updateInfo(), c.silent)));
        EXPECT_EQ(messages, c.shown);
    }
    messages.clear();
    // No fault is set for this call. Its success shows that the last row's fault did not outlast
    // its own request.
    EXPECT_EQ(test::wait(requestGuard(user().updateInfo())), true);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SessionTest, PlansKeepTheStoredCurrentPlanInStep)
{
    // A new account is certain to start on its trial, and ending its plan does not touch the demo
    // account other tests sign in with.
    signUpNewDevice(QStringLiteral("plans-in-step"));
    test::wait(user().updatePlans());
    // An ASSERT, since the next lines dereference the plan.
    ASSERT_TRUE(user().currentPlan());
    EXPECT_EQ(user().currentPlan()->type(), models::PlanType::trial) << "a new account's trial";
    EXPECT_EQ(storedPlan(), user().currentPlan()->toString());

    // The plan ends on the service: nothing in force, and nothing stored any more.
    ASSERT_EQ(admin().admin("POST", "/admin/users/plan", {{"user_id", session().id()}, {"type", 4}, {"days", -1}}).status,
              200);
    // The client learns of the ended plan only through this refresh. Afterwards the plan in
    // memory, the stored setting and the cached lookup all have to be empty, as a leftover in one
    // of them would keep showing an ended plan.
    test::wait(user().updatePlans());
    EXPECT_FALSE(user().currentPlan());
    EXPECT_FALSE(storedPlan());
    EXPECT_FALSE(user().currentPlanWithCache());
}

TEST_F(SessionTest, NewCouponsAreOfferedOnce)
{
    signUpNewDevice(QStringLiteral("coupons-once")); // a new account gets two coupons
    test::wait(user().checkCoupons(registry));
    settle();
    // The cast gives null when the top screen carries some other payload, and the ASSERT then
    // stops the test before the pointer is used.
    auto *dialog = qobject_cast<AlertDialogModel *>(navigator().current()->payload());
    ASSERT_TRUE(dialog) << routeName().toStdString();
    EXPECT_EQ(dialog->okLabel(), QStringLiteral("查看"));
    EXPECT_EQ(dialog->cancelLabel(), QStringLiteral("關閉"));
    EXPECT_EQ(dialog->contentProperties().value("coupons").toList().size(), 2);
    EXPECT_EQ(dialog->contentProperties().value("listHeight").toInt(), 184);
    // Kept for the end of the test: the marker is written when the coupons are offered and must
    // not move when a later check finds nothing new.
    const auto latest = settings().getUserInt(QStringLiteral("latest_coupon"));
    ASSERT_TRUE(latest);
    EXPECT_GT(*latest, 0);

    dialog->ok();
    EXPECT_EQ(routeName(), QStringLiteral("/personal/coupons"));
    // Taken after ok() has led to the coupons page, so that page is included and a second dialog
    // would show as a deeper stack.
    const size_t depth = navigator().stack().size();
    test::wait(user().checkCoupons(registry));
    settle();
    EXPECT_EQ(navigator().stack().size(), depth) << "the same coupons were offered again";
    EXPECT_EQ(settings().getUserInt(QStringLiteral("latest_coupon")), latest);
}
