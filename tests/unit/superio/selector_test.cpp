// Endpoint selection: the probe race, the remembered base URL, the due check, and the
// option updates of Superio and RavoDio, against loopback servers.
#include "wait.h"
#include "http_test_server.h"

#include "core/preferences.h"
#include "http/client.h"
#include "superio/cache.h"
#include "superio/dns.h"
#include "superio/fast_dio.h"
#include "superio/http.h"
#include "superio/ravo_dio.h"
#include "superio/secure_dio.h"
#include "superio/superio.h"
#include "util/spawn.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace ravo;
using namespace ravo::superio;
using namespace std::chrono_literals;
using test::wait;
using test::HttpRequest;
using test::HttpTestServer;

namespace {

// A base URL whose /api/status answers `status` after `delay`.
struct Api {
    // The handler reads status and delay at each request, through this-> because the constructor's
    // parameters have the same names and are not captured. The delay comes before the response, so
    // it is the time a probe has to wait for its result.
    Api(int status = 200, std::chrono::milliseconds delay = 0ms) : status(status), delay(delay)
    {
        server.route("/api/status", [this](const HttpRequest &, QTcpSocket &socket) -> QCoro::Task<> {
            const bool connected = co_await HttpTestServer::pause(socket, this->delay);
            if (connected)
                HttpTestServer::respond(socket, this->status, "{}");
        });
    }
    QString url() const { return server.baseUrl(); }

    HttpTestServer server;
    int status;
    std::chrono::milliseconds delay;
};

// Lets the system pick a free port and gives it up again when the server object goes out of scope.
// Connections to it are then refused, as long as no other process takes the port in the meantime.
QString closedUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
}

// Options for the probes. The sum of both times is also how long a failed probe's result is held
// back. Each call makes a new object, which matters where options are compared by identity.
std::shared_ptr<const http::Options> timeouts(std::chrono::milliseconds connect, std::chrono::milliseconds receive)
{
    return std::make_shared<const http::Options>(http::Options{.connectTimeout = connect, .receiveTimeout = receive});
}

// Selectors built here share one encrypted cache, so a winner stored by one is remembered by the
// next in the same test. The creation callback notes the base URL of each client, probes apart
// from ordinary clients; these lists show which URLs were raced and in what order.
class SuperioFastDioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cache.attach(&store);
        cache.init();
    }

    // The default duration of 600 s outlasts every test, so after its first race a selector is not
    // due again unless forced. A duration of 0 makes it due at each call.
    std::shared_ptr<FastDio> selector(QStringList urls, std::shared_ptr<const http::Options> testOptions = nullptr,
                                      std::chrono::milliseconds duration = 600s)
    {
        SuperioOptions options;
        options.baseUrls = std::move(urls);
        options.testOptions = std::move(testOptions);
        options.duration = duration;
        // The lists belong to the fixture and keep growing over all selectors of a test, so
        // expected counts are running totals.
        options.onDioCreated = [this](http::Client &client, bool isProbe) {
            (isProbe ? probesBuilt : clientsBuilt).append(client.options().baseUrl);
        };
        return std::make_shared<FastDio>(options, cache);
    }

    MemoryPreferences store;
    Cache cache;
    QStringList probesBuilt;
    QStringList clientsBuilt;
};

TEST_F(SuperioFastDioTest, OneBaseUrlIsUsedWithoutAnyProbe)
{
    // A probe of this URL could only fail, so getting a client for it quickly shows that the
    // single entry is taken as it is.
    const QString only = closedUrl();
    auto dio = selector({only});
    QElapsedTimer clock;
    clock.start();

    auto client = wait(dio->asyncGet());

    EXPECT_LT(clock.elapsed(), 200);
    EXPECT_EQ(client->options().baseUrl, only);
    EXPECT_EQ(dio->baseUrl(), only);
    EXPECT_TRUE(probesBuilt.isEmpty());
}

TEST_F(SuperioFastDioTest, TheFasterHealthyBaseUrlWins)
{
    // The slow one is listed first, so the fast one cannot win by its place in the list.
    Api slow(200, 400ms), fast;
    auto dio = selector({slow.url(), fast.url()});

    auto client = wait(dio->asyncGet());

    EXPECT_EQ(client->options().baseUrl, fast.url());
    EXPECT_EQ(cache.getSync("baseUrl"), fast.url());
    // With no remembered winner there is no head start: both are probed, in list order.
    EXPECT_EQ(probesBuilt, (QStringList{slow.url(), fast.url()}));
    // The first race always counts as a change: a fresh client on the winner.
    EXPECT_EQ(clientsBuilt, (QStringList{slow.url(), fast.url()}));
}

TEST_F(SuperioFastDioTest, ASlowSuccessBeatsAFastFailure)
{
    // A 200 after 1.5 s against a 500 after 0.1 s, whose result is held back by
    // connect + receive timeout of the probes (4 s here).
    Api slowHealthy(200, 1500ms), fastFailing(500, 100ms);
    auto dio = selector({fastFailing.url(), slowHealthy.url()}, timeouts(1s, 3s));
    QElapsedTimer clock;
    clock.start();

    auto client = wait(dio->asyncGet());

    EXPECT_EQ(client->options().baseUrl, slowHealthy.url());
    EXPECT_GE(clock.elapsed(), 1400);
    // Decided by the success, not by the end of the failure's hold-back (4.1 s at the
    // earliest); any tighter bound only measured the machine's load.
    EXPECT_LT(clock.elapsed(), 4000);
}

TEST_F(SuperioFastDioTest, WhenAllFailTheFirstFailureWinsAfterTheExtraWait)
{
    Api broken(503, 0ms);
    const QString refused = closedUrl();
    // Held back by 200 + 300 = 500 ms; the check below allows for timers that fire a little early.
    auto dio = selector({broken.url(), refused}, timeouts(200ms, 300ms));
    QElapsedTimer clock;
    clock.start();

    auto client = wait(dio->asyncGet());

    // Both fail almost at once, so either may come first.
    EXPECT_TRUE(client->options().baseUrl == broken.url() || client->options().baseUrl == refused);
    EXPECT_GE(clock.elapsed(), 450) << "held back by connect + receive timeout";
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST_F(SuperioFastDioTest, RemembersTheWinnerOnlyWhileItIsListed)
{
    Api a, b;
    // The remembered URL is the second in the list, so getting it shows that memory goes before
    // list order.
    wait(cache.set("baseUrl", b.url()));
    auto dio = selector({a.url(), b.url()});
    EXPECT_EQ(dio->get()->options().baseUrl, b.url()) << "the remembered base URL serves at once";

    wait(cache.set("baseUrl", QStringLiteral("https://gone.example")));
    auto other = selector({a.url(), b.url()});
    // A remembered URL that is no longer listed is passed over for the first entry.
    EXPECT_EQ(other->get()->options().baseUrl, a.url());
}

TEST_F(SuperioFastDioTest, ProbesOnlyWhenDueOrForced)
{
    Api a, b;
    auto dio = selector({a.url(), b.url()});
    wait(dio->asyncGet());
    wait(dio->asyncGet());
    EXPECT_EQ(probesBuilt.size(), 2) << "one race until the duration passed";

    // Forcing starts a race although the 600 s have not passed, and asks both URLs.
    wait(dio->forceTest());
    EXPECT_EQ(probesBuilt.size(), 4);

    // A new selector's first race lets the remembered winner answer alone; later races are full.
    auto due = selector({a.url(), b.url()}, nullptr, 0ms);
    wait(due->asyncGet());
    EXPECT_EQ(probesBuilt.size(), 5);
    wait(due->asyncGet());
    // The running total over both selectors is 2 + 2 + 1 + 2 = 7.
    EXPECT_EQ(probesBuilt.size(), 7);
}

TEST_F(SuperioFastDioTest, GetNeverWaitsForARace)
{
    // The slow one is both first in the list and the later winner, so the base URL is the same
    // before and after the race.
    Api slow(200, 500ms), slower(200, 800ms);
    auto dio = selector({slow.url(), slower.url()});
    QElapsedTimer clock;
    clock.start();

    // Starts the race and returns at once with the client for the first listed URL.
    auto first = dio->get();
    auto second = dio->get(); // a race is running: the current client, no second race

    EXPECT_LT(clock.elapsed(), 100);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(dio->isTesting());
    EXPECT_EQ(wait(dio->asyncGet())->options().baseUrl, slow.url()) << "asyncGet does not wait for the race either";
    // Longer than the 500 ms the winner needs, so the race is over.
    wait([]() -> QCoro::Task<> { co_await QCoro::sleepFor(1s); }());
    EXPECT_FALSE(dio->isTesting());
    EXPECT_EQ(dio->get()->options().baseUrl, slow.url());
    // The last get() started no race, as the selector is not due again yet.
    EXPECT_EQ(probesBuilt.size(), 2);
}

TEST_F(SuperioFastDioTest, BaseUrlsUnderInvalidAreNeverProbedNorChosen)
{
    Api healthy, other;
    // The rule looks at the host alone: upper case and a port make no difference.
    auto dio = selector({"https://api1.ravo.invalid", healthy.url(), "https://api2.ravo.INVALID:8443"});
    EXPECT_EQ(dio->get()->options().baseUrl, healthy.url()) << "the first client is one that can resolve";
    EXPECT_EQ(wait(dio->asyncGet(true))->options().baseUrl, healthy.url());
    EXPECT_TRUE(probesBuilt.isEmpty()) << "one usable base URL wins without a probe";

    wait(cache.remove("baseUrl")); // no remembered winner: both usable ones race at once
    auto two = selector({"https://api1.ravo.invalid", healthy.url(), other.url()});
    wait(two->asyncGet());
    EXPECT_EQ(probesBuilt, (QStringList{healthy.url(), other.url()}));

    // Nothing usable at all: the first listed, without a probe or a wait.
    auto none = selector({"https://api1.ravo.invalid", "https://api2.ravo.invalid"});
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(wait(none->asyncGet())->options().baseUrl, "https://api1.ravo.invalid");
    EXPECT_LT(clock.elapsed(), 200);
    // Still the two probes of the selector before; this one added none.
    EXPECT_EQ(probesBuilt.size(), 2);
}

TEST_F(SuperioFastDioTest, TheRememberedBaseUrlRacesAloneForItsHeadStart)
{
    Api a, b;
    wait(cache.set("baseUrl", b.url()));
    auto dio = selector({a.url(), b.url()});
    EXPECT_EQ(wait(dio->asyncGet())->options().baseUrl, b.url());
    EXPECT_EQ(probesBuilt, QStringList{b.url()}) << "it answered: nobody else was asked";

    // Gone since: the others join after the head start, and a healthy one wins.
    probesBuilt.clear();
    const QString gone = closedUrl();
    wait(cache.set("baseUrl", gone));
    auto moved = selector({a.url(), gone});
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(wait(moved->asyncGet())->options().baseUrl, a.url());
    // Not before the head start is over (a coarse timer may fire up to 5 % early).
    EXPECT_GE(clock.elapsed(), SuperioOptions{}.headStart.count() * 9 / 10);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(probesBuilt, (QStringList{gone, a.url()}));
}

TEST_F(SuperioFastDioTest, OnceAWinnerIsKnownNoProbeIsLeftWaiting)
{
    // The failure is held back by the probes' timeout (5 s here); the healthy answer decides the
    // race long before, and the failed probe ends with it instead of sitting out its hold-back.
    Api failing(500, 0ms), healthy(200, 200ms);
    auto dio = selector({failing.url(), healthy.url()}, timeouts(2s, 3s));
    EXPECT_EQ(wait(dio->asyncGet())->options().baseUrl, healthy.url());
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(settleDetachedTasks(10s));
    EXPECT_LT(clock.elapsed(), 2500);
}

TEST_F(SuperioFastDioTest, ARaceNobodyWaitsForEndsWithItsSelector)
{
    {
        Api slow(200, 3s), slower(200, 4s);
        auto dio = selector({slow.url(), slower.url()});
        dio->get();
        EXPECT_TRUE(dio->isTesting());
    }
    // Its owner's callbacks and cache are not touched after: no client is built for a winner.
    clientsBuilt.clear();
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(settleDetachedTasks(10s));
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_TRUE(clientsBuilt.isEmpty());
}

TEST(SuperioOptionsTest, EqualityIgnoresOrderAndCallbacksButNeedsTheSameOptionObjects)
{
    auto shared = timeouts(1s, 1s);
    SuperioOptions a{.baseUrls = {"https://a", "https://b"}, .secureUri = QUrl("https://s/pin"), .options = shared};
    SuperioOptions b = a;
    // The repeated entry is deliberate: the URLs are compared as a set, so {b, a, b} equals {a,
    // b}. The probe path does not count either.
    b.baseUrls = {"https://b", "https://a", "https://b"};
    b.testPath = "/other";
    b.onDioCreated = [](http::Client &, bool) {};
    EXPECT_EQ(a, b);
    // Equal objects must have equal hashes, so the hash has to leave out the same things as the
    // comparison.
    EXPECT_EQ(a.hash(), b.hash());

    SuperioOptions copy = a;
    copy.options = timeouts(1s, 1s); // equal content, another object
    EXPECT_FALSE(a == copy);
    // Start again from the original before each change, so that each comparison differs in one
    // field.
    copy = a;
    copy.duration = 1s;
    EXPECT_FALSE(a == copy);
    copy = a;
    copy.secureUri = QUrl("https://s/other");
    EXPECT_FALSE(a == copy);
}

// Superio is built from references to the cache, the DNS object and the relay, so it is declared
// after them and destroyed before them. The resolver points at loopback port 1, where nothing is
// expected to answer, which keeps the lookups of these tests off the network.
class SuperioTest : public ::testing::Test {
protected:
    SuperioTest()
    {
        cache.attach(&store);
    }
    MemoryPreferences store;
    Cache cache;
    DNS dns{std::make_unique<DohResolver>(QList<QUrl>{QUrl("http://127.0.0.1:1/dns-query")}), cache};
    HTTP relay{[](http::Client &) {}};
    Superio superio{cache, dns, relay};
};

TEST_F(SuperioTest, BindsEveryClientToTheSecureTransportThenRunsTheCallersCallback)
{
    Api api;
    QList<bool> calls;
    bool secureFirst = true;
    SuperioOptions options{.baseUrls = {api.url()}, .secureUri = QUrl("https://api.ravo.test/pin")};
    options.onDioCreated = [&](http::Client &client, bool isProbe) {
        // The secure adapter must already be in place when the caller's callback runs. Once one
        // client lacks it, the flag stays false.
        secureFirst = secureFirst && dynamic_cast<SecureAdapter *>(client.adapter().get()) != nullptr;
        calls.append(isProbe);
    };
    wait(superio.init(options));

    auto client = superio.get();
    EXPECT_EQ(wait(client->get("/api/status")).statusCode, 200) << "plain HTTP base URLs are spoken to directly";
    EXPECT_TRUE(secureFirst);
    // Without this check the one above would also pass if the callback had not run, since the flag
    // starts as true.
    EXPECT_FALSE(calls.isEmpty());
    EXPECT_EQ(relay.port(), HTTP::defaultPort);
}

TEST_F(SuperioTest, EqualOptionsKeepTheSelector)
{
    SuperioOptions options{.baseUrls = {"https://a.example", "https://b.example"}, .secureUri = QUrl("https://s/p")};
    wait(superio.init(options));
    // Kept only to compare addresses: the same pointer means that the update did not build a new
    // selector.
    FastDio *selector = superio.selector();

    options.baseUrls = {"https://b.example", "https://a.example"};
    wait(superio.update(options));
    EXPECT_EQ(superio.selector(), selector);

    // A changed set of URLs, unlike a changed order, needs a new selector.
    options.baseUrls.append("https://c.example");
    wait(superio.update(options));
    EXPECT_NE(superio.selector(), selector);
}

// A base class is built before the members of the derived one, so superio is ready when RavoDio
// takes its reference.
class SuperioRavoDioTest : public SuperioTest {
protected:
    RavoDio ravoDio{superio};
};

TEST_F(SuperioRavoDioTest, StoredApisDropOnlyLeadingUnusableEntries)
{
    wait(store.setString("apis", "junk https://a.example https://b.example https://a.example word"));
    wait(store.setString("secure_url", "https://s.example/0123"));
    wait(ravoDio.init(store));
    EXPECT_EQ(ravoDio.apis(), (QStringList{"https://a.example", "https://b.example", "word"}));
    EXPECT_EQ(ravoDio.secureUri(), QUrl("https://s.example/0123"));
}

TEST_F(SuperioRavoDioTest, UnusableSettingsFallBackToTheBuiltIns)
{
    // The build's own (placeholders, or the demo emulator in the trees scripts/build.sh makes).
    ASSERT_FALSE(RavoDio::builtinApis().isEmpty());
    wait(store.setString("apis", "junk words only"));
    wait(store.setString("secure_url", "no-authority"));
    wait(ravoDio.init(store));
    EXPECT_EQ(ravoDio.apis(), RavoDio::builtinApis());
    EXPECT_EQ(ravoDio.secureUri(), RavoDio::builtinSecureUri());
    EXPECT_FALSE(RavoDio::builtinSecureUri().host().isEmpty());
    EXPECT_EQ(RavoDio::builtinSecureUri().path().size(), 41);
}

TEST_F(SuperioRavoDioTest, UpdateApisStoresWhatItGotAndSkipsUnchangedConfigurations)
{
    wait(ravoDio.init(store));
    wait(ravoDio.updateApis({"https://a.example", "https://b.example"}, QStringLiteral("https://s.example/ff")));
    // Stored as one string, joined by spaces in the order given, which is the form init() reads
    // back.
    EXPECT_EQ(store.getString("apis"), "https://a.example https://b.example");
    EXPECT_EQ(store.getString("secure_url"), "https://s.example/ff");
    FastDio *selector = superio.selector();

    wait(ravoDio.updateApis({"https://b.example", "https://a.example"}, QStringLiteral("https://s.example/ff")));
    EXPECT_EQ(superio.selector(), selector) << "same set, same secure URL: no new selector, no probe";

    // An empty list and a missing URL remove their keys instead of storing empty values, which
    // brings the built-in list back.
    wait(ravoDio.updateApis({}, std::nullopt));
    EXPECT_FALSE(store.contains("apis"));
    EXPECT_FALSE(store.contains("secure_url"));
    EXPECT_EQ(ravoDio.apis(), RavoDio::builtinApis());
}

TEST_F(SuperioRavoDioTest, ResetForgetsTheRememberedBaseUrlAndAddresses)
{
    wait(ravoDio.init(store));
    // Gives reset() something of each kind to forget: a remembered base URL, a persisted address
    // and, through updateApis, a stored list.
    wait(cache.set("baseUrl", RavoDio::builtinApis().first()));
    wait(cache.set("dns", R"({"x:A":"10.0.0.1"})"));
    wait(ravoDio.updateApis({"https://a.example"}, std::nullopt));

    wait(ravoDio.reset());

    EXPECT_EQ(cache.getSync("baseUrl"), std::nullopt);
    EXPECT_EQ(cache.getSync("dns"), std::nullopt);
    // The list in use goes back to the built-in one at once, together with the stored copy.
    EXPECT_EQ(ravoDio.apis(), RavoDio::builtinApis());
    EXPECT_FALSE(store.contains("apis"));
}

} // namespace
