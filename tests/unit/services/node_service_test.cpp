/*
 * Tests which node NodeService treats as current and when it saves that choice. The services share
 * one in-memory settings store, so creating a second NodeService on it shows what survives a
 * restart. A choice is written as nine keys, and a trial node or a trial plan clears them while
 * the node stays current for the run.
 */
#include "core/preferences.h"
#include "services/node_service.h"
#include "services/setting_service.h"
#include "services/user_service.h"

#include "superio/transport.h"
#include "test_records.h"
#include "wait.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace ravo;

namespace {
// The crp: prefix marks the key whose value is stored encrypted. A key added to the saved choice
// belongs here as well, since the tests count against nine.
const QStringList nodeKeys{"node_id",      "node_type",      "node_name", "node_group",        "node_region",
                           "node_node_id", "node_address",   "node_port", "crp:node_icon_uri"};

struct NodeServiceTest : ::testing::Test
{
    SettingService settings{std::make_unique<MemoryPreferences>()};
    superio::Transport transport;
    // Built after the settings and the transport it is given, and kept for the whole test because
    // each NodeService refers to it.
    std::unique_ptr<UserService> user = UserService::create(settings, transport.dio());

    // Each call makes a new service that starts from the stored keys alone, as after a restart.
    std::unique_ptr<NodeService> restore() { return NodeService::create(settings, *user); }
    // Counts keys that exist, whatever they hold, so a key with an empty value still counts as
    // saved.
    int storedKeys()
    {
        int count = 0;
        for (const QString &key : nodeKeys)
            count += settings.store().contains(key) ? 1 : 0;
        return count;
    }
    // The plan goes into the settings without a fetch, so the user service can know it only from
    // its stored copy.
    void storeCurrentPlan(int type)
    {
        test::wait(settings.setUserString(QStringLiteral("current_plan"), test::userPlan(type).toString()));
    }
};
} // namespace

TEST_F(NodeServiceTest, WithoutASavedChoiceTheDefaultNodeIsCurrent)
{
    const auto nodes = restore();
    EXPECT_FALSE(nodes->hasCurrent());
    EXPECT_EQ(nodes->current().id(), 0);
    EXPECT_EQ(nodes->current().name(), QStringLiteral("智能線路"));
    // The fallback is a real node with id 0, so callers can use current() without asking
    // hasCurrent() first.
    EXPECT_EQ(nodes->current(), models::Node::defaultNode());
}

TEST_F(NodeServiceTest, AChosenNodeSurvivesARestartWithTheNineKeys)
{
    const models::Node picked = test::node(5, 2);
    // The temporary service lives until the end of this statement, which includes the wait, so the
    // save can finish before it is destroyed.
    test::wait(restore()->setCurrent(picked));
    EXPECT_EQ(storedKeys(), 9);
    EXPECT_NE(settings.getString(QStringLiteral("crp:node_icon_uri")), picked.iconUri()) << "stored in the clear";

    const auto restored = restore();
    ASSERT_TRUE(restored->hasCurrent());
    const models::Node back = restored->current();
    EXPECT_EQ(back.id(), 5);
    EXPECT_EQ(back.tier(), models::NodeTier::proHighSpeed);
    EXPECT_EQ(back.name(), picked.name());
    EXPECT_EQ(back.groupName(), QStringLiteral("亞洲"));
    EXPECT_EQ(back.region(), picked.region());
    EXPECT_EQ(back.nodeId(), 50);
    EXPECT_EQ(back.address(), picked.address());
    EXPECT_EQ(back.port(), picked.port());
    EXPECT_EQ(back.iconUri(), picked.iconUri());
    // Not kept across runs.
    EXPECT_EQ(back.features(), QString());
    EXPECT_EQ(back.newFlag(), 0);
    // These fields have no key among the nine, so they come back with their defaults and not with
    // the picked node's values.
    EXPECT_EQ(back.planType(), models::PlanType::free);
}

TEST_F(NodeServiceTest, IncompleteSavedChoicesAreIgnored)
{
    const struct {
        qint64 id;
        // A saved choice needs an id above zero, a name and a region. The rows break one of these
        // at a time: no region, no name, id 0, id -3.
        const char *name;
        const char *region;
    } cases[] = {{5, "東京", ""}, {5, "", "jp"}, {0, "東京", "jp"}, {-3, "東京", "jp"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << "/" << c.name << "/" << c.region);
        test::wait(settings.setInt(QStringLiteral("node_id"), c.id));
        test::wait(settings.setString(QStringLiteral("node_name"), QString::fromUtf8(c.name)));
        test::wait(settings.setString(QStringLiteral("node_region"), QString::fromUtf8(c.region)));
        EXPECT_FALSE(restore()->hasCurrent());
    }
}

TEST_F(NodeServiceTest, TrialChoicesAreCurrentButNotSaved)
{
    const auto nodes = restore();
    // An ordinary node is saved first, so that the count of 0 after the trial node shows a removal
    // and not merely a missing write.
    test::wait(nodes->setCurrent(test::node(5, 1)));
    ASSERT_EQ(storedKeys(), 9);

    // A trial node clears what was saved, yet is current.
    test::wait(nodes->setCurrent(test::node(6, 1, /*planType=*/4)));
    EXPECT_EQ(storedKeys(), 0);
    EXPECT_EQ(nodes->current().id(), 6);

    // Any node while the user's plan is a trial, known only from the stored plan so far.
    test::wait(nodes->setCurrent(test::node(5, 1)));
    storeCurrentPlan(4);
    // Node 7 is no trial node itself; the stored plan of type 4 is what keeps it from being saved.
    // With plan type 1 the same node is saved below.
    test::wait(nodes->setCurrent(test::node(7, 0)));
    EXPECT_EQ(storedKeys(), 0);
    EXPECT_EQ(nodes->current().id(), 7);
    EXPECT_FALSE(restore()->hasCurrent());

    storeCurrentPlan(1);
    test::wait(nodes->setCurrent(test::node(7, 0)));
    EXPECT_EQ(storedKeys(), 9);
}

TEST_F(NodeServiceTest, NoNodeRemovesTheKeysAndShowsTheDefaultNode)
{
    const auto nodes = restore();
    int changes = 0;
    QObject::connect(nodes.get(), &NodeService::currentChanged, [&] { ++changes; });
    test::wait(nodes->setCurrent(test::node(5, 1)));
    test::wait(nodes->setCurrent(std::nullopt));
    // One signal for choosing the node and one for dropping it.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(storedKeys(), 0);
    EXPECT_EQ(nodes->current().id(), 0);
    // The property carries the default node as well, so a view bound to it has a name to show
    // without a choice.
    EXPECT_EQ(nodes->property("current").toMap().value("name").toString(), QStringLiteral("智能線路"));
}
