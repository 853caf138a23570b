#include "core/preferences.h"
#include "platform/facilities.h"
#include "platform/method_channel.h"
#include "services/platform_channel_service.h"
#include "services/setting_service.h"
#include "services/system_tray_service.h"

#include <QCoroTimer>
#include <gtest/gtest.h>
#include "wait.h"

using namespace ravo;
using namespace std::chrono_literals;

namespace {

// Records what the service asks of the tray; the OS side cannot run here.
class FakeTray final : public SystemTray
{
public:
    bool available = true;
    QStringList calls;
    QCoro::Task<> create(QString icon) override
    {
        if (!available)
            throw std::runtime_error(std::string("no tray here"));
        calls << QStringLiteral("create ") + icon;
        co_return;
    }
    QCoro::Task<> setIcon(QString icon) override { calls << QStringLiteral("icon ") + icon; co_return; }
    QCoro::Task<> setContextMenu(QList<MenuItem> items) override
    {
        QStringList labels;
        for (const auto &item : items)
            labels << item.label;
        calls << QStringLiteral("menu ") + labels.join(u',');
        co_return;
    }
    QCoro::Task<> destroy() override { calls << QStringLiteral("destroy"); co_return; }
    QCoro::Task<> showWindow() override { calls << QStringLiteral("show"); co_return; }
    QCoro::Task<> hideWindow() override { calls << QStringLiteral("hide"); co_return; }
    QCoro::Task<> closeWindow() override { calls << QStringLiteral("close"); co_return; }
};

// Emitting a signal hands back no task to await, so the coroutines it starts are given 20 ms to
// finish.
void settle() { test::wait(QCoro::sleepFor(20ms)); }

struct Tray : ::testing::Test
{
    Tray()
    {
        // This object ends with the constructor, yet the tests rely on its handler afterwards: the
        // registration has to live on in the messenger.
        MethodChannel host(messenger, platformChannelName(), ChannelMessenger::Side::Host);
        host.setMethodCallHandler([this](QString method, QVariant) -> QCoro::Task<MethodResult> {
            hostCalls << method;
            co_return MethodResult::success();
        });
        channel.onInit();
    }
    // Declaration order matters: the channel is built on the messenger, and the service on the
    // tray, settings and channel, so the service must come last and is destroyed first.
    ChannelMessenger messenger;
    QStringList hostCalls;
    PlatformChannelService channel{messenger};
    SettingService settings{std::make_unique<MemoryPreferences>()};
    FakeTray tray;
    QStringList messages;
    SystemTrayService service{&tray, settings, channel, [this](const QString &text) { messages << text; }};
};

} // namespace

TEST_F(Tray, StartsDisconnectedAndFollowsTheConnection)
{
    // Stored before start(), so that hide() below shows the service has picked the setting up.
    test::wait(settings.setBool(QStringLiteral("hide_app"), true));
    test::wait(service.start());
    EXPECT_EQ(tray.calls, (QStringList{QStringLiteral("create assets/images/app_icon_disc.png"),
                                       QStringLiteral("menu 顯示,關閉")}));
    EXPECT_TRUE(service.hide());
    tray.calls.clear();
    test::wait(service.changeConnectColor(true));
    test::wait(service.changeConnectColor(true)); // same value: nothing
    test::wait(service.changeConnectColor(false));
    EXPECT_EQ(tray.calls, (QStringList{QStringLiteral("icon assets/images/app_icon.png"),
                                       QStringLiteral("icon assets/images/app_icon_disc.png")}));
}

TEST_F(Tray, ClicksMenuAndHideToTray)
{
    test::wait(service.start());
    tray.calls.clear();
    test::wait(service.hideApp()); // hide-to-tray off: nothing
    service.setHide(true);
    EXPECT_EQ(settings.getBool(QStringLiteral("hide_app")), true);
    test::wait(service.hideApp());
    emit tray.iconEvent(QStringLiteral("click"));
    emit tray.iconEvent(QStringLiteral("right-click"));
    emit tray.iconEvent(QStringLiteral("double-click"));
    settle();
    EXPECT_EQ(tray.calls, (QStringList{QStringLiteral("hide"), QStringLiteral("show")}))
        << "a context click opens the platform's menu by itself";

    tray.calls.clear();
    emit tray.menuItemChosen(1); // "關閉": host told first, then show, then close
    settle();
    EXPECT_EQ(hostCalls, QStringList{QStringLiteral("closeapp")});
    EXPECT_EQ(tray.calls, (QStringList{QStringLiteral("show"), QStringLiteral("close")}));
}

TEST_F(Tray, NoTrayIsOneMessageAndHarmlessCalls)
{
    tray.available = false;
    test::wait(settings.setBool(QStringLiteral("hide_app"), true));
    test::wait(service.start());
    EXPECT_EQ(messages, QStringList{QStringLiteral("no tray here")});
    // The stored setting is true, but without a tray hiding must stay off, or the window could not
    // be brought back from it.
    EXPECT_FALSE(service.hide());
    test::wait(service.showApp());
    test::wait(service.changeConnectColor(true));
    test::wait(service.destroyTray());
    EXPECT_TRUE(tray.calls.isEmpty());
}

TEST_F(Tray, DestroyedBeforeTheHostIsToldToTerminate)
{
    test::wait(service.start());
    // The hook returns the task of destroyTray(), which gives terminate() something to wait for
    // before it tells the host.
    channel.setBeforeTerminate([this] { return service.destroyTray(); });
    tray.calls.clear();
    test::wait(channel.terminate());
    EXPECT_EQ(tray.calls, QStringList{QStringLiteral("destroy")});
    EXPECT_EQ(hostCalls, QStringList{QStringLiteral("terminate")});
}
