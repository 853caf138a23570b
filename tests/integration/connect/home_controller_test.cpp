/*
 * Runs HomeController against a service emulator in its own process and checks what a load leaves
 * in the settings, the configuration and the user service. The emulator lives as long as the
 * suite, while SetUp() builds a new registry, in-memory settings and a signed-in session for each
 * test. Some tests plant a fault in the emulator before the load to see which steps survive it.
 * TearDown() removes the faults again, because the next test talks to the same emulator.
 */
#include "controllers/connect/home_controller.h"
#include "core/preferences.h"
#include "core/registry.h"
#include "rpc/cache.h"
#include "rpc/ravo.h"
#include "rpc/user.h"
#include "services/node_service.h"
#include "services/service_config.h"
#include "services/session_service.h"
#include "services/setting_service.h"
#include "services/user_service.h"
#include "services/website_shortcuts.h"
#include "superio/ravo_dio.h"
#include "curl_client.h"
#include "service_process.h"

#include <QCoroTimer>
#include <gtest/gtest.h>

#include "superio/transport.h"
#include "wait.h"

using namespace ravo;
using namespace std::chrono_literals;

namespace {

// One emulator for the suite; each test has its own transport and signs in afresh.
class HomeControllerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        service = new ravo::testing::ServiceProcess;
        ASSERT_TRUE(service->start({QStringLiteral("--quiet")})) << service->error().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete service;
        service = nullptr;
    }

    // The order matters: the emulator's addresses are stored before the transport is initialised
    // from that store, and the session source is in place before the login. The services come
    // last, as they are built on the settings and the transport.
    void SetUp() override
    {
        // The registry takes ownership further down; the raw pointer stays good because moving a
        // unique_ptr does not move the object it holds.
        auto owned = std::make_unique<SettingService>(std::make_unique<MemoryPreferences>());
        settings = owned.get();
        test::wait(settings->setString(QStringLiteral("apis"), service->baseUrl()));
        test::wait(settings->setString(QStringLiteral("secure_url"), service->secureUrl()));
        auto &dio = registry.put(std::make_unique<superio::Transport>())->dio();
        rpc::installResponseCache(dio);
        test::wait(dio.init(settings->store()));
        registry.put(std::move(owned));
        session = registry.put(SessionService::create(*settings));
        // The lambda reads the id and token on each call, so the values set after the login below
        // are picked up without installing it again.
        rpc::RavoModule::setSessionSource([s = session] { return rpc::SessionCredentials{s->id(), s->token()}; });
        auto &user = *registry.put(UserService::create(*settings, dio));
        registry.put(NodeService::create(*settings, user));
        config = registry.put(std::make_unique<ServiceConfig>(*settings, dio));

        // Signs in through the RPC proxy and not through UserService, so the user service still
        // has no name when a test begins; the support failure test relies on that.
        const models::Session signedIn = test::wait(
            rpc::UserProxy(dio).login(QStringLiteral("10000001"), QStringLiteral(RAVO_SERVICE_DEMO_PASSWORD)));
        test::wait(session->setToken(signedIn.token, signedIn.id));
    }
    void TearDown() override
    {
        // The load leaves the coupon check and the plan table running; they use the
        // registry, which goes with the test.
        test::wait(sleep(400ms));
        // The source is static and holds a pointer to this test's session, which goes with the
        // registry. It is cleared after the wait, so that requests still running keep their
        // credentials.
        rpc::RavoModule::setSessionSource({});
        ravo::testing::runCurl({QStringLiteral("-s"), QStringLiteral("-X"), QStringLiteral("DELETE"),
                 service->adminUrl() + QStringLiteral("/admin/faults")});
    }

    // Makes the emulator answer a path with an HTTP status and the same number, negated, as the
    // code. fault("/api/v1/system/config", 500) posts
    // {"path":"/api/v1/system/config","status":500,"code":-500}; both %2 markers are filled by the
    // one arg(status).
    void fault(const QString &path, int status)
    {
        const QString body = QStringLiteral(R"({"path":"%1","status":%2,"code":-%2})").arg(path).arg(status);
        ravo::testing::runCurl({QStringLiteral("-s"), QStringLiteral("-X"), QStringLiteral("POST"), QStringLiteral("-d"), body,
                 service->adminUrl() + QStringLiteral("/admin/faults")});
    }

    // Waiting on this coroutine keeps the event loop turning, so background requests go on; a
    // blocking sleep would stop them too.
    static QCoro::Task<> sleep(std::chrono::milliseconds ms) { co_await QCoro::sleepFor(ms); }

    static inline ravo::testing::ServiceProcess *service = nullptr;
    Registry registry;
    SettingService *settings = nullptr;
    SessionService *session = nullptr;
    ServiceConfig *config = nullptr;
};

} // namespace

TEST_F(HomeControllerTest, LoadTakesConfigurationSupportProfileAndPlanTable)
{
    HomeController home(registry);
    test::wait(home.load());

    EXPECT_FALSE(config->officialUrl().isEmpty());
    // The address is also written to the settings, where a later run without configuration finds
    // it.
    EXPECT_EQ(settings->getString(QStringLiteral("stt_of_url")), config->officialUrl());
    EXPECT_FALSE(config->netTestUrls().isEmpty());
    for (const QString &url : config->netTestUrls())
        EXPECT_FALSE(url.isEmpty()) << "empty targets are left out";
    EXPECT_TRUE(settings->getString(QStringLiteral("stt_email")).has_value());
    EXPECT_FALSE(settings->getString(QStringLiteral("stt_gr_url")).has_value()) << "the group link is kept encrypted";
    EXPECT_TRUE(settings->getCryptString(QStringLiteral("stt_gr_url")).has_value());

    auto &user = registry.get<UserService>();
    EXPECT_EQ(user.username(), QStringLiteral("10000001"));
    EXPECT_GT(user.planCount(), 0);
    // The plan table arrives without being waited for.
    for (int i = 0; i < 100 && config->planCompare().isEmpty(); ++i)
        test::wait(sleep(20ms));
    // The loop above gives up after 100 waits of 20 ms, about 2 s, so a table that never comes
    // fails here and does not hang the test.
    EXPECT_FALSE(config->planCompare().isEmpty());
}

TEST_F(HomeControllerTest, WithoutConfigurationTheLastOfficialSiteStays)
{
    // Stored after SetUp() has built ServiceConfig, so the address has to be found later than its
    // construction.
    test::wait(settings->setString(QStringLiteral("stt_of_url"), QStringLiteral("https://last.ravo.test")));
    fault(QStringLiteral("/api/v1/system/config"), 500);
    HomeController home(registry);
    // A failed configuration request must not escape from load(): an exception here would fail the
    // test.
    test::wait(home.load());
    EXPECT_EQ(config->officialUrl(), QStringLiteral("https://last.ravo.test"));
    EXPECT_EQ(settings->getString(QStringLiteral("stt_of_url")), QStringLiteral("https://last.ravo.test"));
    EXPECT_EQ(registry.get<UserService>().username(), QStringLiteral("10000001")) << "the rest of the load ran";
}

TEST_F(HomeControllerTest, ASupportFailureEndsTheLoadEarly)
{
    // A plain group address of an early version goes even so.
    test::wait(settings->setString(QStringLiteral("stt_gr_url"), QStringLiteral("https://group.ravo.test")));
    fault(QStringLiteral("/api/v1/system/support"), 403);
    HomeController home(registry);
    // Unlike the configuration, a support failure is passed on to the caller, and the profile step
    // that comes after it is left out.
    EXPECT_ANY_THROW(test::wait(home.load()));
    EXPECT_TRUE(registry.get<UserService>().username().isEmpty()) << "the profile step did not run";
    EXPECT_FALSE(settings->getString(QStringLiteral("stt_gr_url")).has_value());
}

TEST_F(HomeControllerTest, WebsiteShortcutsNeedTheServiceOfferAndTheUsersSwitch)
{
    WebsiteShortcuts shortcuts(*config, *settings);
    int changes = 0;
    // Connected before the load, so the count covers what the configuration itself sets off.
    QObject::connect(&shortcuts, &WebsiteShortcuts::changed, [&] { ++changes; });
    EXPECT_FALSE(shortcuts.shown()) << "not before the configuration offers websites";
    EXPECT_TRUE(shortcuts.userEnabled()) << "the switch is on until the user turns it off";

    HomeController home(registry);
    test::wait(home.load());
    EXPECT_TRUE(shortcuts.offered());
    EXPECT_TRUE(shortcuts.shown());
    // How many signals the load sends is left open; the count is only the base for the check on
    // the switch.
    const int afterLoad = changes;
    EXPECT_GT(afterLoad, 0);

    shortcuts.setUserEnabled(false);
    // The repeated value must be silent: two calls, yet the count may rise by one only.
    shortcuts.setUserEnabled(false);
    EXPECT_FALSE(shortcuts.shown());
    EXPECT_EQ(changes, afterLoad + 1) << "the switch is passed on once";
    // Gives the write of the switch time to reach the settings before they are read.
    test::wait(sleep(20ms));
    EXPECT_EQ(settings->getInt(QStringLiteral("website_nav")), 0);
    EXPECT_FALSE(WebsiteShortcuts(*config, *settings).userEnabled()) << "the switch is read back at the next start";
}

TEST_F(HomeControllerTest, ThePlanWatchSleepsInTheBackground)
{
    HomeController home(registry, 30ms);
    // onInit() starts both the watch and the load; the test never calls load() itself, yet expects
    // a plan count further down.
    home.onInit();
    EXPECT_TRUE(home.planWatchActive());
    home.paused();
    // Checked with no wait in between, so pausing has to stop the watch at once, and resuming has
    // to start it again at once.
    EXPECT_FALSE(home.planWatchActive());
    home.resumed();
    EXPECT_TRUE(home.planWatchActive());
    test::wait(sleep(300ms)); // the watch and the load run against the emulator meanwhile
    EXPECT_GT(registry.get<UserService>().planCount(), 0);
    home.onClose();
    EXPECT_FALSE(home.planWatchActive());
}

// The drawer is plain local state: it starts closed and needs no load.
TEST_F(HomeControllerTest, TheDrawerToggles)
{
    HomeController home(registry);
    EXPECT_FALSE(home.drawerOpen());
    home.toggleDrawer();
    EXPECT_TRUE(home.drawerOpen());
    home.toggleDrawer();
    EXPECT_FALSE(home.drawerOpen());
}
