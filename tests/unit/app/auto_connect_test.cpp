// "啟動後自動連線": one connect when the home screen is first reached, and only with the switch on.
#include "app/auto_connect.h"

#include "bare_routes.h"
#include "core/navigator.h"
#include "core/preferences.h"
#include "core/registry.h"
#include "core/route_names.h"
#include "services/setting_service.h"
#include "wait.h"

#include <gtest/gtest.h>

using namespace ravo;

TEST(AutoConnectTest, ConnectsOnceAtTheFirstHomeScreenWhenSwitchedOn)
{
    for (const std::optional<bool> stored : {std::optional<bool>(), std::optional<bool>(false), std::optional<bool>(true)}) {
        Registry registry;
        SettingService settings(std::make_unique<MemoryPreferences>());
        if (stored)
            test::wait(settings.setBool(QStringLiteral("auto_connect"), *stored));
        Navigator navigator(registry, ravo::test::bareRouteTable(), routes::startup);
        int connects = 0;
        AutoConnect autoConnect(navigator, settings, [&] { ++connects; });
        navigator.replaceAll(routes::startup);
        navigator.replaceAll(routes::welcome);
        EXPECT_EQ(connects, 0) << "not signed in yet";
        navigator.replaceAll(routes::home);
        navigator.replaceAll(routes::welcome);
        navigator.replaceAll(routes::home); // signed out and in again: not a start
        EXPECT_EQ(connects, stored == true ? 1 : 0);
    }
}
