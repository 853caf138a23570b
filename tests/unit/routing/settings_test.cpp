/*
 * Exercises SettingsController and SocksPortForm on real services over in-memory preferences. The
 * fixture puts the services into a shared registry, from which the controller and the forms take
 * what they need. A test calls a setter, lets the event loop run, then compares the controller's
 * getters with the stored keys. Building the controller again on the same settings plays the part
 * of a restart. Dialogs are observed and answered through the navigator's top entry.
 */
#include "controllers/settings/settings_controller.h"
#include "controllers/settings/socks_port_form.h"

#include "app/dialog_host.h"
#include "core/navigator.h"
#include "core/preferences.h"
#include "core/registry.h"
#include "platform/facilities.h"
#include "services/service_config.h"
#include "services/setting_service.h"
#include "services/vpn_service.h"
#include "services/website_shortcuts.h"

#include "qt_printers.h"
#include "superio/transport.h"
#include "wait.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

using namespace ravo;
using namespace std::chrono_literals;

namespace {

// The settings controller with the real navigator and dialog host; the connection service
// has its engine but never connects here.
struct SettingsTest : ::testing::Test
{
    // Members are built in the order written. The registry comes first because the services below
    // are put into it, and the settings come before the VPN service and the configuration, whose
    // initialisers use them. Keep this order when adding members.
    Registry registry;
    SettingService &settings = *registry.put(std::make_unique<SettingService>(std::make_unique<MemoryPreferences>()));
    Navigator &navigator = *registry.put(std::make_unique<Navigator>(
        registry,
        std::vector<RouteDef>{{"/settings", "SettingsPage", {}, {}}, {"/settings/socks_port", "SocksPortPage", {}, {}}},
        QStringLiteral("/settings")));
    NavigatorDialogHost dialogs{navigator};

    // A base page must be on the stack before a dialog or the port screen can open above it and
    // later return to it.
    void SetUp() override { navigator.replaceAll(QStringLiteral("/settings")); }

    // One connection service for the whole case: it reads the engine's state in the background.
    VpnService &vpn = *registry.put(std::make_unique<VpnService>(registry, settings));
    ServiceConfig &config =
        *registry.put(std::make_unique<ServiceConfig>(settings, registry.put(std::make_unique<superio::Transport>())->dio()));

    // Replaces the controller in the registry, so a reference from an earlier call must not be
    // used after the next one. The controller is built last, when the fresh WebsiteShortcuts is
    // already registered.
    SettingsController &startController()
    {
        // As at a start: the website switch is read from the settings again.
        registry.remove<SettingsController>();
        registry.remove<WebsiteShortcuts>();
        registry.put(std::make_unique<WebsiteShortcuts>(config, settings));
        return *registry.put(std::make_unique<SettingsController>(registry));
    }
    // The setters return before their value is stored. Five milliseconds of running event loop let
    // that work finish, so call this between a setter and a check of the stored key.
    void settle() { test::wait(QCoro::sleepFor(5ms)); }
    // Gives nothing when the stack is empty or a page is on top, so the result also tells whether
    // a dialog is open. The title is read by property name from the entry's payload.
    std::optional<QString> dialogTitle() const
    {
        const RouteEntry *top = navigator.current();
        if (!top || top->kind() != RouteEntry::Kind::Dialog)
            return std::nullopt;
        return top->payload()->property("title").toString();
    }
    // A dialog must be on top, as the payload is used without a check. The method is called by
    // name, just as the dialog's buttons are known to the payload.
    void answer(bool ok) { QMetaObject::invokeMethod(navigator.current()->payload(), ok ? "ok" : "cancel"); }
};

} // namespace

TEST_F(SettingsTest, StartsFromTheStoredKeys)
{
    // For the TUN switch 1 means on, and 0, 2 or no value mean off. For the website switch 0 means
    // off, and 1, 2 or no value mean on. The ports -5 and 70000 are out of range and read as 0,
    // which shows as automatic.
    const struct
    {
        std::optional<qint64> tunMode, websiteNav, socksPort;
        bool tun, nav;
        int port;
        const char *portText;
    } cases[] = {
        {{}, {}, {}, false, true, 0, "自動"},
        {1, 0, 1080, true, false, 1080, "1080"},
        {0, 1, 0, false, true, 0, "自動"},
        {2, 2, -5, false, true, 0, "自動"},
        {{}, {}, 70000, false, true, 0, "自動"},
    };
    for (const auto &c : cases) {
        test::wait(settings.setInt("wintun_mode", c.tunMode));
        test::wait(settings.setInt("website_nav", c.websiteNav));
        test::wait(settings.setInt("socks_port", c.socksPort));
        // The keys must be stored before this call, because the switches and the port are taken up
        // when the controller starts.
        SettingsController &controller = startController();
        EXPECT_FALSE(controller.smartMode()) << "the connection service's mode";
        EXPECT_EQ(controller.wintunMode(), c.tun);
        EXPECT_EQ(controller.websiteNav(), c.nav);
        EXPECT_EQ(controller.socksPort(), c.port);
        EXPECT_EQ(controller.socksPortText(), QString::fromUtf8(c.portText));
        EXPECT_FALSE(controller.socksPortLive());
    }
}

TEST_F(SettingsTest, TogglesAreStoredAndTheLivePortShowsWhileConnected)
{
    SettingsController &controller = startController();
    int modeSignals = 0;
    // Counts across both calls below: one signal for switching to smart mode and one for switching
    // back makes two.
    QObject::connect(&controller, &SettingsController::proxyModeChanged, [&] { ++modeSignals; });

    // Both mode rows are one toggle.
    controller.setProxyMode();
    settle();
    EXPECT_TRUE(controller.smartMode());
    EXPECT_TRUE(vpn.smartMode()) << "the next connect takes it";
    EXPECT_EQ(settings.getInt("proxy_mode"), 1);
    controller.setProxyMode();
    settle();
    EXPECT_FALSE(controller.smartMode());
    EXPECT_EQ(settings.getInt("proxy_mode"), 0);
    EXPECT_EQ(modeSignals, 2);

    controller.setWebsiteNav(false);
    settle();
    EXPECT_FALSE(controller.websiteNav());
    EXPECT_EQ(settings.getInt("website_nav"), 0);

    controller.setSocksPort(1080);
    settle();
    EXPECT_EQ(settings.getInt("socks_port"), 1080);
    EXPECT_EQ(controller.socksPortText(), "1080");
    // The state is handed to the service directly, which makes it report a connection without an
    // engine running. The port text then follows the service, and after the disconnect it returns
    // to the configured 1080.
    vpn.onEngineState(proxy::ProxyState::connected);
    EXPECT_TRUE(controller.socksPortLive());
    EXPECT_EQ(controller.socksPortText(), QString::number(vpn.socksPort())) << "the port in use, not the configured one";
    vpn.onEngineState(proxy::ProxyState::disconnected);
    EXPECT_EQ(controller.socksPortText(), "1080");
}

TEST_F(SettingsTest, TheTunSwitchAsksBeforeItTurnsOn)
{
    SettingsController &controller = startController();
    int serviceSignals = 0;
    // Connected before the first question, so the total of one at the end also proves that the
    // refused attempt sent no signal.
    QObject::connect(&vpn, &VpnService::stateChanged, [&] { ++serviceSignals; });

    controller.switchWintunMode(true);
    ASSERT_EQ(dialogTitle(), QStringLiteral("開啟此實驗性功能？"));
    // The texts are read while the dialog is still open; do not use this pointer after the answer
    // has closed it.
    const QObject *question = navigator.current()->payload();
    EXPECT_EQ(question->property("text").toString(), SettingsController::tunQuestionText);
    EXPECT_EQ(question->property("okLabel").toString(), QStringLiteral("確定"));
    EXPECT_EQ(question->property("cancelLabel").toString(), QStringLiteral("取消"));
    answer(false);
    settle();
    EXPECT_FALSE(controller.wintunMode());
    EXPECT_FALSE(settings.getInt("wintun_mode").has_value()) << "a refusal stores nothing";

    // The refusal must leave the switch able to ask again, so the same controller is used for the
    // second attempt.
    controller.switchWintunMode(true);
    answer(true);
    settle();
    EXPECT_TRUE(controller.wintunMode());
    EXPECT_EQ(settings.getInt("wintun_mode"), 1);
    EXPECT_EQ(serviceSignals, 1) << "the connection service's listeners hear of it";

    controller.switchWintunMode(false);
    settle();
    EXPECT_FALSE(dialogTitle().has_value()) << "switching off does not ask";
    EXPECT_FALSE(controller.wintunMode());
    EXPECT_EQ(settings.getInt("wintun_mode"), 0);
}

TEST_F(SettingsTest, SocksPortEntriesAreCheckedBeforeTheyAreKept)
{
    SettingsController &controller = startController();
    // In automatic mode the text is not looked at, so even abc passes. Otherwise a whole number
    // outside 1024 to 65535 gets the range message, the negative one included, while text that is
    // no number, is empty or has a space inside gets the other message. Both limits are themselves
    // allowed.
    const struct
    {
        bool automatic;
        const char *text;
        const char *refusal;
    } cases[] = {
        {true, "", ""},
        {true, "abc", ""},
        {false, "1023", "自定義端口範圍：1024～65535"},
        {false, "65536", "自定義端口範圍：1024～65535"},
        {false, "0", "自定義端口範圍：1024～65535"},
        {false, "-1080", "自定義端口範圍：1024～65535"},
        {false, "abc", "無效的自定義端口"},
        {false, "", "無效的自定義端口"},
        {false, "10 80", "無效的自定義端口"},
        {false, "1024", ""},
        {false, "65535", ""},
    };
    for (const auto &c : cases) {
        SocksPortForm form(registry);
        form.setAutomatic(c.automatic);
        form.setPortText(QString::fromUtf8(c.text));
        EXPECT_EQ(form.validate(), QString::fromUtf8(c.refusal)) << c.text;
    }

    // The screen opens from the configured port; a valid entry is kept and the screen closes.
    navigator.go(QStringLiteral("/settings/socks_port"));
    // No port is stored yet in this test, so the form starts as automatic with an empty field.
    SocksPortForm form(registry);
    EXPECT_TRUE(form.automatic());
    EXPECT_EQ(form.portText(), "");
    form.setAutomatic(false);
    form.setPortText("1023");
    EXPECT_EQ(test::wait(form.submit()), QStringLiteral("自定義端口範圍：1024～65535"));
    EXPECT_EQ(navigator.currentName(), "/settings/socks_port") << "a refusal leaves the screen open";
    form.setPortText("65535");
    // The result of submit is the refusal text, or nullopt once the port is kept. Success also
    // changes the controller's port and goes back one screen, which the next checks confirm.
    EXPECT_EQ(test::wait(form.submit()), std::nullopt);
    EXPECT_EQ(controller.socksPort(), 65535);
    EXPECT_EQ(settings.getInt("socks_port"), 65535);
    EXPECT_EQ(navigator.currentName(), "/settings");

    SocksPortForm again(registry);
    EXPECT_FALSE(again.automatic());
    EXPECT_EQ(again.portText(), "65535");
    // Automatic has no key of its own: it is stored as port 0, replacing the 65535 that this
    // second form started from.
    again.setAutomatic(true);
    test::wait(again.submit());
    EXPECT_EQ(controller.socksPort(), 0);
    EXPECT_EQ(settings.getInt("socks_port"), 0);
}

namespace {
// The system's start-at-login entry as a switch that can refuse.
class FakeLoginItem final : public LoginItem
{
public:
    bool isEnabled() const override { return enabled; }
    bool setEnabled(bool on) override
    {
        // Counted before the refusal is decided, so a write that fails is counted too.
        ++writes;
        // A refused write leaves the flag as it was, and the controller must go on showing that
        // old state.
        if (!works)
            return false;
        enabled = on;
        return true;
    }
    bool enabled = false;
    bool works = true;
    int writes = 0;
};
} // namespace

TEST_F(SettingsTest, StartAtLoginAndConnectOnStartAreOffUntilSwitchedOn)
{
    // Created before the controller acts, since the failure text is read back from it further
    // down.
    Messenger messenger{QStringLiteral("/diagnose")};
    SettingsController &without = startController();
    EXPECT_FALSE(without.loginItemShown()) << "no row where the platform offers no login item";
    without.setLaunchAtLogin(true);
    EXPECT_FALSE(without.launchAtLogin());

    // Registered under the interface type, which is how the controller looks it up. The cast gets
    // the fake back so that the test can read its counter and make it refuse; the registry keeps
    // ownership.
    auto *item = static_cast<FakeLoginItem *>(registry.putAs<LoginItem>(std::make_unique<FakeLoginItem>()));
    SettingsController &controller = startController();
    EXPECT_TRUE(controller.loginItemShown());
    EXPECT_FALSE(controller.launchAtLogin());
    EXPECT_FALSE(controller.connectOnStart());

    controller.setLaunchAtLogin(true);
    EXPECT_TRUE(controller.launchAtLogin());
    // Repeating the state that is already set must not reach the platform entry, so the counter
    // stays at one.
    controller.setLaunchAtLogin(true);
    EXPECT_EQ(item->writes, 1) << "already on";
    item->works = false;
    controller.setLaunchAtLogin(false);
    EXPECT_TRUE(controller.launchAtLogin()) << "the entry could not be removed: the switch stays on";
    EXPECT_EQ(messenger.text(), SettingsController::loginItemFailedText);

    controller.setConnectOnStart(true);
    settle();
    EXPECT_EQ(settings.getBool("auto_connect"), true);
    EXPECT_TRUE(startController().connectOnStart()) << "read back at the next start";
}
