// The DNS cache: shared queries, persisted answers, uncached lookups, clearing, and
// address literals, against a loopback DNS-over-HTTPS provider.
#include "wait.h"
#include "http_test_server.h"

#include "core/preferences.h"
#include "superio/cache.h"
#include "superio/dns.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace ravo;
using namespace ravo::superio;
using namespace std::chrono_literals;
using test::wait;
using test::HttpRequest;
using test::HttpTestServer;

namespace {

// Every lookup here ends at a loopback provider that answers any name with address after delay and
// notes the name in queries. Tests steer it by changing those members between lookups, and judge
// the DNS class by the answers, by how many queries arrived and by what the encrypted cache then
// holds under "dns".
class SuperioDnsTest : public ::testing::Test {
protected:
    SuperioDnsTest()
    {
        // The handler reads the fixture's members while it runs: delay when the request arrives,
        // address only after the pause. A test must therefore set both before the lookup they are
        // meant for.
        provider.route("/dns-query", [this](const HttpRequest &request, QTcpSocket &socket) -> QCoro::Task<> {
            const QUrlQuery query(QString::fromLatin1(request.target.mid(request.target.indexOf('?') + 1)));
            queries.append(query.queryItemValue("name"));
            // Such a name never resolves (RFC 6761): asking for it is a fault of the caller.
            if (DNS::neverResolves(query.queryItemValue("name")))
                ADD_FAILURE() << "a resolver was asked for " << query.queryItemValue("name").toStdString();
            // The client may hang up during the pause; the socket is written to only if it is
            // still connected.
            const bool connected = co_await HttpTestServer::pause(socket, delay);
            if (connected)
                HttpTestServer::respond(socket, 200,
                                        QStringLiteral(R"({"Status":0,"Answer":[{"name":"%1","type":1,"TTL":300,"data":"%2"}]})")
                                            .arg(query.queryItemValue("name"), address)
                                            .toUtf8());
        });
        cache.attach(&store);
        cache.init();
    }

    // Each call gives a DNS object with its own resolver and no answers in memory, but all of them
    // share the fixture's cache. Seeding "dns" before the call thus stands for what an earlier run
    // left behind.
    std::unique_ptr<DNS> makeDns()
    {
        return std::make_unique<DNS>(std::make_unique<DohResolver>(QList<QUrl>{QUrl(provider.baseUrl() + "/dns-query")}),
                                     cache);
    }

    QJsonObject persisted() const
    {
        // The default "{}" makes a missing entry an empty object and keeps the optional filled for
        // the dereference.
        return QJsonDocument::fromJson(cache.getSync("dns", "{}")->toUtf8()).object();
    }

    static void settle(std::chrono::milliseconds time = 300ms)
    {
        // The time is passed as a parameter so that it is copied into the coroutine frame; a
        // capture would live in the lambda object instead.
        wait([](std::chrono::milliseconds t) -> QCoro::Task<> { co_await QCoro::sleepFor(t); }(time));
    }

    HttpTestServer provider;
    QStringList queries;
    QString address = QStringLiteral("10.0.0.1");
    std::chrono::milliseconds delay{0};
    MemoryPreferences store;
    Cache cache;
};

TEST_F(SuperioDnsTest, ConcurrentLookupsShareOneQuery)
{
    auto dns = makeDns();
    // Keeps the first query open long enough for the second lookup to find it under way.
    delay = 200ms;
    auto both = [](DNS &dns) -> QCoro::Task<QStringList> {
        // A QCoro task starts running when it is called, so both lookups have begun before the
        // first is awaited.
        auto first = dns.lookupAsync("api.example");
        auto second = dns.lookupAsync("api.example");
        const std::optional<QString> a = co_await std::move(first);
        const std::optional<QString> b = co_await std::move(second);
        QStringList both;
        both << a.value_or("none") << b.value_or("none");
        co_return both;
    };

    EXPECT_EQ(wait(both(*dns)), (QStringList{"10.0.0.1", "10.0.0.1"}));
    EXPECT_EQ(queries, QStringList{"api.example"});
    EXPECT_EQ(persisted().value("api.example:A").toString(), "10.0.0.1");
    EXPECT_EQ(wait(dns->lookupAsync("api.example")), "10.0.0.1");
    EXPECT_EQ(queries.size(), 1) << "answers last for the run";
}

TEST_F(SuperioDnsTest, PersistedAddressServesAtOnceWhileAFreshQueryRuns)
{
    wait(cache.set("dns", R"({"api.example:A":"10.9.9.9","other.example:A":"10.8.8.8"})"));
    auto dns = makeDns();
    wait(dns->load());
    address = QStringLiteral("10.0.0.2");
    delay = 200ms;

    EXPECT_EQ(wait(dns->lookupAsync("api.example")), "10.9.9.9");
    // Longer than the provider's 200 ms, so the background query has replaced the answer and
    // rewritten the map by the next check.
    settle(500ms);

    EXPECT_EQ(wait(dns->lookupAsync("api.example")), "10.0.0.2");
    EXPECT_EQ(persisted().value("api.example:A").toString(), "10.0.0.2");
    EXPECT_EQ(persisted().value("other.example:A").toString(), "10.8.8.8") << "the whole map is rewritten";
}

TEST_F(SuperioDnsTest, UncachedLookupsAlwaysAskAndStoreNothing)
{
    auto dns = makeDns();
    EXPECT_EQ(wait(dns->lookupAsync("api.example", false)), "10.0.0.1");
    EXPECT_EQ(wait(dns->lookupAsync("api.example", false)), "10.0.0.1");
    // Two lookups give two queries: with false, neither DNS nor the resolver's own cache may
    // answer.
    EXPECT_EQ(queries.size(), 2);
    EXPECT_TRUE(dns->answers().isEmpty());
    EXPECT_FALSE(store.contains("__cache__:dns"));
}

TEST_F(SuperioDnsTest, ClearForgetsTheAnswersAndThePersistedCopy)
{
    // The old entry is loaded first to show that clear() drops loaded addresses too. If it did
    // not, the next write of the whole map would bring old.example back.
    wait(cache.set("dns", R"({"old.example:A":"10.9.9.9"})"));
    auto dns = makeDns();
    wait(dns->load());
    wait(dns->lookupAsync("api.example"));
    wait(dns->clear());

    EXPECT_FALSE(store.contains("__cache__:dns"));
    EXPECT_TRUE(dns->answers().isEmpty());
    EXPECT_TRUE(dns->loaded().isEmpty());
    // Asked again (the resolver may answer from its own cache), and persisted anew.
    EXPECT_EQ(wait(dns->lookupAsync("api.example")), "10.0.0.1");
    EXPECT_EQ(persisted().keys(), QStringList{"api.example:A"});
}

TEST_F(SuperioDnsTest, FailuresYieldNoneAndUnreadablePersistedMapsAreIgnored)
{
    // Nothing is expected to listen on loopback port 1, so the query fails; the caller gets an
    // empty optional, not an exception.
    DNS unreachable(std::make_unique<DohResolver>(QList<QUrl>{QUrl("http://127.0.0.1:1/dns-query")}), cache);
    EXPECT_EQ(wait(unreachable.lookupAsync("api.example")), std::nullopt);
    EXPECT_FALSE(store.contains("__cache__:dns"));

    // Three ways to be unreadable: no JSON at all, an array where an object is needed, and an
    // entry whose address is a number.
    for (const char *stored : {"not json", "[1]", R"({"a:A":5})"}) {
        wait(cache.set("dns", stored));
        auto dns = makeDns();
        wait(dns->load());
        EXPECT_TRUE(dns->loaded().isEmpty()) << stored;
    }
}

TEST_F(SuperioDnsTest, AddressLiteralsAreTheirOwnAnswer)
{
    auto dns = makeDns();
    EXPECT_EQ(wait(dns->lookupAsync("127.0.0.1")), "127.0.0.1");
    EXPECT_EQ(wait(dns->lookupAsync("::1")), "::1");
    wait(dns->prefetch({"10.2.3.4", "api.example"}));
    // The one query comes from prefetch, which passes over the literal in its list and still asks
    // for the name beside it.
    EXPECT_EQ(queries, QStringList{"api.example"});
}

} // namespace

TEST_F(SuperioDnsTest, NamesUnderInvalidAreAnsweredWithoutAsking)
{
    auto dns = makeDns();
    // The match ignores case and a trailing dot, and the bare label counts as well.
    for (const char *name : {"api1.ravo.invalid", "secure.ravo.INVALID", "invalid", "x.invalid."})
        EXPECT_EQ(wait(dns->lookupAsync(name)), std::nullopt) << name;
    // One reserved name must not stop the rest of the list from being fetched.
    wait(dns->prefetch({"api2.ravo.invalid", "api.ravo.test"}));
    EXPECT_EQ(queries, QStringList{"api.ravo.test"});
    // Only the reserved top-level name: look-alikes are ordinary names.
    for (const char *name : {"invalid.ravo.test", "ravo.invalidity", "notinvalid"})
        EXPECT_FALSE(DNS::neverResolves(name)) << name;
}
