// The connection worked from the desktop: the tray menu (its OS side faked, the entries and
// their actions real) drives the connection service against the emulator and the real engine,
// and the connection's notices reach a notification service of the test's own on a private
// session bus, with the right texts and only while the window is out of sight.
#include "app_world.h"

#include "fake_notification_server.h"
#include "platform/facilities.h"
#include "platform/freedesktop_notifications.h"
#include "platform/method_channel.h"
#include "private_bus.h"
#include "services/connection_notices.h"
#include "services/connection_service.h"
#include "services/node_service.h"
#include "services/platform_channel_service.h"
#include "services/setting_service.h"
#include "services/system_tray_service.h"
#include "services/vpn_service.h"
#include "wait.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>

using namespace ravo;
using namespace ravo::testing;
using namespace std::chrono_literals;

namespace {

// The platform's side of the tray: keeps the last menu it was handed.
class FakeTray final : public SystemTray
{
public:
    // The overrides without work of their own finish at once through co_return, which also makes
    // them coroutines, so a service awaiting them carries on without a real tray.
    QCoro::Task<> create(QString) override { co_return; }
    QCoro::Task<> setIcon(QString icon) override
    {
        this->icon = icon;
        co_return;
    }
    // Each call replaces the whole list. An index in a test therefore refers to the menu handed
    // over last, and entries read together come from the same menu.
    QCoro::Task<> setContextMenu(QList<MenuItem> items) override
    {
        menu = items;
        co_return;
    }
    QCoro::Task<> destroy() override { co_return; }
    QCoro::Task<> showWindow() override { co_return; }
    QCoro::Task<> hideWindow() override { co_return; }
    QCoro::Task<> closeWindow() override { co_return; }

    // Empty until the service hands over a menu. Polling code reads it with value(), which gives a
    // default item for an index out of range, where operator[] requires a valid one.
    QList<MenuItem> menu;
    QString icon;
};

class DesktopConnectionTest : public AppWorld
{
protected:
    void SetUp() override
    {
        AppWorld::SetUp();
        useQuickWatch();
        startServices();
        // The channel is constructed with the fixture, before SetUp() runs. Its initialisation is
        // this separate step, taken once the services are started.
        channel.onInit();
    }
    ConnectionService &connection() const { return registry.get<ConnectionService>(); }

    // Polls every 20 ms and returns a bool, so the caller chooses between ASSERT and EXPECT. The
    // pause is a Qt timer, not a blocking sleep: the event loop has to turn for it to end, and
    // that lets the work being waited for move on.
    static bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = 15s)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < limit.count())
            test::wait(QCoro::sleepFor(20ms));
        // Asked once more after the loop, so a condition that came true during the last pause
        // still counts, and a limit of zero still gets one check.
        return done();
    }
    // The node's tunnel stops answering until the engine gives the connection up.
    void silenceTheNode()
    {
        // Read before the tunnel falls silent, so both requests name the same node even if the
        // current one changes when the connection is lost.
        const qint64 node = nodes().current().id();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(admin().admin("POST", "/admin/nodes/probe", {{"node_id", node}, {"tunnel_silent", true}}).status, 200);
        EXPECT_TRUE(waitUntil([this] { return vpn().isStopped(); }));
        // Naming the node without tunnel_silent ends the silence, so a later connectNow() can use
        // it again. The wait above is an EXPECT, so this runs even when that wait fails.
        admin().admin("POST", "/admin/nodes/probe", {{"node_id", node}});
    }
    void connectNow()
    {
        ASSERT_TRUE(test::wait(connection().switchVpn())) << messages.join(u'|').toStdString();
        // A successful switchVpn() is not enough for the callers: the engine's state can arrive
        // later, so it is polled separately.
        ASSERT_TRUE(waitUntil([this] { return vpn().isConnected(); }));
    }

    // Must stay above channel, which is built from a reference to it. Members are constructed in
    // this order and destroyed in reverse.
    ChannelMessenger channelMessenger;
    PlatformChannelService channel{channelMessenger};
};

// Flattens a menu to one string per entry, so that a single comparison covers text, order and
// state. A disabled 未連線 becomes "未連線 (off)", a checked 全局代理 becomes "全局代理 [x]", and a separator is
// "---" whatever its other fields hold.
QStringList labels(const QList<SystemTray::MenuItem> &menu)
{
    QStringList out;
    for (const auto &item : menu)
        out << (item.separator ? QStringLiteral("---")
                               : item.label + (item.enabled ? QString() : QStringLiteral(" (off)"))
                                     + (item.checkable ? (item.checked ? QStringLiteral(" [x]") : QStringLiteral(" [ ]"))
                                                       : QString()));
    return out;
}

TEST_F(DesktopConnectionTest, TheTrayMenuConnectsSwitchesTheModeAndDisconnects)
{
    signIn(QStringLiteral("10000001"));
    FakeTray tray;
    SystemTrayService service(&tray, settings(), channel, {}, {&connection(), &vpn()});
    test::wait(service.start());
    const QString node = connection().nodeName();
    // This order fixes the positions chosen below: 1 is connect or disconnect, 3 and 4 are the two
    // modes. The status line at 0 carries the node's name only when there is one.
    EXPECT_EQ(labels(tray.menu), (QStringList{"未連線" + (node.isEmpty() ? QString() : " · " + node) + " (off)", "連線",
                                              "---", "智能代理 [ ]", "全局代理 [x]", "---", "顯示", "關閉"}));

    emit tray.menuItemChosen(1); // 連線
    // The engine's state and the redrawn menu are separate events, so both are awaited before the
    // entries are compared.
    ASSERT_TRUE(waitUntil([&] { return vpn().isConnected() && tray.menu.value(1).label == u"斷開連線"; }))
        << labels(tray.menu).join(u'|').toStdString() << messages.join(u'|').toStdString();
    EXPECT_EQ(tray.menu[0].label, QStringLiteral("已連線 · ") + connection().nodeName()) << "the node connected";
    EXPECT_EQ(tray.icon, SystemTrayService::iconAsset(true)) << "the icon follows without any screen";

    emit tray.menuItemChosen(3); // 智能代理, applied to the live connection
    ASSERT_TRUE(waitUntil([&] { return tray.menu.value(3).checked; }));
    EXPECT_TRUE(vpn().smartMode());
    EXPECT_FALSE(tray.menu[4].checked);
    EXPECT_EQ(settings().getInt(QStringLiteral("proxy_mode")), 1) << "kept for the next start";
    emit tray.menuItemChosen(3); // already smart: the check mark stays
    // No change is expected, so there is nothing to poll for. The short pause gives a wrong toggle
    // time to show.
    test::wait(QCoro::sleepFor(50ms));
    EXPECT_TRUE(vpn().smartMode());
    EXPECT_TRUE(tray.menu[3].checked);

    emit tray.menuItemChosen(1); // 斷開連線
    ASSERT_TRUE(waitUntil([&] { return vpn().isStopped() && tray.menu.value(1).label == u"連線"; }));
    EXPECT_TRUE(tray.menu[0].label.startsWith(QStringLiteral("未連線")));
    EXPECT_EQ(tray.icon, SystemTrayService::iconAsset(false));
}

TEST_F(DesktopConnectionTest, NoticesReachTheDesktopOnlyWhileTheWindowIsOutOfSight)
{
    // Declared first so that it is destroyed last, after the server and the client that use its
    // connections.
    test::PrivateSessionBus bus;
    test::FakeNotificationServer server(bus.connect(QStringLiteral("server")));
    FreedesktopNotifications notifications(bus.connect(QStringLiteral("app")));
    // Captured by reference: changing it further down changes what the notices see without
    // building them again.
    bool windowInFront = true;
    ConnectionNotices notices(connection(), settings(), &notifications, [&] { return windowInFront; });
    signIn(QStringLiteral("10000001"));
    EXPECT_TRUE(notices.enabled()) << "on unless turned off";

    connectNow();
    silenceTheNode();
    test::wait(QCoro::sleepFor(100ms));
    EXPECT_TRUE(server.shown.isEmpty()) << "the window in front shows the message itself";

    windowInFront = false;
    connectNow();
    silenceTheNode();
    // An ASSERT, because the lines below index into the list and must not run while it is empty.
    ASSERT_TRUE(waitUntil([&] { return server.shown.size() == 1; }, 3s));
    EXPECT_EQ(server.shown[0].summary, ConnectionNotices::lostTitle);
    EXPECT_EQ(server.shown[0].body, QStringLiteral("連線斷開:1023"));

    test::wait(QCoro::sleepFor(100ms)); // the service's answer (its id) on its way back
    // Raised by hand, so the restored notice is tested without a real recovery. The pause before
    // it matters for the replaces check: the newer notice can only name the older one once its id
    // has arrived.
    emit connection().connectionRestored();
    ASSERT_TRUE(waitUntil([&] { return server.shown.size() == 2; }, 3s));
    EXPECT_EQ(server.shown[1].summary, ConnectionNotices::restoredTitle);
    EXPECT_EQ(server.shown[1].body, ConnectionNotices::currentNodeText + connection().nodeName());
    EXPECT_EQ(server.shown[1].replaces, server.shown[0].id) << "the newer state takes the older one's place";

    // Switched off: what is shown is withdrawn, and nothing more comes.
    EXPECT_FALSE(test::wait(notices.setEnabled(false)));
    EXPECT_EQ(settings().getBool(ConnectionNotices::settingKey), false);
    // Only the second id is withdrawn, since that notice had already taken the first one's place.
    EXPECT_EQ(server.closed, QList<uint>{server.shown[1].id});
    // The window is still out of sight here, so only the switch can be holding the notice back.
    connectNow();
    silenceTheNode();
    test::wait(QCoro::sleepFor(200ms));
    EXPECT_EQ(server.shown.size(), 2);

    // On again (a notification service answers: permitted), a connect that fails says why.
    EXPECT_TRUE(test::wait(notices.setEnabled(true)));
    // The fault applies to one request: the first acquire is held for 4 s and the connect ends
    // with the timed-out text checked below.
    admin().admin("POST", "/admin/faults", {{"path", "/api/v2/nodes/acquire"}, {"delay_ms", 4000}, {"times", 1}});
    EXPECT_FALSE(test::wait(connection().switchVpn()));
    ASSERT_TRUE(waitUntil([&] { return server.shown.size() == 3; }, 3s));
    EXPECT_EQ(server.shown[2].summary, ConnectionNotices::failedTitle);
    EXPECT_EQ(server.shown[2].body, QStringLiteral("連線逾時，請稍候再試"));
    settle();
}

TEST_F(DesktopConnectionTest, WithoutANotificationServiceTheSwitchStaysOff)
{
    test::PrivateSessionBus bus;
    FreedesktopNotifications notifications(bus.connect(QStringLiteral("app")));
    // The window counts as out of sight throughout, so its visibility plays no part in the
    // refusal. The bus has no notification server on it.
    ConnectionNotices notices(connection(), settings(), &notifications, [] { return false; });
    EXPECT_FALSE(test::wait(notices.setEnabled(true)));
    EXPECT_FALSE(notices.enabled());
    // A null notifier is accepted: the notices read as disabled, and a request to switch them on
    // ends with false.
    ConnectionNotices none(connection(), settings(), nullptr, [] { return false; });
    EXPECT_FALSE(none.enabled());
    EXPECT_FALSE(test::wait(none.setEnabled(true)));
}

} // namespace
