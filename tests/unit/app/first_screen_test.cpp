/*
 * Checks which screen takes over from the start-up screen, and that the app's route table is
 * complete. The first two tests fill in-memory settings, create a session from them, and start a
 * FirstScreen with check() or resumed(); the event loop then runs past its delay before the
 * navigator is read. The last test needs none of this and compares routeTable() with the QML files
 * in the source tree.
 */
#include "app/first_screen.h"
#include "app/routes.h"
#include "core/navigator.h"
#include "core/preferences.h"
#include "core/registry.h"
#include "core/route_names.h"
#include "services/session_service.h"
#include "services/setting_service.h"
#include "util/app_info.h"

#include <QCoroTimer>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>
#include "bare_routes.h"
#include "wait.h"

using namespace ravo;
using namespace std::chrono_literals;

namespace {

// Gives fixed package and device details and reads the udid from the test's settings. storeUdid()
// answers true without writing, so a case that starts without a udid keeps none in the settings.
// The settings are held by reference and must outlive it.
struct StoredSource : AppInfoSource
{
    explicit StoredSource(SettingService &settings) : settings(settings) {}
    QCoro::Task<PackageDetails> package() override { co_return PackageDetails{}; }
    QCoro::Task<DeviceDetails> device() override
    {
        co_return DeviceDetails{QStringLiteral("m"), QStringLiteral("1.0"), QStringLiteral("g")};
    }
    QByteArray metaAsset() override { return "{}"; }
    std::optional<QString> storedUdid() override { return settings.getString(QStringLiteral("udid")); }
    QCoro::Task<bool> storeUdid(QString) override { co_return true; }
    SettingService &settings;
};

QCoro::Task<> sleep(std::chrono::milliseconds ms) { co_await QCoro::sleepFor(ms); }

} // namespace

TEST(FirstScreen, WaitsThenReplacesEverythingWithTheTarget)
{
    struct Case
    {
        std::optional<QString> udid;
        std::optional<QString> token;
        const char *expected;
    };
    // Only a udid and a token together lead to the home screen; either one alone ends at welcome.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "/welcome"},
        {std::nullopt, QStringLiteral("tok"), "/welcome"},
        {QStringLiteral("dev"), std::nullopt, "/welcome"},
        {QStringLiteral("dev"), QStringLiteral("tok"), "/home"},
    };
    for (const Case &c : cases) {
        AppInfo::instance().fingerprint.clear(); // let init run again for each case
        SettingService settings(std::make_unique<MemoryPreferences>());
        test::wait(settings.setString(QStringLiteral("udid"), c.udid));
        test::wait(settings.setCryptString(QStringLiteral("token"), c.token));
        auto session = SessionService::create(settings);
        StoredSource source(settings);
        Registry registry;
        Navigator navigator(registry, test::bareRouteTable(), routes::startup);
        navigator.replaceAll(routes::startup);
        // With a delay of 400 ms, the look after 20 ms falls inside it and the one after 600 ms
        // more falls beyond it.
        FirstScreen first(navigator, *session, source, 400ms);

        first.check();
        test::wait(sleep(20ms));
        EXPECT_EQ(navigator.currentName(), routes::startup) << "left the start-up screen too early";
        test::wait(sleep(600ms));
        EXPECT_EQ(navigator.currentName(), QString::fromLatin1(c.expected));
        EXPECT_EQ(navigator.stack().size(), 1u) << "the start-up screen must not stay below";
    }
}

TEST(FirstScreen, ResumingWithADialogOverStartupChecksAgain)
{
    AppInfo::instance().fingerprint.clear();
    SettingService settings(std::make_unique<MemoryPreferences>());
    auto session = SessionService::create(settings);
    StoredSource source(settings);
    Registry registry;
    Navigator navigator(registry, test::bareRouteTable(), routes::startup);
    navigator.replaceAll(routes::startup);
    FirstScreen first(navigator, *session, source, 20ms);

    // The task is kept, not awaited: it ends only when the dialog closes, which resumed() has to
    // bring about. The invalid result then shows that no answer was given.
    auto dialog = navigator.openDialog(QStringLiteral("更新"), QStringLiteral("AlertDialog"), nullptr);
    first.resumed();
    EXPECT_FALSE(test::wait(std::move(dialog)).isValid());
    test::wait(sleep(80ms));
    EXPECT_EQ(navigator.currentName(), QStringLiteral("/welcome"));
}

TEST(RouteTable, HasEveryRouteOnceWithItsScreenStartingWithStartup)
{
    const auto routes = routeTable();
    EXPECT_EQ(routes.front().path, routes::startup);
    QSet<QString> paths;
    for (const RouteDef &route : routes) {
        paths.insert(route.path);
        // Every QML file under qml/ is in the app's resources, so the source tree tells.
        const QString page = QStringLiteral(RAVO_TEST_SOURCE_DIR "/qml/pages/%1.qml").arg(route.screen);
        EXPECT_TRUE(QFile::exists(page)) << route.path.toStdString() << " has no screen " << page.toStdString();
    }
    // The set drops duplicates, so equal sizes mean that no path occurs twice.
    EXPECT_EQ(paths.size(), qsizetype(routes.size()));
    const auto home = std::find_if(routes.begin(), routes.end(), [](const RouteDef &r) { return r.path == u"/home"; });
    // Must stop the test here, as home is dereferenced next.
    ASSERT_NE(home, routes.end());
    // The home frame's controllers live until sign-out.
    ASSERT_FALSE(home->bindings.empty());
    for (const RouteBinding &binding : home->bindings)
        EXPECT_TRUE(binding.kept);
}
