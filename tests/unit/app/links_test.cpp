/*
 * Checks where Links sends an address: to a route inside the app, to the system's launcher, or
 * nowhere. Each test joins a Links to a navigator with bare routes and to a fake launcher that
 * records what reaches it. What may open depends on the scope passed along and on what the
 * launcher says it can take. openUrl() reports nothing when an address fails, while openOrSay()
 * shows a message through the messenger.
 */
#include "app/dialog_host.h"
#include "app/routes.h"
#include "core/navigator.h"
#include "core/registry.h"
#include "core/route_names.h"
#include "platform/facilities.h"
#include "services/links.h"
#include "util/messenger.h"

#include <gtest/gtest.h>
#include "bare_routes.h"
#include "wait.h"

using namespace ravo;

namespace {
// Stands in for the system. schemes decides what canLaunch() answers and takes what launch()
// answers, so a program that is present but fails to start can be told from one that is absent.
// launched records each attempt, also a failed one.
class FakeLauncher final : public UrlLauncher
{
public:
    QStringList schemes{QStringLiteral("https"), QStringLiteral("mailto")};
    QList<QUrl> launched;
    bool takes = true; // what the system's open answers
    QCoro::Task<bool> canLaunch(QUrl url) override { co_return schemes.contains(url.scheme()); }
    QCoro::Task<bool> launch(QUrl url) override
    {
        launched << url;
        co_return takes;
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

    // The route is already current when the call returns, but the task ends only after the route
    // is popped. Waiting for it before back() would hang until the limit of test::wait.
    auto opened = links.openUrl(QStringLiteral("ravo:///support/tickets/detail?id=42"));
    EXPECT_EQ(navigator.currentName(), QStringLiteral("/support/tickets/detail"));
    EXPECT_EQ(navigator.current()->param(QStringLiteral("id")), QStringLiteral("42"));
    navigator.back();
    test::wait(std::move(opened)); // completes once the route is popped

    // A path that is not in the table lands on the start-up route, which the navigator was given
    // as its third argument.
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
    // The fake takes only https and mailto, so the tg address and the malformed one must not
    // arrive. The assertion also guards first() below against an empty list.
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
    // The launcher claims every scheme in the table except the app's own, so a refusal below can
    // only come from Links.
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
        // Opening a route completes only once that route is popped, so waiting for it here would
        // not end; for these only canOpenUrl() is checked.
        if (address.startsWith(u"ravo:"))
            continue;
        launcher.launched.clear();
        test::wait(links.openUrl(address));
        test::wait(links.openUrl(address, LinkScope::contact));
        test::wait(links.openUrl(address, LinkScope::payment));
        // Each scope that allows the address adds one launch: an https page gives 3, a mailto
        // address 1 from the contact scope, and a file address 0.
        EXPECT_EQ(launcher.launched.size(), int(c.web) + int(c.contact) + int(c.payment));
    }
}

// A screen's button (the payment's browser, a banner, the update offer's "前往") says when no
// browser took its page; openUrl itself stays silent for callers that ask canOpenUrl first.
TEST(Links, AWebPageNoBrowserTookIsSaid)
{
    struct Case
    {
        const char *what;
        QString address;
        QStringList schemes;
        bool takes;
        QString said;
    };
    const QString page = QStringLiteral("https://example.com/pay");
    // The first two cases fail at different points: with no schemes canLaunch() says no, with
    // takes false launch() does. Both must give the same text. The file address is refused before
    // that and stays silent even in openOrSay().
    const Case cases[] = {
        {"no program for the web", page, {}, true, Links::noBrowserText},
        {"the browser would not start", page, {QStringLiteral("https")}, false, Links::noBrowserText},
        {"opened", page, {QStringLiteral("https")}, true, QString()},
        {"an address that may not open at all", QStringLiteral("file:///etc/passwd"), {}, false, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Registry registry;
        Navigator navigator(registry, test::bareRouteTable(), routes::startup);
        navigator.replaceAll(QStringLiteral("/home"));
        NavigatorDialogHost host(navigator); // messages show over a screen
        Messenger messenger(routes::diagnose);
        FakeLauncher launcher;
        launcher.schemes = c.schemes;
        launcher.takes = c.takes;
        Links links(navigator, launcher);

        // Goes first, while no message is up, so that a message seen after openOrSay() can only
        // have come from that call.
        test::wait(links.openUrl(c.address));
        EXPECT_FALSE(messenger.visible()) << "openUrl says nothing";
        test::wait(links.openOrSay(c.address));
        EXPECT_EQ(messenger.visible() ? messenger.text() : QString(), c.said);
    }
}
