/*
 * Exercises the object registry and the page navigator that works on it. A route can bind
 * controllers, which are put in the registry when the route opens and go after it closes, unless
 * the binding says to keep them. Most tests therefore open and close routes and then ask the
 * registry what is left. The removal is deferred, so drainEvents() has to run before checking that
 * a closed route's controller is gone.
 */
#include "core/navigator.h"
#include "core/registry.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>
#include "wait.h"

using namespace ravo;

namespace {

// Carries a number that tells instances apart and, when given a log, notes its hook calls there in
// order. The log is borrowed, so it must outlive the registry that holds the probe, as onClose()
// still writes to it.
class Probe : public QObject, public RegistryHooks
{
    Q_OBJECT
public:
    explicit Probe(int tag, QStringList *log = nullptr) : tag(tag), log(log) {}
    void onInit() override { if (log) *log << QStringLiteral("init %1").arg(tag); }
    void onClose() override { if (log) *log << QStringLiteral("close %1").arg(tag); }
    int tag;
    QStringList *log;
};

// Needs no state: the registry finds objects by type, so a distinct class is enough to sit beside
// Probe.
class Other : public QObject
{
    Q_OBJECT
};

// Takes the back request over while `busy`.
class Guard : public QObject, public BackInterceptor
{
    Q_OBJECT
public:
    bool interceptBack() override
    {
        // Counted whether or not the request is taken over, so a test can tell that it was asked
        // once per back request.
        ++asked;
        return busy;
    }
    bool busy = true;
    int asked = 0;
};

// processEvents() leaves deleteLater() requests alone, so these are sent by hand. They come second
// so that an object released by an event in the first step is deleted in the same drain.
void drainEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct NavigatorTest : ::testing::Test
{
    RouteBinding probe()
    {
        // With false the controller goes with its route. The counter numbers the probes 1, 2 and
        // so on, which shows whether a route got a new one or an old one.
        return bindController<Probe>(false,
                                     [this](Registry &, const RouteEntry &) { return std::make_unique<Probe>(++created); });
    }
    RouteBinding other()
    {
        // With true the controller outlives its route and stays until the route scope is dropped.
        return bindController<Other>(true, [](Registry &, const RouteEntry &) { return std::make_unique<Other>(); });
    }
    Registry registry;
    int created = 0;
    // Declared after the registry it refers to, so that it is destroyed first. The order of the
    // bindings of /nodes matters: the page gets the last one, here the probe. The closing argument
    // is the route that unknown names lead to.
    Navigator navigator{registry,
                        {{QStringLiteral("/startup"), QStringLiteral("StartupPage"), {}, {}},
                         {QStringLiteral("/home"), QStringLiteral("HomePage"), {other()}, {}},
                         {QStringLiteral("/nodes"), QStringLiteral("NodesPage"), {other(), probe()}, {}}},
                        QStringLiteral("/startup")};
};

} // namespace

TEST(Registry, KeepsTheFirstInstanceAndRunsHooks)
{
    QStringList log;
    Registry registry;
    auto *first = registry.put(std::make_unique<Probe>(1, &log));
    // The second put returns the object already held. The new probe is not initialised either,
    // which is why the log below has no "init 2".
    auto *second = registry.put(std::make_unique<Probe>(2, &log));
    EXPECT_EQ(first, second);
    EXPECT_EQ(registry.get<Probe>().tag, 1);
    EXPECT_EQ(registry.find<Other>(), nullptr);
    // For a type that is not there get() throws, while find() returns null.
    EXPECT_THROW(registry.get<Other>(), std::logic_error);
    EXPECT_TRUE(registry.remove<Probe>());
    EXPECT_EQ(log, (QStringList{QStringLiteral("init 1"), QStringLiteral("close 1")}));
}

TEST_F(NavigatorTest, RouteControllersGoWithTheRouteUnlessKept)
{
    navigator.replaceAll(QStringLiteral("/home"));
    // The task from open() finishes when the route closes and yields the value passed to back().
    auto nodes = navigator.open(QStringLiteral("/nodes"));
    ASSERT_NE(registry.find<Probe>(), nullptr);
    EXPECT_TRUE(navigator.back(QStringLiteral("picked")));
    EXPECT_EQ(ravo::test::wait(std::move(nodes)), QVariant(QStringLiteral("picked")));
    drainEvents();
    EXPECT_EQ(registry.find<Probe>(), nullptr);
    EXPECT_NE(registry.find<Other>(), nullptr); // kept after /home is gone too
    navigator.replaceAll(QStringLiteral("/startup"));
    drainEvents();
    EXPECT_NE(registry.find<Other>(), nullptr);
}

TEST_F(NavigatorTest, PageGetsItsLastBindingAndKeptOnesLiveUntilTheScopeIsDropped)
{
    navigator.replaceAll(QStringLiteral("/home"));
    Other *kept = registry.find<Other>();
    // /home has a single binding, so that one is also its last.
    EXPECT_EQ(navigator.current()->controller(), kept);
    navigator.go(QStringLiteral("/nodes"));
    EXPECT_EQ(navigator.current()->controller(), registry.find<Probe>()); // the last binding
    navigator.replaceAll(QStringLiteral("/startup"));
    EXPECT_EQ(navigator.current()->controller(), nullptr);
    // Leaving /nodes and /home did not end the kept controller; dropping the scope does, whatever
    // the keep flag says.
    registry.dropRouteScope(); // sign-out
    drainEvents();
    EXPECT_EQ(registry.find<Other>(), nullptr);
    EXPECT_EQ(registry.find<Probe>(), nullptr);
    navigator.replaceAll(QStringLiteral("/home"));
    EXPECT_NE(navigator.current()->controller(), nullptr); // a fresh one for the next account
}

TEST(Registry, DroppingTheRouteScopeKeepsServices)
{
    Registry registry;
    registry.put(std::make_unique<Other>());
    // The scope marks this object as belonging to a route. The Other above was put without one, so
    // it counts as a service and survives the drop.
    registry.put(std::make_unique<Probe>(1), Registry::Scope{7, true});
    registry.dropRouteScope();
    EXPECT_NE(registry.find<Other>(), nullptr);
    EXPECT_EQ(registry.find<Probe>(), nullptr);
}

TEST_F(NavigatorTest, ClosedRoutesControllerIsReplacedByTheNextRoute)
{
    navigator.replaceAll(QStringLiteral("/home"));
    navigator.go(QStringLiteral("/nodes"));
    navigator.back();
    // No drainEvents() before this call, so probe 1 is still waiting to be removed. The route must
    // neither reuse it nor lose its own probe when the late removal runs: tag 1 would show the
    // first mistake, a null find() the second.
    navigator.go(QStringLiteral("/nodes")); // before the closed one is removed
    drainEvents();
    ASSERT_NE(registry.find<Probe>(), nullptr);
    EXPECT_EQ(registry.get<Probe>().tag, 2);
}

TEST_F(NavigatorTest, ReplaceAllAndUnknownRoutes)
{
    navigator.replaceAll(QStringLiteral("/home"));
    navigator.go(QStringLiteral("/nodes"));
    navigator.replaceAll(QStringLiteral("/home"));
    ASSERT_EQ(navigator.stack().size(), 1u);
    EXPECT_FALSE(navigator.back()); // nothing below home
    navigator.go(QStringLiteral("/no/such/route"));
    EXPECT_EQ(navigator.currentName(), QStringLiteral("/startup"));
    // The unknown name put /startup on top of /home instead of replacing it, so popping one route
    // reaches /home again.
    navigator.popUntil([](const RouteEntry &e) { return e.name() == u"/home"; });
    EXPECT_EQ(navigator.currentName(), QStringLiteral("/home"));
}

TEST(Navigator, ABusyControllerKeepsItsPageOnBackAndClosesItItself)
{
    Registry registry;
    Navigator navigator{registry,
                        {{QStringLiteral("/home"), QStringLiteral("HomePage"), {}, {}},
                         {QStringLiteral("/network_test"), QStringLiteral("NetworkTestPage"),
                          {bindController<Guard>(false, [](Registry &, const RouteEntry &) { return std::make_unique<Guard>(); })},
                          {}}},
                        QStringLiteral("/home")};
    navigator.replaceAll(QStringLiteral("/home"));
    navigator.go(QStringLiteral("/network_test"));
    auto *guard = qobject_cast<Guard *>(navigator.current()->controller());
    ASSERT_TRUE(guard);

    // True means that the request was dealt with, not that a page closed: the busy guard took it
    // over and its page stays.
    EXPECT_TRUE(navigator.back()) << "the request was handled";
    EXPECT_EQ(navigator.currentName(), QStringLiteral("/network_test"));
    EXPECT_EQ(guard->asked, 1);
    // The guard is still busy here, so this way of closing does not depend on its consent.
    navigator.removePageOf(guard);
    EXPECT_EQ(navigator.currentName(), QStringLiteral("/home"));

    navigator.go(QStringLiteral("/network_test"));
    drainEvents();
    // The drain may have deleted the first guard, so the controller is fetched from the new page
    // instead of through the old pointer. The new guard also starts busy.
    qobject_cast<Guard *>(navigator.current()->controller())->busy = false;
    EXPECT_TRUE(navigator.back());
    EXPECT_EQ(navigator.currentName(), QStringLiteral("/home"));
}

TEST_F(NavigatorTest, DialogsAreRoutesNamedByTheirTitle)
{
    navigator.replaceAll(QStringLiteral("/home"));
    auto named = navigator.openDialog(QStringLiteral("結束應用程式"), QStringLiteral("AlertDialog"), nullptr);
    EXPECT_EQ(navigator.currentName(), QStringLiteral("結束應用程式"));
    // The second argument becomes the result of the dialog's task.
    navigator.remove(navigator.current(), true);
    EXPECT_EQ(ravo::test::wait(std::move(named)), QVariant(true));
    auto unnamed = navigator.openDialog(std::nullopt, QStringLiteral("LoadingDialog"), nullptr);
    EXPECT_EQ(navigator.currentName(), std::nullopt);
    // Clearing the stack must also finish the dialog's task, or its caller would wait for an
    // answer that no longer can come.
    navigator.replaceAll(QStringLiteral("/home"));
    EXPECT_FALSE(ravo::test::wait(std::move(unnamed)).isValid()); // closed without a result
}

#include "registry_navigator_test.moc"

TEST_F(NavigatorTest, TheStackModelChangesOneRowPerPushOrPop)
{
    QAbstractListModel *model = navigator.stackModel();
    // Checks the model's own consistency at each change and reports a violation as a warning,
    // without aborting the run.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QStringList changes;
    QObject::connect(model, &QAbstractItemModel::rowsInserted, model,
                     [&](const QModelIndex &, int first, int last) { changes << QStringLiteral("+%1-%2").arg(first).arg(last); });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, model,
                     [&](const QModelIndex &, int first, int last) { changes << QStringLiteral("-%1-%2").arg(first).arg(last); });
    QObject::connect(model, &QAbstractItemModel::modelReset, model, [&] { changes << QStringLiteral("reset"); });

    navigator.replaceAll(QStringLiteral("/home"));
    navigator.go(QStringLiteral("/nodes"));
    auto dialog = navigator.openDialog(QStringLiteral("提示"), QStringLiteral("AppAlertDialog"), nullptr);
    ASSERT_EQ(model->rowCount(), 3);
    const int role = model->roleNames().key("entry");
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(model->data(model->index(row), role).value<QObject *>(), navigator.stack()[size_t(row)]);

    navigator.remove(navigator.stack()[1]); // the page under the dialog
    navigator.back();
    drainEvents();
    // Three pushes add rows 0, 1 and 2. Removing the page at row 1 moves the dialog from row 2 to
    // row 1, so back() removes row 1 again. A "reset" in the list would mean that the model
    // rebuilt all its rows.
    EXPECT_EQ(changes, (QStringList{"+0-0", "+1-1", "+2-2", "-1-1", "-1-1"}));
    EXPECT_EQ(model->rowCount(), 1);
}
