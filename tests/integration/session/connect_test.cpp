// The connect button from C++: ConnectController through the access rules, the emulator's
// nodes and the real engine (rv-ss-local, the proxy listener, the stand-in system proxy),
// with traffic through the tunnel.
#include "app_world.h"

#include "controllers/connect/connect_controller.h"
#include "core/navigator.h"
#include "curl_client.h"
#include "proxy/http_proxy.h"
#include "services/connection_service.h"
#include "services/node_service.h"
#include "services/session_service.h"
#include "services/setting_service.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "util/messenger.h"

#include "../../unit/services/test_records.h"
#include "qt_printers.h"
#include "wait.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>

#include <algorithm>
#include <iostream>

using namespace ravo;
using namespace ravo::testing;
using namespace std::chrono_literals;

namespace {

// Starts the services with their default timings before each test. Tests that need other timings
// have to set them before startServices, which ConnectWatchTest does.
class ConnectTest : public AppWorld
{
protected:
    void SetUp() override
    {
        AppWorld::SetUp();
        startServices();
    }

    bool tunnelWorks()
    {
        // The local client may still be opening its SOCKS5 port just after connected.
        for (int attempt = 0; attempt < 5; ++attempt) {
            QByteArray body;
            // Checking the size as well as the status rejects a 200 reply whose body was cut
            // short.
            if (fetchThroughProxy(service->adminUrl() + "/files/4096", &body) && body.size() == 4096)
                return true;
            // The pause runs the event loop, which the proxy listener and the starting client need
            // to make progress; a blocking sleep would hold them up. Five failed attempts add
            // about a second of pauses.
            test::wait(QCoro::sleepFor(200ms));
        }
        return false;
    }
    // Joins the logged messages for failure output, so a failed connect reports what the user
    // would have read.
    QString shown() const { return messages.join(QStringLiteral(" | ")); }
    // The controller's own node lookup, started when it is registered.
    static void waitForLookup(const ConnectController &controller)
    {
        QElapsedTimer clock;
        clock.start();
        // Each settle() runs the event loop for 20 ms, which lets the lookup finish. The clock
        // bounds the wait at 10 s, and the assertion below then reports a lookup that is still
        // running.
        while (controller.lookingUpNode() && clock.elapsed() < 10'000)
            settle();
        ASSERT_FALSE(controller.lookingUpNode());
    }
};

} // namespace

TEST_F(ConnectTest, WithoutASavedNodeTheRecommendedOneIsConnectedAndTrafficFlows)
{
    signIn(QStringLiteral("10000001"));
    ConnectController &controller = connectController();
    ASSERT_FALSE(settings().getInt(QStringLiteral("node_id")));

    // Records the state at every change, because the intermediate value 1 is gone by the time
    // switchVpn returns and only 2 could be read.
    QList<int> shownStates;
    QObject::connect(&controller, &ConnectController::stateChanged,
                     [&] { shownStates << controller.state(); });
    EXPECT_TRUE(test::wait(controller.switchVpn())) << shown().toStdString();
    // Signals that arrive a turn later need this pause; checks made straight after the call could
    // still see the previous state.
    settle();
    EXPECT_TRUE(vpn().isConnected());
    EXPECT_FALSE(controller.pending());
    EXPECT_EQ(controller.state(), 2);
    ASSERT_FALSE(shownStates.isEmpty());
    EXPECT_EQ(shownStates.first(), 1) << "connecting from the tap on";

    const models::Node current = nodes().current();
    EXPECT_NE(current.id(), 0);
    EXPECT_EQ(current.tier(), models::NodeTier::ordinary) << "the service recommends an ordinary line";
    EXPECT_EQ(settings().getInt(QStringLiteral("node_id")), current.id()) << "a PRO user's choice is saved";
    EXPECT_TRUE(tunnelWorks());
    EXPECT_TRUE(messages.isEmpty()) << shown().toStdString();

    // The same call is a toggle: with the connection up it takes it down, and it returns true for
    // that as well.
    EXPECT_TRUE(test::wait(controller.switchVpn()));
    settle();
    EXPECT_TRUE(vpn().isStopped());
    EXPECT_EQ(controller.state(), 0);
    // After the stop nothing should serve the old proxy port, so even a small download through it
    // has to fail.
    EXPECT_FALSE(fetchThroughProxy(service->adminUrl() + "/files/16"));
}

TEST_F(ConnectTest, AnExpiredPlanStopsAtTheAccessDialogWithoutTouchingTheEngine)
{
    const QList<int> noStates;
    // A PRO user with a saved node whose stored plan has run out since it was stored:
    // stopped by the first check, before the plans of this run are fetched.
    signIn(QStringLiteral("10000001"), /*fetchPlans=*/false);
    const QString expiredPro = test::userPlan(1, 100, 0, 0, "2024-01-01T00:00:00Z").toString();
    // The plan is overwritten after signing in, so that the sign-in cannot replace it, and before
    // the controller exists, so that its first check already sees the expired one.
    test::wait(settings().setUserString(QStringLiteral("current_plan"), expiredPro));
    test::wait(nodes().setCurrent(listedNode(1)));
    ConnectController &controller = connectController();
    // Lets the controller's own lookup finish first, so that it cannot interfere with the tap
    // being tested.
    waitForLookup(controller);

    EXPECT_FALSE(test::wait(controller.switchVpn()));
    // The dialog is a route of its own, and its title serves as the route name.
    EXPECT_EQ(routeName(), QStringLiteral("會員已過期"));
    EXPECT_FALSE(controller.pending());
    auto *dialog = qobject_cast<AlertDialogModel *>(navigator().current()->payload());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->text(), QStringLiteral("請購買套餐以繼續使用"));
    EXPECT_EQ(dialog->okLabel(), QStringLiteral("購買套餐"));
    // "購買套餐" leads to the plans, at no particular level.
    dialog->ok();
    EXPECT_EQ(routeName(), QStringLiteral("/plans"));
    EXPECT_EQ(navigator().current()->params().value(QStringLiteral("level")), QString());

    // A trial that has ended, without a saved node: refreshed, nothing in force any more.
    signIn(QStringLiteral("10000002"));
    // The controller is requested again because the earlier one belongs to a route that the
    // dialog, the plans page and the second sign-in have since moved away from.
    EXPECT_FALSE(test::wait(connectController().switchVpn()));
    EXPECT_EQ(routeName(), QStringLiteral("無法使用線路"));

    // vpnStates has been filling since startServices, so an empty list covers both the expired PRO
    // user and the ended trial.
    EXPECT_EQ(vpnStates, noStates) << "the engine was asked to do something";
    EXPECT_FALSE(QFile::exists(root.filePath("system-proxy"))) << "the system proxy was touched";
    EXPECT_TRUE(messages.isEmpty()) << shown().toStdString();
}

TEST_F(ConnectTest, RefusedProfilesShowWhy)
{
    signIn(QStringLiteral("10000001"));
    ConnectController &controller = connectController();
    // Each row pairs one way for the profile request to fail with the text the user must see. The
    // last row drops the connection, so its status of 0 is never sent.
    const struct {
        int status;
        bool drop;
        QString shown;
    } cases[] = {
        {403, false, QStringLiteral("無法連線，請檢查套餐權益")},
        {404, false, QStringLiteral("線路不可用，請切換至其他線路")},
        {500, false, QStringLiteral("服務錯誤，請稍候再試")},
        {0, true, QStringLiteral("網路錯誤, 請檢查網路或稍候再試")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        messages.clear();
        // The fault applies to one request only, so each row uses up its own and leaves the next
        // attempt unaffected.
        fault(QStringLiteral("/api/v2/nodes/acquire"), c.status, c.drop);
        EXPECT_FALSE(test::wait(controller.switchVpn()));
        // Comparing the whole list also proves that nothing else was shown: a second message would
        // fail the test even if the expected one were present.
        EXPECT_EQ(messages, QStringList{c.shown});
        EXPECT_FALSE(controller.pending());
        EXPECT_TRUE(vpn().isStopped());
    }

    // A node the service does not know: its own -404.
    messages.clear();
    // The node is built by hand because listedNode can only return nodes the emulator lists, and
    // id 99 must be one it does not know.
    test::wait(nodes().setCurrent(models::Node::fromJson(
        QJsonObject{{"id", 99}, {"type", 0}, {"name", "gone"}, {"region", "xx"}, {"nodeId", 1099}, {"features", ""}})));
    EXPECT_FALSE(test::wait(controller.switchVpn()));
    EXPECT_EQ(messages, QStringList{QStringLiteral("線路不可用，請切換至其他線路")});

    // A reply without a profile.
    messages.clear();
    test::wait(nodes().setCurrent(listedNode(1)));
    rewriter->path = QStringLiteral("/nodes/acquire");
    // The request itself succeeds here, but the rewritten result holds only `allowPing`. This
    // reaches the handling of an incomplete answer, which an error status would not.
    rewriter->result = QJsonObject{{"allowPing", true}};
    EXPECT_FALSE(test::wait(controller.switchVpn()));
    EXPECT_EQ(messages, QStringList{QStringLiteral("無法連線，請稍候再試")});
    EXPECT_TRUE(vpn().isStopped());
}

TEST_F(ConnectTest, AFailedNodeLookupIsShownThenNamed)
{
    signIn(QStringLiteral("10000001"));
    ConnectController &controller = connectController();
    waitForLookup(controller);
    // The controller's first lookup must be over before the node is cleared and the fault armed.
    // Otherwise that lookup could use up the single fault or set a node again.
    test::wait(nodes().setCurrent(std::nullopt));
    messages.clear();
    fault(QStringLiteral("/api/v2/nodes/recommended"), 500);
    EXPECT_FALSE(test::wait(controller.switchVpn()));
    // Two messages in this order: the first reports the failed request, the second says that no
    // line is available to connect to.
    EXPECT_EQ(messages, (QStringList{QStringLiteral("服務錯誤，請稍候再試"), QStringLiteral("暫無可用線路，請稍後再試")}));

    // The service recommends nothing: the current node stays the default one.
    messages.clear();
    rewriter->path = QStringLiteral("/nodes/recommended");
    // A default QJsonValue is null, so the lookup succeeds with nothing recommended. The fault
    // above was spent on the previous attempt and does not interfere.
    rewriter->result = QJsonValue();
    EXPECT_FALSE(test::wait(controller.switchVpn()));
    // The wording differs slightly from the second message above (暫無線路可用 here, 暫無可用線路 there),
    // which tells the two outcomes apart.
    EXPECT_EQ(messages, QStringList{QStringLiteral("暫無線路可用，請稍後再試")});
    EXPECT_TRUE(vpn().isStopped());
}

TEST_F(ConnectTest, TheScreensNodeLookupFailsIntoTheErrorViewAndRetriesOnRequest)
{
    signIn(QStringLiteral("10000001"));
    // Armed before the controller is created, because registering it starts the lookup that has to
    // fail.
    fault(QStringLiteral("/api/v2/nodes/recommended"), 500);
    ConnectController &controller = connectController();
    waitForLookup(controller);
    EXPECT_EQ(controller.nodeLookupError(), QStringLiteral("服務錯誤")) << "the loading views' text";
    // Id 0 marks the default node, meaning no real one has been chosen yet.
    EXPECT_EQ(nodes().current().id(), 0);

    controller.updateData();
    // updateData returns while the lookup is still running, so this and the next check see the
    // retry in progress. The old error has to be gone already at that point, not only after
    // success.
    EXPECT_TRUE(controller.lookingUpNode());
    EXPECT_TRUE(controller.nodeLookupError().isEmpty()) << "the error view stays up during the retry";
    waitForLookup(controller);
    EXPECT_TRUE(controller.nodeLookupError().isEmpty());
    EXPECT_NE(nodes().current().id(), 0) << "the recommended node after the retry";
}

TEST_F(ConnectTest, PickingAnotherNodeWhileConnectedMovesTheConnection)
{
    signIn(QStringLiteral("10000001"));
    ConnectController &controller = connectController();
    const models::Node first = listedNode(1);
    const models::Node second = listedNode(2);
    test::wait(nodes().setCurrent(first));
    ASSERT_TRUE(test::wait(controller.switchVpn())) << shown().toStdString();
    settle();
    const auto firstProfile = vpn().engine()->profileUri();

    // The same node again changes nothing.
    vpnStates.clear();
    EXPECT_FALSE(test::wait(controller.updateNode(first)));
    settle();
    EXPECT_TRUE(vpnStates.isEmpty());

    EXPECT_TRUE(test::wait(controller.updateNode(second))) << shown().toStdString();
    settle();
    EXPECT_TRUE(vpn().isConnected());
    EXPECT_EQ(nodes().current().id(), second.id());
    // A different profile shows that the engine itself moved to the new node, which the stored
    // current node alone would not prove.
    EXPECT_NE(vpn().engine()->profileUri(), firstProfile);
    EXPECT_TRUE(vpnStates.contains(0)) << "went down on the way";
    EXPECT_TRUE(tunnelWorks());
}

TEST_F(ConnectTest, ReconnectAndSmartModeResetOnlyActWhileConnected)
{
    signIn(QStringLiteral("10000001"));
    ConnectController &controller = connectController();
    // Both calls refuse with false while nothing is connected; the same two calls succeed further
    // down once their conditions are met.
    EXPECT_FALSE(test::wait(vpn().reconnect()));
    EXPECT_FALSE(test::wait(vpn().resetSmartMode()));

    ASSERT_TRUE(test::wait(controller.switchVpn())) << shown().toStdString();
    settle();
    EXPECT_FALSE(test::wait(vpn().resetSmartMode())) << "connected in global mode";

    // Being connected is not enough for a reset: it also needs smart mode, so the same call
    // returns false before this line and true after it.
    test::wait(vpn().proxyMode(VpnService::ProxyMode::smart));
    EXPECT_TRUE(test::wait(vpn().resetSmartMode()));
    settle();
    EXPECT_TRUE(vpn().isConnected());
    QByteArray pac;
    EXPECT_TRUE(fetchThroughProxy(QStringLiteral("http://127.0.0.1:%1/gfwlist.pac").arg(vpn().engine()->pacPort()), &pac))
        << "the PAC server is back";

    EXPECT_TRUE(test::wait(vpn().reconnect())) << shown().toStdString();
    settle();
    EXPECT_TRUE(vpn().isConnected());
    EXPECT_TRUE(tunnelWorks());
    EXPECT_TRUE(messages.isEmpty()) << shown().toStdString();
}

TEST_F(ConnectTest, ATrialUserKeepsTheUnsavedNodeTheyPicked)
{
    signUpNewDevice(QStringLiteral("connect-trial"));
    ConnectController &controller = connectController();
    // Waiting here keeps a late lookup result from replacing the node picked below.
    waitForLookup(controller);
    const models::Node picked = listedNode(2);
    test::wait(nodes().setCurrent(picked));
    EXPECT_FALSE(settings().getInt(QStringLiteral("node_id"))) << "a trial choice is not saved";

    EXPECT_TRUE(test::wait(controller.switchVpn())) << shown().toStdString();
    // The connect must use the node held in memory. Taking the empty `node_id` setting for
    // "nothing chosen" would send the user to the recommended node instead.
    EXPECT_EQ(nodes().current().id(), picked.id());
    EXPECT_TRUE(tunnelWorks());
}

TEST_F(ConnectTest, TunModeLeavesNoEngineAndConnectsNothingQuietly)
{
    signIn(QStringLiteral("10000001"));
    // ConnectionService goes before the VpnService it works with, and both are rebuilt only after
    // `wintun_mode` is stored, so the new service starts in that mode. It is also given no engine
    // factory.
    registry.remove<ConnectionService>();
    registry.remove<VpnService>();
    test::wait(settings().setInt(QStringLiteral("wintun_mode"), 1));
    auto &tunVpn = *registry.put(std::make_unique<VpnService>(registry, settings()));
    registry.put(std::make_unique<ConnectionService>(registry));
    EXPECT_EQ(tunVpn.engine(), nullptr);
    ConnectController &controller = connectController();
    messages.clear();
    EXPECT_FALSE(test::wait(controller.switchVpn()));
    EXPECT_TRUE(messages.isEmpty()) << shown().toStdString();
    EXPECT_FALSE(controller.pending());
    EXPECT_TRUE(tunVpn.isStopped());
    // With nothing running there is nothing to stop, which disconnect reports as false.
    EXPECT_FALSE(test::wait(tunVpn.disconnect()));
}

// Also prints the median time from the tap to connected on this machine.
TEST_F(ConnectTest, RepeatedTapsConnectAndDisconnectEachTime)
{
    signIn(QStringLiteral("10000001"));
    ConnectController &controller = connectController();
    QList<qint64> times;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer clock;
        clock.start();
        QMetaObject::Connection reached = QObject::connect(&vpn(), &VpnService::stateChanged, [&] {
            if (vpn().isConnected())
                times << clock.elapsed();
        });
        ASSERT_TRUE(test::wait(controller.switchVpn())) << shown().toStdString();
        settle();
        // The handler refers to this round's clock and must go before the round ends. Left
        // connected, it would also add a second time in the next round, and the count of five
        // would no longer hold.
        QObject::disconnect(reached);
        EXPECT_TRUE(test::wait(controller.switchVpn()));
        settle();
        EXPECT_TRUE(vpn().isStopped());
    }
    ASSERT_EQ(times.size(), 5);
    std::sort(times.begin(), times.end());
    // Index 2 is the middle of five sorted values: 40, 45, 50, 60 and 90 ms give 50, so a single
    // slow round does not distort the figure.
    RecordProperty("median_ms", int(times[2]));
    std::cout << "switchVpn to connected, median of 5: " << times[2] << " ms (min " << times.first() << ", max "
              << times.last() << ")\n";
}

namespace {

// Bytes the emulator's node has relayed back to clients.
double nodeTraffic(const ServiceClient &admin, qint64 nodeId)
{
    // A reply without `down_bytes` reads as 0.
    return admin.admin("GET", QStringLiteral("/admin/nodes/traffic?node_id=%1").arg(nodeId)).json().value("down_bytes").toDouble();
}

} // namespace

// Whenever the user picks a node while a connect runs, the connection ends on that node: the
// screen's node is the node whose profile the engine runs and whose server carries the traffic.
TEST_F(ConnectTest, ANodePickedWhileConnectingIsTheNodeConnected)
{
    const struct
    {
        const char *name;
        // How long the first profile takes, and when the pick comes: the service still asking
        // for the first profile, or the engine already starting with it.
        int acquireDelayMs;
        // Decides from the recorded engine states whether to pick now. The first case picks at
        // once, while the 1500 ms delay holds the profile back; the second waits until state 1,
        // connecting, has been seen.
        std::function<bool(const QList<int> &engineStates)> pickNow;
    } cases[] = {
        {"while the profile is asked for", 1500, [](const QList<int> &) { return true; }},
        {"while the engine connects", 0, [](const QList<int> &states) { return states.contains(1); }},
    };
    signIn(QStringLiteral("10000001"));
    ConnectionService &connection = registry.get<ConnectionService>();
    const models::Node first = listedNode(1);
    const models::Node second = listedNode(2);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::wait(nodes().setCurrent(first));
        // Without this the 1 recorded in an earlier round would satisfy the second case before its
        // own connect had reached the engine.
        vpnStates.clear();
        if (c.acquireDelayMs > 0)
            admin().admin("POST", "/admin/faults",
                          {{"path", "/api/v2/nodes/acquire"}, {"delay_ms", c.acquireDelayMs}, {"times", 1}});
        // The task starts running when it is created, so the connect is under way while the loop
        // below waits for the moment to pick. It is awaited only after the pick.
        QCoro::Task<bool> connecting = connection.switchVpn();
        QElapsedTimer clock;
        clock.start();
        while (!c.pickNow(vpnStates) && clock.elapsed() < 10'000)
            test::wait(QCoro::sleepFor(5ms));
        // Guards the scenario itself: had the connect already finished, the pick would be an
        // ordinary node change and the test would prove nothing about overlap.
        ASSERT_TRUE(connection.pending());
        test::wait(connection.updateNode(second));
        EXPECT_TRUE(test::wait(std::move(connecting))) << shown().toStdString();
        settle();

        EXPECT_TRUE(vpn().isConnected());
        EXPECT_FALSE(connection.pending());
        EXPECT_EQ(nodes().current().id(), second.id());
        // The counters keep growing over the emulator's life, so only the change across the
        // download counts: the second node's must rise and the first node's must stay equal.
        const double firstBefore = nodeTraffic(admin(), first.id());
        const double secondBefore = nodeTraffic(admin(), second.id());
        EXPECT_TRUE(tunnelWorks());
        EXPECT_GT(nodeTraffic(admin(), second.id()), secondBefore) << "the picked node carries nothing";
        EXPECT_EQ(nodeTraffic(admin(), first.id()), firstBefore) << "traffic flows through the node left behind";
        // Switches the connection off, so that the next case begins from a stopped engine.
        test::wait(connection.switchVpn());
        settle();
    }
}

namespace {

class ConnectWatchTest : public ConnectTest
{
protected:
    void SetUp() override
    {
        // Calls AppWorld::SetUp and not ConnectTest::SetUp, which would start the services before
        // the short timings were in place.
        AppWorld::SetUp();
        useQuickWatch();
        startServices();
    }
};

} // namespace

// The node's server stops answering: the user is told, and "connected" does not stay.
TEST_F(ConnectWatchTest, ASilentNodeEndsTheConnectionWithAMessage)
{
    signIn(QStringLiteral("10000001"));
    ConnectionService &connection = registry.get<ConnectionService>();
    QStringList lost;
    QObject::connect(&connection, &ConnectionService::connectionLost, [&](const QString &why) { lost << why; });
    ASSERT_TRUE(test::wait(connection.switchVpn())) << shown().toStdString();
    settle();
    ASSERT_TRUE(tunnelWorks());
    // Checks through a working tunnel to the service's health address find it working.
    test::wait(QCoro::sleepFor(2s));
    // Two seconds span about six status intervals of 300 ms, so the checks have had several
    // chances to misjudge a working tunnel before the node is silenced.
    ASSERT_TRUE(vpn().isConnected()) << "a working tunnel was taken for a silent one: " << shown().toStdString();
    messages.clear();

    const qint64 node = nodes().current().id();
    ASSERT_EQ(admin().admin("POST", "/admin/nodes/probe", {{"node_id", node}, {"tunnel_silent", true}}).status, 200);
    QElapsedTimer clock;
    clock.start();
    // Polls through the event loop, since the engine's checks run there too, and gives up after 10
    // s so that a connection that never ends fails the test instead of hanging it.
    while (!vpn().isStopped() && clock.elapsed() < 10'000)
        test::wait(QCoro::sleepFor(20ms));
    // Node settings are not among the faults that TearDown clears, so the probe is posted again
    // without `tunnel_silent` before the checks.
    admin().admin("POST", "/admin/nodes/probe", {{"node_id", node}});
    EXPECT_TRUE(vpn().isStopped()) << "still connected over a silent tunnel";
    EXPECT_EQ(connection.state(), 0);
    // The text must appear exactly once in the message area and once through the connectionLost
    // signal.
    EXPECT_EQ(messages, QStringList{"連線斷開:1023"});
    EXPECT_EQ(lost, QStringList{"連線斷開:1023"});
}

// A connect that cannot finish gives up with a message; nothing stays up behind it.
TEST_F(ConnectWatchTest, AConnectThatHangsGivesUpAtItsDeadline)
{
    signIn(QStringLiteral("10000001"));
    ConnectionService &connection = registry.get<ConnectionService>();
    QStringList failed;
    QObject::connect(&connection, &ConnectionService::connectFailed, [&](const QString &why) { failed << why; });
    // The reply is held for 4000 ms, twice the 2 s connect limit set by useQuickWatch, so the
    // deadline passes first and switchVpn returns false without a profile.
    admin().admin("POST", "/admin/faults", {{"path", "/api/v2/nodes/acquire"}, {"delay_ms", 4000}, {"times", 1}});
    EXPECT_FALSE(test::wait(connection.switchVpn()));
    EXPECT_FALSE(connection.pending());
    EXPECT_EQ(connection.state(), 0);
    EXPECT_EQ(messages, QStringList{"連線逾時，請稍候再試"});
    EXPECT_EQ(failed, QStringList{"連線逾時，請稍候再試"});
    settle();
    EXPECT_TRUE(vpn().isStopped());
    EXPECT_FALSE(vpnStates.contains(1)) << "the late profile reached the engine";
}
