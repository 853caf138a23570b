/*
 * Sends messages through the static Messenger calls and reads the outcome from the fixture's
 * instance: text, action label, duration, visibility and a serial number. Whether a message
 * appears depends on the navigator, which must have a screen and, for the network notice, must not
 * already be on the diagnose screen. Most tests therefore begin with replaceAll.
 */
#include "app/dialog_host.h"
#include "core/navigator.h"
#include "core/registry.h"
#include "core/route_names.h"
#include "util/messenger.h"

#include "bare_routes.h"

#include <gtest/gtest.h>

using namespace ravo;

namespace {

struct MessengerTest : ::testing::Test
{
    // Kept in this order because navigator takes registry and host takes navigator.
    Registry registry;
    Navigator navigator{registry, test::bareRouteTable(), routes::startup};
    NavigatorDialogHost host{navigator};
    Messenger messenger{routes::diagnose};
};

} // namespace

TEST_F(MessengerTest, NothingIsShownBeforeTheFirstScreen)
{
    // Early messages are dropped, not queued: the serial stays 0.
    Messenger::show(QStringLiteral("too early"));
    Messenger::showNetworkError();
    EXPECT_FALSE(messenger.visible());
    EXPECT_EQ(messenger.serial(), 0);
}

TEST_F(MessengerTest, ANewMessageReplacesTheShownOne)
{
    navigator.replaceAll(QStringLiteral("/home"));
    Messenger::show(QStringLiteral("first"));
    Messenger::show(QStringLiteral("second"));
    EXPECT_TRUE(messenger.visible());
    EXPECT_EQ(messenger.text(), QStringLiteral("second"));
    // The serial counts messages shown, not messages visible, so the replaced one still counts:
    // two shows give 2.
    EXPECT_EQ(messenger.serial(), 2);
    EXPECT_EQ(messenger.duration(), Messenger::standardDuration);
    EXPECT_TRUE(messenger.actionLabel().isEmpty());

    Messenger::showServiceError();
    EXPECT_EQ(messenger.text(), QStringLiteral("服務錯誤，請稍候再試"));
}

TEST_F(MessengerTest, TheNetworkNoticeOffersTheDiagnosis)
{
    navigator.replaceAll(QStringLiteral("/home"));
    Messenger::showNetworkError();
    EXPECT_EQ(messenger.text(), QStringLiteral("網路錯誤, 請檢查網路或稍候再試"));
    EXPECT_EQ(messenger.actionLabel(), QStringLiteral("診斷"));
    EXPECT_EQ(messenger.duration(), std::chrono::seconds(6));

    // Triggering the action hides the notice and opens the route given to the Messenger
    // constructor.
    messenger.triggerAction();
    EXPECT_FALSE(messenger.visible());
    EXPECT_EQ(navigator.currentName(), QStringLiteral("/diagnose"));

    // Already on the diagnose screen: the notice would only point back at it.
    Messenger::showNetworkError();
    EXPECT_FALSE(messenger.visible());
    Messenger::show(QStringLiteral("plain messages still show"));
    EXPECT_TRUE(messenger.visible());
}

TEST_F(MessengerTest, AMessageGoesAwayByItself)
{
    navigator.replaceAll(QStringLiteral("/home"));
    messenger.showMessage(QStringLiteral("short"), std::chrono::milliseconds(30));
    EXPECT_TRUE(messenger.visible());
    QEventLoop loop;
    // Connected once the message is up, so the next change is its disappearance. Should that never
    // come, the 2000 ms timer ends the loop and the check below fails instead of hanging.
    QObject::connect(&messenger, &Messenger::changed, &loop, &QEventLoop::quit);
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(messenger.visible());
}
