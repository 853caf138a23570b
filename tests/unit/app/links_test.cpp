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

    auto opened = links.openUrl(QStringLiteral("ravo:///support/tickets/detail?id=42"));
    EXPECT_EQ(navigator.currentName(), QStringLiteral("/support/tickets/detail"));
    EXPECT_EQ(navigator.current()->param(QStringLiteral("id")), QStringLiteral("42"));
    navigator.back();
    test::wait(std::move(opened)); // completes once the route is popped

    auto unknown = links.openUrl(QStringLiteral("ravo:///not/a/route"));
    EXPECT_EQ(navigator.currentName(), routes::startup);
    navigator.back();
    test::wait(std::move(unknown));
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
    ASSERT_EQ(launcher.launched.size(), 1);
    EXPECT_EQ(launcher.launched.first(), QUrl(QStringLiteral("https://example.com/help")));

    EXPECT_TRUE(test::wait(links.canOpenUrl(QStringLiteral("ravo:///nodes"))));
    EXPECT_FALSE(test::wait(links.canOpenUrl(QStringLiteral("tg://resolve"))));
    EXPECT_FALSE(test::wait(links.canOpenUrl(QStringLiteral(""))));
}

// Addresses from the service, on a desktop where some program claims every scheme: only the
// app's routes and web pages open, e-mail where a screen offers an address, the payment apps
// where a payment is finished; everything else cannot open and never reaches the system.
TEST(Links, OnlyRoutesAndTheWebOpenBeyondWhatTheScreenOffers)
{
    Registry registry;
    Navigator navigator(registry, test::bareRouteTable(), routes::startup);
    FakeLauncher launcher;
    launcher.schemes = {"https", "http", "mailto", "file", "smb", "javascript", "weixin", "data", "tg", "ssh"};
    Links links(navigator, launcher);
    struct Case
    {
        const char *address;
        bool web, contact, payment;
    };
    const Case cases[] = {
        {"https://example.com/help", true, true, true},
        {"http://example.com/", true, true, true},
        {"ravo:///nodes", true, true, true},
        {"mailto:help@example.com", false, true, false},
        {"weixin://wxpay/bizpayurl?pr=x", false, false, true},
        {"file:///etc/passwd", false, false, false},
        {"smb://host/share", false, false, false},
        {"javascript:alert(1)", false, false, false},
        {"data:text/html,<b>x</b>", false, false, false},
        {"tg://resolve?domain=ravo", false, false, false},
        {"ssh://root@127.0.0.1", false, false, false},
        {"https:///no-host", false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        const QString address = QString::fromLatin1(c.address);
        EXPECT_EQ(test::wait(links.canOpenUrl(address)), c.web);
        EXPECT_EQ(test::wait(links.canOpenUrl(address, LinkScope::contact)), c.contact);
        EXPECT_EQ(test::wait(links.canOpenUrl(address, LinkScope::payment)), c.payment);
        if (address.startsWith(u"ravo:"))
            continue;
        launcher.launched.clear();
        test::wait(links.openUrl(address));
        test::wait(links.openUrl(address, LinkScope::contact));
        test::wait(links.openUrl(address, LinkScope::payment));
        EXPECT_EQ(launcher.launched.size(), int(c.web) + int(c.contact) + int(c.payment));
    }
}
