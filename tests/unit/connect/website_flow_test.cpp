/*
 * Checks how a tap on a website picks a node to switch to, which question it asks and whether the
 * site opens. The first two tests call nodeToSwitchTo directly with a fixed time. The fixture
 * tests run jumpToUri or connectInDialog as a spawned coroutine over real services held in one
 * registry. Each of those taps, reads the dialog from the top route, answers it if needed, then
 * waits in settle() for the coroutine to set finished. Only after that do they look at the
 * recorded launches and the routes left open.
 */
#include "controllers/connect/website_flow.h"

#include "app/dialog_host.h"
#include "core/registry.h"
#include "services/connection_service.h"
#include "services/links.h"
#include "core/navigator.h"
#include "core/preferences.h"
#include "platform/facilities.h"
#include "services/node_service.h"
#include "services/setting_service.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "superio/transport.h"
#include "util/spawn.h"

#include "plans.h"
#include "wait.h"

#include "qt_printers.h"

#include "test_facilities.h"
#include <QCoro/QCoroTimer>
#include <QJsonArray>

#include <gtest/gtest.h>

using namespace ravo;
using namespace std::chrono_literals;
using test::day;
using test::MB;
using test::node;
using test::plan;
using test::testNow;

namespace {
// Built through fromJson so that the tests use the same parsing as real data; an empty list gives
// a site that prefers no node.
models::Website website(QList<qint64> nodes, const char *uri = "https://www.youtube.com")
{
    QJsonArray ids;
    for (qint64 id : nodes)
        ids << id;
    return models::Website::fromJson(
        QJsonObject{{"id", 1}, {"name", "YouTube"}, {"nodes", ids}, {"imageUri", "https://cdn/yt.png"}, {"uri", uri}});
}

// Keyed by id, as nodeToSwitchTo looks nodes up; if an id is repeated, the later node replaces the
// earlier.
QHash<qint64, models::Node> listed(QList<models::Node> nodes)
{
    QHash<qint64, models::Node> map;
    for (const models::Node &n : nodes)
        map.insert(n.id(), n);
    return map;
}
} // namespace

TEST(JudgeSwitchNode, OffersAUsablePreferredNodeUnlessTheCurrentOneIsPreferred)
{
    // Node 1 ordinary, 2 PRO, 3 high-speed, 4 premium high-speed; 9 is not listed.
    const auto map = listed({node(1, 0), node(2, 1), node(3, 2), node(4, 3)});
    const auto pro = plan({.type = 1});
    // Used equals quota, so the plan is still running but has no data left.
    const auto proNoData = plan({.type = 1, .quota = 100 * MB, .used = 100 * MB});
    const auto free = plan({.type = 0});
    const auto expired = plan({.type = 2, .expiresIn = -day});

    const struct {
        QList<qint64> preferred;
        std::optional<models::UserPlan> plan;
        qint64 current;
        // Several ids are allowed because the choice among usable nodes is not fixed when no
        // picker is passed.
        QList<qint64> offered; // ids that may come back; empty: -1
    } cases[] = {
        {{}, pro, 0, {}},            // the site prefers no node
        {{1, 2}, pro, 5, {1, 2}},
        {{1, 2}, pro, 2, {}},        // already on a preferred node
        {{1, 3}, pro, 0, {1, 3}},    // the default node (0) is not preferred
        {{9}, pro, 0, {}},           // not in the node map
        {{4}, pro, 0, {}},           // premium line, PRO plan
        {{2, 4}, pro, 4, {2}},       // the current node is preferred but unusable: still move
        {{3, 4}, proNoData, 0, {}},  // high-speed lines need data left
        {{1, 3}, proNoData, 0, {1}},
        {{2}, free, 0, {}},
        {{1}, free, 0, {1}},
        {{1, 2}, std::nullopt, 0, {}}, // no plan
        {{1, 2}, expired, 0, {}},
    };
    for (const auto &c : cases) {
        // The same testNow is passed for every case, so the expired plan does not depend on the
        // real clock.
        const qint64 picked = WebsiteFlow::nodeToSwitchTo(website(c.preferred), map, c.plan, c.current, testNow);
        if (c.offered.isEmpty())
            EXPECT_EQ(picked, -1) << c.preferred.size() << " preferred, current " << c.current;
        else
            EXPECT_TRUE(c.offered.contains(picked)) << picked;
    }
}

TEST(JudgeSwitchNode, PicksAmongTheUsableNodesOnly)
{
    const auto map = listed({node(1, 0), node(2, 3), node(3, 0), node(4, 0)});
    QList<qsizetype> counts;
    // Stands in for the default choice: it gets the number of candidates and returns the index to
    // take, here the last, noting each count it was asked with.
    const auto pickLast = [&](qsizetype count) {
        counts << count;
        return count - 1;
    };
    // The current node 4 is not preferred, so a switch is considered. Of 1, 2 and 3, node 2 drops
    // out, leaving 1 and 3: the picker gets 2, returns index 1, and that is node 3.
    EXPECT_EQ(WebsiteFlow::nodeToSwitchTo(website({1, 2, 3}), map, plan({.type = 1}), 4, testNow, pickLast), 3);
    EXPECT_EQ(counts, QList<qsizetype>{2}) << "node 2 is premium: not a candidate";
}

namespace {
// The flow with the real navigator, dialog host and link opener; the system browser is
// the only stand-in. These cases never reach the engine.
struct WebsiteTapTest : ::testing::Test
{
    // Declared first, so it is destroyed last: the members below are references to objects put in
    // it, and several are built from it.
    Registry registry;
    SettingService &settings = *registry.put(std::make_unique<SettingService>(std::make_unique<MemoryPreferences>()));
    RavoDio &dio = registry.put(std::make_unique<superio::Transport>())->dio();
    UserService &user = *registry.put(UserService::create(settings, dio));
    NodeService &nodes = *registry.put(NodeService::create(settings, user));
    VpnService &vpn = *registry.put(std::make_unique<VpnService>(registry, settings));
    ConnectionService &connection = *registry.put(std::make_unique<ConnectionService>(registry));
    Navigator &navigator = *registry.put(std::make_unique<Navigator>(
        registry, std::vector<RouteDef>{{"/home", "HomePage", {}, {}}}, QStringLiteral("/home")));
    NavigatorDialogHost dialogs{navigator};
    // Registered under the UrlLauncher interface, then cast back to the recording type so that the
    // tests can read what was launched.
    test::RecordingLauncher &launcher =
        static_cast<test::RecordingLauncher &>(*registry.putAs<UrlLauncher>(std::make_unique<test::RecordingLauncher>()));
    Links &links = *registry.put(std::make_unique<Links>(navigator, launcher));

    // One millisecond for each pause keeps the flow well inside the time settle() allows.
    static constexpr WebsiteFlow::Timings quick{.tunSettle = 1ms, .proxySettle = 1ms, .openDelay = 1ms};
    // Set by the spawned coroutine through a reference; a test that starts a second flow must
    // reset it first.
    bool finished = false;

    void SetUp() override
    {
        navigator.replaceAll(QStringLiteral("/home"));
        // Dated from the real clock, not testNow, because jumpToUri is given no time to judge by.
        const auto pro = plan({.type = 1}, QDateTime::currentDateTimeUtc());
        test::wait(settings.setUserString(QStringLiteral("current_plan"), pro.toString()));
        // Fills the node map directly. With the PRO plan above, node 4 is out of reach, so a site
        // preferring 2 and 4 can only offer 2.
        nodes.nodesMap() = listed({node(1, 0), node(2, 1), node(4, 3)});
    }

    void tap(const models::Website &site)
    {
        // The lambda captures nothing: its parameters live in the coroutine frame, while captures
        // would die with the temporary lambda at the first suspension. The site is copied, but
        // registry and finished stay references into the fixture.
        spawn([](Registry &registry, models::Website site, bool &finished) -> QCoro::Task<> {
            co_await WebsiteFlow::jumpToUri(registry, site, quick);
            finished = true;
        }(registry, site, finished));
    }
    // No value means that the top route is not a dialog, which differs from a dialog with an empty
    // title.
    std::optional<QString> dialogTitle() const
    {
        const RouteEntry *top = navigator.current();
        if (!top || top->kind() != RouteEntry::Kind::Dialog)
            return std::nullopt;
        return top->payload()->property("title").toString();
    }
    // Needs a dialog on top, since current() is used unchecked; assert dialogTitle() before
    // calling it.
    void answer(bool ok)
    {
        QObject *model = navigator.current()->payload();
        QMetaObject::invokeMethod(model, ok ? "ok" : "cancel");
    }
    // Waits up to 200 rounds of 2 ms, about 400 ms, and stops early once the flow ends. A failed
    // ASSERT here returns from this helper only, so the calling test goes on.
    void settle()
    {
        for (int i = 0; i < 200 && !finished; ++i)
            test::wait(QCoro::sleepFor(2ms));
        ASSERT_TRUE(finished);
    }
};
} // namespace

// Cancel in this dialog means "open directly", so the site must open although the switch is
// declined.
TEST_F(WebsiteTapTest, AUsablePreferredNodeIsOfferedAndOpeningDirectlyStillOpensTheSite)
{
    test::wait(nodes.setCurrent(node(1, 0)));
    tap(website({2, 4}));
    ASSERT_EQ(dialogTitle(), QStringLiteral("更換線路？"));
    EXPECT_EQ(navigator.current()->payload()->property("text").toString(), QStringLiteral("更換線路以打開此網站"));
    EXPECT_EQ(navigator.current()->payload()->property("okLabel").toString(), QStringLiteral("更換"));
    EXPECT_EQ(navigator.current()->payload()->property("cancelLabel").toString(), QStringLiteral("直接打開"));
    answer(false);
    settle();
    EXPECT_EQ(launcher.launched, QStringList{"https://www.youtube.com"});
    EXPECT_EQ(nodes.current().id(), 1) << "opening directly keeps the node";
}

TEST_F(WebsiteTapTest, OnAPreferredNodeNoSwitchIsOffered)
{
    // Node 2 is preferred and usable under the PRO plan, so there is nothing to switch to and the
    // flow moves on to the connection question.
    test::wait(nodes.setCurrent(node(2, 1)));

    // Disconnected: the offer is to connect.
    tap(website({2, 4}));
    ASSERT_EQ(dialogTitle(), QStringLiteral("連線VPN？"));
    EXPECT_EQ(navigator.current()->payload()->property("text").toString(), QStringLiteral("連線VPN以打開此網站"));
    EXPECT_EQ(navigator.current()->payload()->property("okLabel").toString(), QStringLiteral("繼續"));
    answer(false);
    settle();
    // Declining to connect still opens the site.
    EXPECT_EQ(launcher.launched.size(), 1);

    // Connected: straight to the site.
    vpn.onEngineState(proxy::ProxyState::connected);
    // Without this reset settle() would return at once, before the second tap has opened anything.
    finished = false;
    tap(website({2, 4}));
    EXPECT_EQ(dialogTitle(), std::nullopt);
    settle();
    // The launcher keeps its list across taps: one from the first, one from this.
    EXPECT_EQ(launcher.launched.size(), 2);
}

TEST_F(WebsiteTapTest, ASiteWithoutPreferredNodesOnlyAsksToConnect)
{
    tap(website({}));
    EXPECT_EQ(dialogTitle(), QStringLiteral("連線VPN？"));
    // Dismissed without a button: nothing opens.
    dialogs.dismiss(navigator.current());
    settle();
    EXPECT_TRUE(launcher.launched.isEmpty());
}

TEST_F(WebsiteTapTest, ConnectingIsRefusedWithoutAPlanAndNothingOpens)
{
    // Takes back the plan SetUp stored; it must happen before the tap.
    test::wait(settings.setUserString(QStringLiteral("current_plan"), std::nullopt));
    tap(website({}));
    ASSERT_EQ(dialogTitle(), QStringLiteral("連線VPN？"));
    answer(true);
    settle();
    // The flow has finished while this dialog is still open: it does not wait for the refusal to
    // be answered.
    EXPECT_EQ(dialogTitle(), QStringLiteral("無法使用線路")) << "the access rules explain the refusal";
    EXPECT_TRUE(launcher.launched.isEmpty());
}

TEST_F(WebsiteTapTest, DialogsTheConnectLeftOpenAreClosedAfterIt)
{
    // A connect that fails and leaves its own dialog behind: the dialog is spawned, not awaited,
    // so the task returns false while nobody has answered it.
    auto connectThatComplains = []() -> QCoro::Task<bool> {
        AppAlertDialog::Options refused;
        refused.title = QStringLiteral("無法使用線路");
        // The options are moved in as a parameter because this coroutine outlives the connect task
        // that made them.
        spawn([](AppAlertDialog::Options options) -> QCoro::Task<> {
            co_await AppAlertDialog::show(QStringLiteral("連線斷開:5"), std::move(options));
        }(std::move(refused)));
        co_return false;
    };
    // QCoro tasks start at once, so connectThatComplains() has already run when it is passed in,
    // and the complaint is asked for before connectInDialog begins.
    spawn([](Registry &registry, QCoro::Task<bool> connecting, bool &finished) -> QCoro::Task<> {
        co_await WebsiteFlow::connectInDialog(registry, std::move(connecting), quick);
        finished = true;
    }(registry, connectThatComplains(), finished));
    settle();
    EXPECT_EQ(dialogTitle(), std::nullopt) << "a dialog is still open over the screens";
    // Back on the route SetUp put there, so no dialog was left and the screen below was not popped
    // with them.
    EXPECT_EQ(navigator.current()->name(), QStringLiteral("/home"));
}
