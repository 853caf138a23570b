/*
 * Checks how Links sorts addresses: those with the app's own scheme become routes in the
 * navigator, others go to the system launcher if it can handle them. A real navigator shows the
 * first path, and FakeLauncher records the second.
 */
#include "app/routes.h"
#include "core/navigator.h"
#include "core/registry.h"
#include "core/route_names.h"
#include "platform/facilities.h"
#include "services/links.h"

#include <gtest/gtest.h>
#include "bare_routes.h"
#include "wait.h"

using namespace ravo;

namespace {
// Claims to handle only the listed schemes and notes each address it is told to launch, so nothing
// reaches the real system.
class FakeLauncher final : public UrlLauncher
{
public:
    QStringList schemes{QStringLiteral("https"), QStringLiteral("mailto")};
    QList<QUrl> launched;
    QCoro::Task<bool> canLaunch(QUrl url) override { co_return schemes.contains(url.scheme()); }
    QCoro::Task<bool> launch(QUrl url) override
    {
        launched << url;
        co_return true;
    }
};
} // namespace

TEST(Links, DeepLinksOpenRoutesWithTheirParameters)
{
    Registry registry;
    Navigator navigator(registry, test::bareRouteTable(), routes::startup);
    FakeLauncher launcher;
    Links links(navigator, launcher);
    navigator.replaceAll(QStringLiteral("/home"));

    // The route is already open when the call returns, but the task stays pending until that route
    // is popped. Waiting for it before back() would therefore hit the time limit.
    auto opened = links.openUrl(QStringLiteral("ravo:///support/tickets/detail?id=42"));
    EXPECT_EQ(navigator.currentName(), QStringLiteral("/support/tickets/detail"));
    EXPECT_EQ(navigator.current()->param(QStringLiteral("id")), QStringLiteral("42"));
    navigator.back();
    test::wait(std::move(opened)); // completes once the route is popped

    links.open(QStringLiteral("ravo:///not/a/route"));
    // An unknown path does not fail; the navigator falls back to the start-up route.
    EXPECT_EQ(navigator.currentName(), routes::startup);
}

TEST(Links, OutsideAddressesGoToTheSystemWhenItCan)
{
    Registry registry;
    Navigator navigator(registry, test::bareRouteTable(), routes::startup);
    FakeLauncher launcher;
    Links links(navigator, launcher);

    test::wait(links.openUrl(QStringLiteral("https://example.com/help")));
    test::wait(links.openUrl(QStringLiteral("tg://resolve?domain=x")));
    test::wait(links.openUrl(QStringLiteral("::not a url")));
    // Of the three calls only the first arrives: no launcher is offered for tg, and the last text
    // is no usable address. Both of those end quietly, without an exception.
    ASSERT_EQ(launcher.launched.size(), 1);
    EXPECT_EQ(launcher.launched.first(), QUrl(QStringLiteral("https://example.com/help")));

    EXPECT_TRUE(test::wait(links.canOpenUrl(QStringLiteral("ravo:///nodes"))));
    EXPECT_TRUE(test::wait(links.canOpenUrl(QStringLiteral("mailto:help@example.com"))));
    EXPECT_FALSE(test::wait(links.canOpenUrl(QStringLiteral("tg://resolve"))));
    EXPECT_FALSE(test::wait(links.canOpenUrl(QStringLiteral(""))));
}
