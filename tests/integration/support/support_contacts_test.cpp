// The support screen's contacts: from the service, from the settings when the service
// fails, and the entries they make.
#include "support_world.h"

#include "controllers/connect/home_controller.h"
#include "controllers/support/support_controller.h"
#include "models/jrpc_error.h"
#include "services/service_config.h"
#include "services/setting_service.h"
#include "services/support_contacts.h"

#include "qt_printers.h"
#include "wait.h"

#include <QCoro/QCoroTimer>

using namespace ravo;
using namespace ravo::testing;
using namespace std::chrono_literals;

namespace {

class SupportContactsTest : public SupportWorld
{
protected:
    // Keeps the order of the entries, so a comparison checks both which ones show and where.
    static QStringList names(const SupportController &support)
    {
        QStringList list;
        for (const QVariant &entry : support.entries())
            list << entry.toMap().value(QStringLiteral("name")).toString();
        return list;
    }
    // An absent entry gives an empty map, whose values read as empty strings. A test that expects
    // an empty value therefore needs a second check to prove that the entry is there.
    static QVariantMap entryNamed(const SupportController &support, const QString &name)
    {
        for (const QVariant &entry : support.entries()) {
            if (entry.toMap().value(QStringLiteral("name")) == name)
                return entry.toMap();
        }
        return {};
    }
    static void pause(std::chrono::milliseconds time) { test::wait(QCoro::sleepFor(time)); }
};

} // namespace

TEST_F(SupportContactsTest, TheServiceContactsAreShownAndStored)
{
    setSupportContacts({{"officialUrl", "https://ravo.example/"},
                        {"groupUrl", "https://t.me/ravo_example"},
                        {"email", "help@ravo.example"},
                        {"onlineEnabled", true}});
    SupportController support(registry);
    EXPECT_TRUE(test::wait(support.load()));
    EXPECT_EQ(support.officialUrl(), QStringLiteral("https://ravo.example/"));
    EXPECT_EQ(support.groupUrl(), QStringLiteral("https://t.me/ravo_example"));
    EXPECT_EQ(support.email(), QStringLiteral("help@ravo.example"));
    EXPECT_TRUE(support.onlineEnabled());

    EXPECT_EQ(settings().getString(QStringLiteral("stt_of_url")), QStringLiteral("https://ravo.example/"));
    EXPECT_EQ(settings().getString(QStringLiteral("stt_email")), QStringLiteral("help@ravo.example"));
    EXPECT_EQ(settings().getBool(QStringLiteral("stt_ol_enabled")), true);
    EXPECT_FALSE(settings().getString(QStringLiteral("stt_gr_url")).has_value()) << "never in clear";
    EXPECT_EQ(settings().getCryptString(QStringLiteral("stt_gr_url")), QStringLiteral("https://t.me/ravo_example"));

    EXPECT_EQ(names(support), (QStringList{"questions", "website", "group", "email", "online", "tickets", "diagnose"}));
    const QVariantMap mail = entryNamed(support, QStringLiteral("email"));
    EXPECT_EQ(mail.value(QStringLiteral("title")).toString(), QStringLiteral("郵件聯繫"));
    EXPECT_EQ(mail.value(QStringLiteral("subtitle")).toString(), QStringLiteral("help@ravo.example"));
    EXPECT_EQ(mail.value(QStringLiteral("url")).toString(), QStringLiteral("mailto:help@ravo.example"));
    EXPECT_EQ(entryNamed(support, QStringLiteral("online")).value(QStringLiteral("url")).toString(),
              QStringLiteral("ravo:///support/online"));
    EXPECT_EQ(entryNamed(support, QStringLiteral("questions")).value(QStringLiteral("url")).toString(),
              QStringLiteral("ravo:///support/qa"));
}

TEST_F(SupportContactsTest, AfterOneGoodVisitAnOutageShowsTheSameEntries)
{
    setSupportContacts({{"email", "help@ravo.example"}, {"onlineEnabled", false}});
    SupportController first(registry);
    test::wait(first.load());
    const QVariantList shown = first.entries();

    // Two kinds of outage must end alike: an error answer and no answer at all. Both rounds rely
    // on the contacts that the first controller's load left in the settings.
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "no answer" : "service error");
        freshClient(); // a later run: nothing in the response cache
        fault(QStringLiteral("/api/v1/system/support"), 500, drop, 10);
        SupportController later(registry);
        EXPECT_TRUE(test::wait(later.load()));
        EXPECT_EQ(later.entries(), shown);
        EXPECT_EQ(later.contacts().groupUrl, first.contacts().groupUrl) << "decrypted from the store";
        // The fallback must leave the stored contacts intact, or a second outage in a row would
        // have nothing to show.
        EXPECT_EQ(settings().getString(QStringLiteral("stt_email")), QStringLiteral("help@ravo.example"));
        // Clears the fault so that the next round starts with only its own.
        admin().admin("DELETE", "/admin/faults");
    }
}

TEST_F(SupportContactsTest, WithoutServiceOrStoredContactsOnlyTheFixedEntriesShow)
{
    freshClient();
    fault(QStringLiteral("/api/v1/system/support"), 500);
    SupportController support(registry);
    EXPECT_TRUE(test::wait(support.load()));
    EXPECT_EQ(names(support), (QStringList{"questions", "tickets", "diagnose"}));
    EXPECT_EQ(settings().getBool(QStringLiteral("stt_ol_enabled")), false) << "what is shown is stored";
}

TEST_F(SupportContactsTest, TheLoadFailsOnlyWhenTheStoreCannotBeReadEither)
{
    struct Case
    {
        const char *name;
        QString key;
        QString value;
        bool unreadable;
    };
    const Case cases[] = {
        // A value of another type reads as unset: the rest of the store still serves.
        {"flag of another type", QStringLiteral("stt_ol_enabled"), QStringLiteral("yes"), false},
        {"group address that does not decrypt", QStringLiteral("crp:stt_gr_url"), QStringLiteral("bm90IGNpcGhlcg=="),
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::wait(settings().setBool(QStringLiteral("stt_ol_enabled"), false));
        test::wait(settings().setCryptString(QStringLiteral("stt_gr_url"), QStringLiteral("https://t.me/ravo")));
        test::wait(settings().setString(c.key, c.value));
        freshClient();
        SupportController reachable(registry);
        EXPECT_TRUE(test::wait(reachable.load())) << "the service answers: the store is not read";

        test::wait(settings().setString(c.key, c.value));
        freshClient();
        fault(QStringLiteral("/api/v1/system/support"), 500);
        SupportController unreachable(registry);
        if (c.unreadable)
            EXPECT_THROW(test::wait(unreachable.load()), JrpcError) << "the service's failure is shown";
        else
            EXPECT_TRUE(test::wait(unreachable.load())) << "the stored contacts are shown";
        admin().admin("DELETE", "/admin/faults");
    }
}

TEST_F(SupportContactsTest, ContactAddressesOpenOnlyOnTheWebOrByMail)
{
    struct Case
    {
        const char *address;
        bool opened;
    };
    // Only http and https addresses become links. Other schemes, the app's own ravo: among them,
    // and an address with no scheme are offered as text to copy.
    const Case cases[] = {
        {"https://t.me/ravo", true},
        {"http://ravo.example/group", true},
        {"tg://resolve?domain=ravo", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ravo:///settings", false},
        {"t.me/ravo", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        setSupportContacts({{"groupUrl", c.address}});
        // Comes after the contacts are set, so that load() cannot be answered from the previous
        // case's cached response.
        freshClient();
        SupportController support(registry);
        test::wait(support.load());
        const QVariantMap group = entryNamed(support, QStringLiteral("group"));
        // Exactly one of url and copy holds the address. For "t.me/ravo" url is empty and copy is
        // "t.me/ravo"; the filled one also proves that the group entry exists, since a missing
        // entry would give two empty strings.
        EXPECT_EQ(group.value(QStringLiteral("url")).toString(), c.opened ? QString::fromLatin1(c.address) : QString());
        EXPECT_EQ(group.value(QStringLiteral("copy")).toString(), c.opened ? QString() : QString::fromLatin1(c.address));
    }
}

TEST_F(SupportContactsTest, TheNetworkTestIsOfferedToPaidPlansWhenTheAddressesAreKnown)
{
    SupportController withoutHome(registry);
    setPlan(5);
    EXPECT_FALSE(withoutHome.offersNetworkTest()) << "no home frame, no addresses";

    registry.put(std::make_unique<HomeController>(registry), {.routeId = 1, .kept = true});
    const auto &config = registry.get<ServiceConfig>();
    for (int i = 0; i < 300 && config.netTestUrls().size() < 3; ++i)
        pause(10ms);
    ASSERT_EQ(config.netTestUrls().size(), 3);
    SupportController support(registry);
    int rebuilt = 0;
    QObject::connect(&support, &SupportController::entriesChanged, [&rebuilt] { ++rebuilt; });

    struct Case
    {
        const char *name;
        int type;
        int days;
        bool offered;
    };
    const Case cases[] = {
        {"LITE", 5, 30, true},     {"PRO", 1, 30, true},      {"PREMIUM", 2, 30, true},
        {"trial", 4, 3, false},    {"expired PRO", 1, -1, false}, {"data pack", 3, 30, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = rebuilt;
        setPlan(c.type, c.days);
        EXPECT_GT(rebuilt, before) << "the entries follow the plan";
        EXPECT_EQ(support.offersNetworkTest(), c.offered);
        EXPECT_EQ(names(support).contains(QStringLiteral("networkTest")), c.offered);
    }
    registry.remove<HomeController>();
    pause(400ms); // the home frame's background steps end before the registry goes
}
