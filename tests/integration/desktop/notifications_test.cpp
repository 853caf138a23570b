// The notification facility against a notification service of the test's own on a private
// session bus: what it is asked to show, replace and close.
#include "fake_notification_server.h"
#include "platform/freedesktop_notifications.h"
#include "private_bus.h"
#include "wait.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace ravo;

namespace {

struct NotificationsTest : ::testing::Test
{
    test::PrivateSessionBus bus;
    QDBusConnection appBus = bus.connect(QStringLiteral("app"));
};

TEST_F(NotificationsTest, ShowsReplacesAndWithdrawsTheAppsNotification)
{
    test::FakeNotificationServer server(bus.connect(QStringLiteral("server")));
    FreedesktopNotifications notifications(appBus);
    EXPECT_TRUE(test::wait(notifications.requestPermission()));

    test::wait(notifications.show(QStringLiteral("RavoVPN"), QStringLiteral("連線已中斷")));
    ASSERT_EQ(server.shown.size(), 1);
    EXPECT_EQ(server.shown[0].appName, QStringLiteral("RavoVPN"));
    EXPECT_EQ(server.shown[0].summary, QStringLiteral("RavoVPN"));
    EXPECT_EQ(server.shown[0].body, QStringLiteral("連線已中斷"));
    EXPECT_EQ(server.shown[0].icon, QStringLiteral("com.ravo.vpn"));
    EXPECT_EQ(server.shown[0].hints.value("desktop-entry").toString(), QStringLiteral("com.ravo.vpn"));
    EXPECT_EQ(server.shown[0].replaces, 0u);

    // The next one takes the place of the one still shown.
    test::wait(notifications.show(QStringLiteral("RavoVPN"), QStringLiteral("連線已恢復")));
    ASSERT_EQ(server.shown.size(), 2);
    EXPECT_EQ(server.shown[1].replaces, server.shown[0].id);

    test::wait(notifications.cancelAll());
    EXPECT_EQ(server.closed, QList<uint>({server.shown[0].id}));
    test::wait(notifications.cancelAll());
    EXPECT_EQ(server.closed.size(), 1) << "nothing left to close";

    // One the user dismissed is neither replaced nor closed again.
    test::wait(notifications.show(QStringLiteral("RavoVPN"), QStringLiteral("無法連線")));
    server.dismiss(server.shown.last().id);
    QTest::qWait(100);
    test::wait(notifications.show(QStringLiteral("RavoVPN"), QStringLiteral("連線已中斷")));
    EXPECT_EQ(server.shown.last().replaces, 0u);
}

TEST_F(NotificationsTest, WithoutAServiceNothingIsPermittedOrShown)
{
    FreedesktopNotifications notifications(appBus);
    EXPECT_FALSE(test::wait(notifications.requestPermission()));
    test::wait(notifications.show(QStringLiteral("RavoVPN"), QStringLiteral("連線已中斷")));
    test::wait(notifications.cancelAll());
}

} // namespace
