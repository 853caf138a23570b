/*
 * Tests the nodes list from fetch to tab models, along with the latency label. The fixture hands
 * NodesController a fake nodes.list whose answer or exception each test sets beforehand; the
 * controller loads through it, fills one model per group and updates the node map shared through
 * NodeService. Tests open a controller with opened(), start further loads with load() or
 * updateNodes(), and wait for loading() to end before they look at the list, the map and the
 * operation's status.
 */
#include "controllers/connect/latency_probe.h"
#include "controllers/connect/nodes_controller.h"
#include "core/preferences.h"
#include "http/transport_error.h"
#include "models/jrpc_error.h"
#include "services/node_service.h"
#include "services/setting_service.h"
#include "services/user_service.h"

#include "plans.h"
#include "superio/transport.h"
#include "wait.h"

#include "qt_printers.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

using namespace ravo;
using test::node;

TEST(PingLabel, TextAndColourByFigure)
{
    // The rows sit on both sides of each limit: 1 to 299 ms is good, 300 to 599 fair, 600 and up
    // poor. Zero means no figure and gives an empty text, while -1 is a timeout.
    const struct {
        int value;
        PingLabel label;
    } cases[] = {
        {-1, {" 超時", "timeout"}}, {0, {"", "none"}},          {1, {" 1 ms", "good"}},
        {299, {" 299 ms", "good"}}, {300, {" 300 ms", "fair"}}, {599, {" 599 ms", "fair"}},
        {600, {" 600 ms", "poor"}}, {2500, {" 2500 ms", "poor"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pingLabel(c.value), c.label) << c.value;
}

namespace {

// Writes the nodes back to JSON so that the group is built by its own parser. The items carry no
// group name, so the group a node was made with is dropped here and `name` alone says where it is
// listed.
models::NodeGroup group(const QString &name, QList<models::Node> nodes)
{
    QJsonArray items;
    for (const models::Node &n : nodes)
        items << QJsonObject{{"id", n.id()},           {"type", int(n.tier())}, {"name", n.name()},
                             {"region", n.region()},   {"nodeId", n.nodeId()},   {"address", n.address()},
                             {"port", n.port()},       {"features", n.features()}, {"new", n.newFlag()},
                             {"planType", int(n.planType())}};
    return models::NodeGroup::fromJson(QJsonObject{{"name", name}, {"items", items}});
}

struct NodesControllerTest : ::testing::Test
{
    Registry registry;
    SettingService &settings = *registry.put(std::make_unique<SettingService>(std::make_unique<MemoryPreferences>()));
    RavoDio &dio = registry.put(std::make_unique<superio::Transport>())->dio();
    UserService &user = *registry.put(UserService::create(settings, dio));
    NodeService &nodes = *registry.put(NodeService::create(settings, user));

    // What nodes.list answers next; an exception is thrown instead when set.
    QList<models::NodeGroup> answer;
    // Holds any exception type, so one table can make the fetch fail in different ways; null means
    // it succeeds.
    std::exception_ptr failure;
    // The `force` argument of each fetch, in call order.
    QList<bool> forced;

    // The returned function refers to this fixture, which must outlive the controller. `force` is
    // noted at once, but the outcome is chosen after the 5 ms sleep; that pause is what lets a
    // test observe the loading state right after starting a load.
    NodesController::ListNodes list()
    {
        return [this](bool force) -> QCoro::Task<QList<models::NodeGroup>> {
            forced << force;
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            if (failure)
                std::rethrow_exception(failure);
            co_return QList(answer); // a copy: g++ 12 moves a member named in co_return
        };
    }

    // A controller as the /nodes route makes it, after its first load.
    std::unique_ptr<NodesController> opened()
    {
        auto controller = std::make_unique<NodesController>(registry, list());
        controller->onInit();
        waitIdle(*controller);
        return controller;
    }
    // Sleeps between checks, because the fake fetch finishes on a timer and needs the event loop
    // to run.
    static void waitIdle(NodesController &controller)
    {
        while (controller.loading())
            test::wait(QCoro::sleepFor(std::chrono::milliseconds(1)));
    }
    void choose(const models::Node &current) { test::wait(nodes.setCurrent(current)); }

    // What the tab's model tells its tiles, as QML reads it: by role name.
    static QList<bool> selectedIn(NodesController &controller, int tab)
    {
        // In a QQmlListProperty `at` is a plain function pointer, not a method, so the property
        // has to be passed to it again as the first argument.
        QQmlListProperty<NodeListModel> tabs = controller.property("groups").value<QQmlListProperty<NodeListModel>>();
        const NodeListModel *model = tabs.at(&tabs, tab);
        // Looking the role up by name ties the test to what the QML delegates use instead of to an
        // enum value.
        const int role = model->roleNames().key("selected");
        QList<bool> selected;
        for (int row = 0; row < model->rowCount(); ++row)
            selected << model->data(model->index(row), role).toBool();
        return selected;
    }
};

const QString asia = QStringLiteral("亞洲");
const QString america = QStringLiteral("美洲");
const QString hiSpeed = QStringLiteral("高速");

} // namespace

TEST_F(NodesControllerTest, ANodeOfferedInTwoGroupsIsSelectedInBothAndItsGroupsTabOpens)
{
    answer = {group(asia, {node(1, 0), node(2, 1), node(7, 2)}), group(hiSpeed, {node(7, 2), node(8, 3)}),
              group(america, {node(9, 0)})};
    // Node 7 is listed in the first two groups. The group stored with the chosen node decides
    // between them: tab 1 opens, where the node is in row 0, and not tab 0, where it would be in
    // row 2.
    choose(node(7, 2, hiSpeed));

    const auto controller = opened();
    EXPECT_EQ(forced, QList<bool>{false}) << "the first load may come from the cache";
    EXPECT_EQ(controller->nodeId(), 7);
    EXPECT_EQ(controller->initialTab(), 1);
    EXPECT_EQ(selectedIn(*controller, 0), (QList<bool>{false, false, true}));
    EXPECT_EQ(selectedIn(*controller, 1), (QList<bool>{true, false}));
    EXPECT_EQ(selectedIn(*controller, 2), (QList<bool>{false}));
    // The list is placed in the tab of the node's own group.
    EXPECT_EQ(controller->selectedRow(), 0);

    // The shared map holds the first group only.
    EXPECT_EQ(QSet<qint64>(nodes.nodesMap().keyBegin(), nodes.nodesMap().keyEnd()), (QSet<qint64>{1, 2, 7}));
    EXPECT_EQ(nodes.nodesMap().value(7).groupName(), asia);
}

TEST_F(NodesControllerTest, DefaultNodeOrAGroupNoLongerOfferedOpensTheFirstTabWithoutScrolling)
{
    // Ids 1 to 12 in order put node 10 in row 9, the row expected at the end.
    QList<models::Node> many;
    for (int id = 1; id <= 12; ++id)
        many << node(id, 0);
    answer = {group(asia, many), group(america, {node(20, 0)})};

    const auto fresh = opened(); // no node chosen: the default node, id 0, no group
    EXPECT_EQ(fresh->initialTab(), 0);
    EXPECT_EQ(fresh->selectedRow(), -1);

    // Node 10 is still listed under the first tab, but its stored group matches no tab, so the id
    // alone must not select a row to scroll to.
    choose(node(10, 0, QStringLiteral("歐洲"))); // listed under a group the answer no longer has
    const auto gone = opened();
    EXPECT_EQ(gone->initialTab(), 0);
    EXPECT_EQ(gone->selectedRow(), -1);

    choose(node(10, 0, asia));
    const auto listed = opened();
    EXPECT_EQ(listed->selectedRow(), 9);
}

TEST_F(NodesControllerTest, SwitchingTabsKeepsTheTabAcrossReloads)
{
    answer = {group(asia, {node(1, 0)}), group(america, {node(9, 0)})};
    const auto controller = opened();
    // No node is chosen, so a reload would otherwise open tab 0; the group set here is what makes
    // it 1 afterwards.
    controller->setGroupName(america);
    controller->updateNodes();
    // Checked before any wait: updateNodes() has to clear the list itself, not when the answer
    // arrives.
    EXPECT_TRUE(controller->groups().isEmpty()) << "a refresh empties the list first";
    waitIdle(*controller);
    EXPECT_EQ(forced.last(), true);
    EXPECT_EQ(controller->initialTab(), 1);
}

TEST_F(NodesControllerTest, AnEmptyAnswerShowsTheEmptyViewAndLeavesTheMapAlone)
{
    answer = {group(asia, {node(1, 0), node(2, 0)})};
    const auto controller = opened();
    answer = {};
    controller->updateNodes();
    waitIdle(*controller);
    EXPECT_TRUE(controller->groups().isEmpty());
    // An empty answer counts as a successful load, which is what tells it apart from a failure
    // that also leaves the list empty.
    EXPECT_EQ(controller->operation()->status(), LoadOperation::Done);
    EXPECT_EQ(nodes.nodesMap().size(), 2);
}

TEST_F(NodesControllerTest, AFailedLoadKeepsTheListAndTheMapAndSaysWhy)
{
    answer = {group(asia, {node(1, 0), node(2, 0)})};
    const auto controller = opened();

    // A service error, a transport error and any other exception each get their own wording.
    const struct {
        std::exception_ptr failure;
        const char *text;
    } cases[] = {
        {std::make_exception_ptr(JrpcError(-500)), "服務錯誤"},
        {std::make_exception_ptr(http::TransportError(http::TransportError::Kind::Connection, "refused")),
         "網路錯誤"},
        {std::make_exception_ptr(std::runtime_error("odd")), "未知錯誤"},
    };
    for (const auto &c : cases) {
        failure = c.failure;
        // Unlike updateNodes(), load(false) does not clear the list first, so the group from the
        // opening load has to survive all three failures.
        controller->load(false);
        waitIdle(*controller);
        EXPECT_EQ(controller->operation()->status(), LoadOperation::Failed);
        EXPECT_EQ(controller->operation()->errorText(), QString::fromUtf8(c.text));
        EXPECT_EQ(controller->groups().size(), 1);
        EXPECT_EQ(nodes.nodesMap().size(), 2);
    }

    // The retry empties the list; the map still stays.
    controller->updateNodes();
    waitIdle(*controller);
    EXPECT_TRUE(controller->groups().isEmpty());
    EXPECT_EQ(controller->operation()->status(), LoadOperation::Failed);
    EXPECT_EQ(nodes.nodesMap().size(), 2);

    // Clearing the failure lets the next fetch return `answer`, which still holds the one group,
    // so the list emptied by the failed retry fills again.
    failure = nullptr;
    controller->updateNodes();
    EXPECT_TRUE(controller->loading());
    EXPECT_EQ(controller->operation()->status(), LoadOperation::Running);
    waitIdle(*controller);
    EXPECT_EQ(controller->operation()->status(), LoadOperation::Done);
    EXPECT_EQ(controller->groups().size(), 1);
}

TEST_F(NodesControllerTest, ARefusedNodeIsNotTaken)
{
    answer = {group(asia, {node(1, 0), node(2, 3)})};
    const auto controller = opened();
    // No plan at all: the access rules refuse every node.
    EXPECT_FALSE(controller->tapNode(2));
    // Id 0 is the default node, so the refused tap has left the current node unchanged.
    EXPECT_EQ(nodes.current().id(), 0);
    EXPECT_FALSE(controller->tapNode(99)) << "a tap on a node not listed does nothing";
}
