// The main window's close button, on the real window, the host's handshake and App's side of the
// platform channel, with the tray's OS side faked (QtSystemTray's availability): with a tray
// icon up it only hides the window (the icon brings it back); with no tray (GNOME by default) it
// is a quit request that reaches App's quit path (onClose: the question while connected), and
// the window stays; after the tray's "關閉" (closeapp) it closes.
#include "host_controller.h"
#include "main_window.h"
#include "qt_system_tray.h"

#include "platform/method_channel.h"
#include "services/platform_channel_service.h"

#include <QApplication>
#include <QCoroTimer>
#include <gtest/gtest.h>
#include "wait.h"

#include <memory>

using namespace ravo;
using namespace std::chrono_literals;

namespace {

void settle() { test::wait(QCoro::sleepFor(20ms)); }

struct CloseButton : ::testing::Test
{
    // `tray`: whether the desktop shows tray icons.
    void startWith(bool tray)
    {
        app.onInit();
        this->tray = std::make_unique<QtSystemTray>(window, [tray] { return tray; });
        window.setController(&host);
        window.setWayBack([this] { return this->tray->iconShown(); });
        // What App's quit path does first: here it records the request and stays (the user
        // cancels the question), so that the test's event loop goes on.
        app.setCloseHandler([this]() -> QCoro::Task<> {
            ++asked;
            co_await app.noterminate();
        });
        if (tray)
            test::wait(this->tray->create(QStringLiteral("assets/images/app_icon_disc.png")));
        else
            EXPECT_THROW(test::wait(this->tray->create(QStringLiteral("assets/images/app_icon_disc.png"))),
                         std::runtime_error);
        window.show();
        ASSERT_TRUE(window.isVisible());
    }

    ChannelMessenger messenger;
    MainWindow window;
    HostController host{messenger, QStringLiteral("/opt/ravo/resources"), window};
    PlatformChannelService app{messenger};
    std::unique_ptr<QtSystemTray> tray;
    int asked = 0;
};

} // namespace

TEST_F(CloseButton, WithoutATrayItAsksAppToQuitAndTheWindowStays)
{
    startWith(false);
    EXPECT_FALSE(tray->iconShown());
    EXPECT_FALSE(window.close()) << "the window closed";
    settle();
    EXPECT_EQ(asked, 1) << "App's quit path (onClose) was not reached";
    EXPECT_TRUE(window.isVisible()) << "hidden with no way back";

    // Cancelled: the next close asks again.
    EXPECT_FALSE(window.close());
    settle();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(CloseButton, WithATrayItOnlyHidesTheWindow)
{
    startWith(true);
    EXPECT_TRUE(tray->iconShown());
    window.close();
    settle();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(asked, 0) << "a close with a tray is no quit request";
    // The tray's "顯示" brings it back.
    test::wait(tray->showWindow());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(CloseButton, WithTheTrayIconGoneItAsksAgain)
{
    startWith(true);
    test::wait(tray->destroy());
    EXPECT_FALSE(tray->iconShown());
    EXPECT_FALSE(window.close());
    settle();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(CloseButton, AfterTheTraysCloseEntryItCloses)
{
    startWith(true);
    test::wait(app.closeapp());
    EXPECT_TRUE(host.closeApp());
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(asked, 0); // the quit request comes from the last window closing
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The window's last close must not end the test's event loop.
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
