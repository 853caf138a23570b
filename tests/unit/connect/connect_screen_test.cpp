/*
 * Checks what ConnectScreen shows when the services behind it change. The fixture builds real
 * services over in-memory preferences and puts them in a registry, from which the screen is made;
 * the tests then push engine states, nodes, plans and settings into those services and read the
 * screen's properties back. Nothing connects: onEngineState() stands in for the engine. The second
 * constructor argument is the clock's interval, an hour where ticks would only disturb.
 */
#include "controllers/connect/connect_screen.h"
#include "services/service_config.h"
#include "services/website_shortcuts.h"

#include "core/preferences.h"
#include "core/registry.h"
#include "platform/method_channel.h"
#include "services/node_service.h"
#include "services/platform_channel_service.h"
#include "services/setting_service.h"
#include "services/system_tray_service.h"
#include "services/user_service.h"
#include "services/vpn_service.h"

#include "plans.h"
#include "superio/transport.h"
#include "wait.h"

#include "qt_printers.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

using namespace ravo;
using namespace std::chrono_literals;
using proxy::ProxyState;
using test::day;

namespace {

// Without a connect controller the screen follows the connection service itself.
struct ConnectScreenTest : ::testing::Test
{
    // The registry owns the services and the members below are references into it. They are
    // initialised in declaration order, so a service has to come after those passed to it:
    // settings and dio before user, user before nodes.
    Registry registry;
    ChannelMessenger messenger;
    SettingService &settings = *registry.put(std::make_unique<SettingService>(std::make_unique<MemoryPreferences>()));
    RavoDio &dio = registry.put(std::make_unique<superio::Transport>())->dio();
    UserService &user = *registry.put(UserService::create(settings, dio));
    NodeService &nodes = *registry.put(NodeService::create(settings, user));
    VpnService &vpn = *registry.put(std::make_unique<VpnService>(registry, settings));
    PlatformChannelService &channel = *registry.put(std::make_unique<PlatformChannelService>(messenger));
    // No tray facility: the service still keeps the colour it was asked for.
    ServiceConfig &config = *registry.put(std::make_unique<ServiceConfig>(settings, dio));
    WebsiteShortcuts &shortcuts = *registry.put(std::make_unique<WebsiteShortcuts>(config, settings));
    SystemTrayService &tray =
        *registry.put(std::make_unique<SystemTrayService>(nullptr, settings, channel, [](const QString &) {}));

    // Writes the plan as JSON text under the user's `current_plan` setting; nullopt is passed on
    // as no text. The expiry counts from the real clock because the screen is given no time of its
    // own: a default spec ends 20 days from now, `.expiresIn = -day` ended yesterday.
    void storePlan(std::optional<test::PlanSpec> spec)
    {
        const auto text = spec ? std::optional(test::plan(*spec, QDateTime::currentDateTimeUtc()).toString())
                               : std::nullopt;
        test::wait(settings.setUserString(QStringLiteral("current_plan"), text));
    }
    // Gives work queued by a state change 5 ms to run before the expectations read the result.
    void settle() { test::wait(QCoro::sleepFor(5ms)); }
};

} // namespace

TEST_F(ConnectScreenTest, ButtonTextsHighSpeedLineAndTrayFollowTheConnection)
{
    ConnectScreen screen(registry, 1h);
    const struct {
        ProxyState state;
        int nodeType;
        const char *text;
        const char *line;
    } cases[] = {
        {ProxyState::disconnected, 2, "點擊連線", ""},
        {ProxyState::connecting, 2, "正在連線", ""},
        {ProxyState::connected, 2, "已連線", "正在消耗高速流量"},
        {ProxyState::connected, 3, "已連線", "正在消耗高速流量"},
        {ProxyState::connected, 1, "已連線", ""},
        {ProxyState::connected, 0, "已連線", ""},
        {ProxyState::disconnecting, 3, "正在斷開", ""},
    };
    // One screen lives through all the rows, so they also test leaving a state: the high-speed
    // line has to appear in the third row and be gone again in the fifth, where only the node's
    // type has changed.
    for (const auto &c : cases) {
        // The id is the type plus one, so type 0 becomes node 1 and no row uses id 0, which is
        // what the default node has.
        test::wait(nodes.setCurrent(test::node(int(c.nodeType) + 1, c.nodeType)));
        vpn.onEngineState(c.state);
        settle();
        EXPECT_EQ(screen.stateIndex(), int(c.state));
        EXPECT_EQ(screen.stateText(), QString::fromUtf8(c.text));
        EXPECT_EQ(screen.highSpeedText(), QString::fromUtf8(c.line)) << c.text << " on class " << c.nodeType;
        EXPECT_EQ(tray.connected(), c.state == ProxyState::connected) << c.text;
    }
}

TEST_F(ConnectScreenTest, TheRemainingTimeIsRefreshedOnlyWhileItCounts)
{
    const struct {
        std::optional<test::PlanSpec> plan;
        bool clock;
    } cases[] = {
        {test::PlanSpec{.duration = 30 * day}, true},
        {test::PlanSpec{.duration = -1}, false},
        {test::PlanSpec{.expiresIn = -day}, false},
        {std::nullopt, false},
    };
    for (const auto &c : cases) {
        // Stored before the screen is built, so clockRunning() shows what the screen works out
        // from an existing plan at construction.
        storePlan(c.plan);
        ConnectScreen screen(registry, 20ms);
        EXPECT_EQ(screen.clockRunning(), c.clock);
        if (c.clock) {
            int ticks = 0;
            QObject::connect(&screen, &ConnectScreen::planChanged, [&] { ++ticks; });
            // At 20 ms a tick, 70 ms has room for three; two are required so that a late timer
            // does not fail the test.
            test::wait(QCoro::sleepFor(70ms));
            EXPECT_GE(ticks, 2) << "the count is rebuilt on every tick";
        }
    }
}

TEST_F(ConnectScreenTest, ModeTextAndWebsiteButton)
{
    ConnectScreen screen(registry, 1h);
    EXPECT_EQ(screen.modeText(), QStringLiteral("全局代理"));
    test::wait(vpn.proxyMode(proxy::ProxyMode::smart));
    EXPECT_EQ(screen.modeText(), QStringLiteral("智能代理"));
    // The proxy mode is still smart here: the setting takes precedence over it in the text.
    test::wait(settings.setInt(QStringLiteral("wintun_mode"), 1));
    EXPECT_EQ(screen.modeText(), QStringLiteral("透明代理"));

    EXPECT_FALSE(screen.websiteButtonVisible()) << "until the service's configuration offers websites";
    int changes = 0;
    QObject::connect(&screen, &ConnectScreen::settingsChanged, [&] { ++changes; });
    shortcuts.setUserEnabled(false);
    // The button is hidden both before and after the switch, so the signal is what proves the
    // rebuild. It is counted without a wait, so it has to be emitted within setUserEnabled().
    EXPECT_EQ(changes, 1) << "the user's switch rebuilds the button";
    EXPECT_FALSE(screen.websiteButtonVisible());
}


TEST_F(ConnectScreenTest, TheTrafficLineShowsAndTicksOnlyWhileConnectedAndOnScreen)
{
    ConnectScreen screen(registry, 1h);
    // Shown depends on the connection alone, ticking on the connection and the page together. The
    // fourth row separates the two: still connected but off screen, the line stays and its timer
    // stops; the fifth starts it again.
    const struct {
        ProxyState state;
        bool onScreen;
        bool shown;
        bool ticking;
    } cases[] = {
        {ProxyState::disconnected, true, false, false}, {ProxyState::connecting, true, false, false},
        {ProxyState::connected, true, true, true},      {ProxyState::connected, false, true, false},
        {ProxyState::connected, true, true, true},      {ProxyState::disconnecting, true, false, false},
    };
    for (const auto &c : cases) {
        vpn.onEngineState(c.state);
        screen.setTrafficActive(c.onScreen);
        settle();
        EXPECT_EQ(screen.trafficShown(), c.shown) << int(c.state) << c.onScreen;
        EXPECT_EQ(screen.trafficTicking(), c.ticking) << int(c.state) << c.onScreen;
    }
    // No listener carries anything here.
    EXPECT_EQ(screen.upSpeed(), QStringLiteral("↑ 0 B/s"));
    EXPECT_EQ(screen.downSpeed(), QStringLiteral("↓ 0 B/s"));
    EXPECT_EQ(screen.sessionTotal(), QStringLiteral("本次 0 B"));
}
