// Reading DNS-over-HTTPS JSON replies, and the resolver's rotation and answer cache
// against a loopback provider.
#include "wait.h"
#include "http_test_server.h"

#include "superio/doh_resolver.h"

#include <QCoroTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace ravo;
using namespace ravo::superio;
using test::wait;
using test::HttpRequest;
using test::HttpTestServer;

namespace {

// The parse tests need no network: this URL and the fixed time of receipt are simply handed to the
// parser, which copies the one into each answer and counts the TTL from the other. A fixed time
// makes the expected expiry exact.
const QUrl provider(QStringLiteral("https://1.1.1.1/dns-query"));
const QDateTime received = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

QList<DohAnswer> parse(const QByteArray &reply, const QString &name = QStringLiteral("api.example.com"))
{
    return DohResolver::parse(reply, name, DohResolver::typeA, provider, received);
}

// The reply mixes a CNAME (type 5), the A record it leads to, an A record of the asked name itself
// and an AAAA record (type 28). Only the two A records may remain.
TEST(SuperioDohParseTest, TakesTheARecordsOfTheAskedNameDirectAnswersFirst)
{
    const QList<DohAnswer> answers = parse(R"({"Status":0,"TC":false,"RD":true,"RA":true,"AD":false,"CD":false,
        "Question":[{"name":"api.example.com.","type":1}],
        "Answer":[{"name":"api.example.com.","type":5,"TTL":60,"data":"edge.cdn.net."},
                  {"name":"edge.cdn.net.","type":1,"TTL":20,"data":"10.0.0.2"},
                  {"name":"API.Example.com.","type":1,"TTL":300,"data":"10.0.0.1"},
                  {"name":"api.example.com.","type":28,"TTL":300,"data":"::1"}]})");

    ASSERT_EQ(answers.size(), 2);
    // Third in the reply but first in the result, because its owner is the asked name once case
    // and the trailing dot are ignored.
    EXPECT_EQ(answers[0].data, "10.0.0.1");
    EXPECT_EQ(answers[0].validUntil, received.addSecs(300));
    EXPECT_EQ(answers[1].data, "10.0.0.2") << "the end of the CNAME chain, for the asked name";
    EXPECT_EQ(answers[1].name, "api.example.com");
    EXPECT_EQ(answers[1].provider, provider);
}

TEST(SuperioDohParseTest, MalformedOrEmptyRepliesAreErrors)
{
    // Each reply fails for a reason of its own. A list in which no record is usable counts as no
    // answer, and values are not converted: the type "1" as a string does not pass for 1.
    const QList<QByteArray> bad = {
        "",
        "not json",
        "[1,2]",
        R"({"Answer":[{"name":"api.example.com","type":1,"data":"10.0.0.1"}]})", // no Status
        R"({"Status":3,"Answer":[]})",                                           // NXDOMAIN
        R"({"Status":0})",                                                       // no answer
        R"({"Status":0,"Answer":"nope"})",
        R"({"Status":0,"Answer":[{"name":"api.example.com","type":1,"data":"not-an-ip"}]})",
        R"({"Status":0,"Answer":[{"name":"api.example.com","type":"1","data":"10.0.0.1"}]})",
        R"({"Status":0,"Answer":[{"name":"api.example.com","type":1,"data":12}]})",
        R"({"Status":0,"Answer":[null,7,"x"]})",
    };
    for (const QByteArray &reply : bad) {
        // Names the reply in the failure message, since all of them share one expectation.
        SCOPED_TRACE(reply.toStdString());
        EXPECT_THROW(parse(reply), DohError);
    }
}

// A provider that answers from a table and counts the questions it got.
class Provider {
public:
    // The first failFirst requests get a 503 and the later ones an answer; with 0 each request is
    // answered.
    explicit Provider(int failFirst = 0) : _failFirst(failFirst)
    {
        server.route("/dns-query", [this](const HttpRequest &request, QTcpSocket &socket) -> QCoro::Task<> {
            const QUrlQuery query(QString::fromLatin1(request.target.mid(request.target.indexOf('?') + 1)));
            names.append(query.queryItemValue("name"));
            accepts.append(request.headers.value("accept"));
            // The current request is already in names, hence <=: with _failFirst 1, the first
            // request sees size 1 and fails, the second sees 2 and is answered.
            if (names.size() <= _failFirst) {
                HttpTestServer::respond(socket, 503, "busy");
            } else {
                // The last octet is the number of the request, so an address tells which query
                // produced it.
                HttpTestServer::respond(socket, 200,
                                        QStringLiteral(R"({"Status":0,"Answer":[{"name":"%1","type":1,"TTL":%2,"data":"10.1.1.%3"}]})")
                                            .arg(query.queryItemValue("name"))
                                            .arg(ttl)
                                            .arg(names.size())
                                            .toUtf8(),
                                        {{"Content-Type", "application/dns-json"}});
            }
            // Makes the lambda a coroutine; it has no co_await that would do so.
            co_return;
        });
    }
    QUrl url() const { return QUrl(server.baseUrl() + "/dns-query"); }

    HttpTestServer server;
    QStringList names;
    QList<QByteArray> accepts;
    // Read at each request, so a test can change it between lookups.
    int ttl = 300;

private:
    int _failFirst;
};

TEST(SuperioDohResolverTest, RotatesThroughProvidersUntilTheAttemptLimit)
{
    // Far more failures than the test sends requests, so this provider does not recover.
    Provider failing(100);
    Provider healthy;
    DohResolver resolver({failing.url(), healthy.url()});

    const QList<DohAnswer> answers = wait(resolver.lookup("Host.Example.", DohResolver::typeA, 4, false));
    EXPECT_EQ(answers.first().data, "10.1.1.1");
    EXPECT_EQ(failing.names, QStringList{"host.example"});
    EXPECT_EQ(healthy.names, QStringList{"host.example"});
    EXPECT_EQ(healthy.accepts.first(), "application/dns-json");

    // Only failing providers: attempt i asks provider i mod n, then the lookup fails.
    Provider second(100);
    DohResolver hopeless({failing.url(), second.url()});
    // Attempts 0 to 3 ask failing, second, failing, second, which makes two queries for each.
    EXPECT_THROW(wait(hopeless.lookup("x.example", DohResolver::typeA, 4, false)), DohError);
    // One query is left over from the first lookup.
    EXPECT_EQ(failing.names.size(), 1 + 2);
    EXPECT_EQ(second.names.size(), 2);
}

TEST(SuperioDohResolverTest, AnswerCacheServesUntilTheTtlRunsOut)
{
    Provider provider;
    DohResolver resolver({provider.url()});

    // This lookup fills the cache and the next, equal one is served from it.
    wait(resolver.lookup("a.example", DohResolver::typeA, 1, true));
    wait(resolver.lookup("a.example", DohResolver::typeA, 1, true));
    EXPECT_EQ(provider.names.size(), 1);
    wait(resolver.lookup("a.example", DohResolver::typeA, 1, false));
    EXPECT_EQ(provider.names.size(), 2) << "an uncached lookup always asks";

    provider.ttl = 0; // answers that expire at once
    wait(resolver.lookup("b.example", DohResolver::typeA, 1, true));
    // More than a full second, so the clock is clearly past the expiry of an answer with TTL 0.
    const auto sleep = []() -> QCoro::Task<> { co_await QCoro::sleepFor(std::chrono::milliseconds(1100)); };
    wait(sleep());
    wait(resolver.lookup("b.example", DohResolver::typeA, 1, true));
    // Counted by name, since names also holds the queries for a.example.
    EXPECT_EQ(provider.names.count("b.example"), 2);
}

} // namespace
