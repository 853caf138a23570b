// The response cache against the emulator, with shortened ages.
#include "http/cancel_token.h"
#include "http/transport_error.h"
#include "models/jrpc_error.h"
#include "qt_printers.h"
#include "rpc/system.h"
#include "rpc_fixture.h"

#include <QCoro/QCoroTimer>
#include <QJsonArray>

using namespace ravo;
using namespace ravo::testing;
using namespace std::chrono_literals;

namespace {

// These tests count requests leaving the client to tell a locally answered call from one that
// reached the service. A test picks the two ages with useClient(): how long an entry answers on
// its own, and how long it may still stand in when no reply comes. It then fills the entry through
// helps(), lets time pass with wait(), and reads sent() or arms a dropped connection on helpsPath
// to see which source answered.
class JrpcCache : public RpcFixture {
protected:
    QCoro::Task<QJsonValue> helps(rpc::JrpcOptions options = {})
    {
        return rpc::RavoModule(dio(), QStringLiteral("system")).call(QStringLiteral("helps"), std::move(options));
    }
    static void wait(std::chrono::milliseconds span) { QCoro::waitFor(QCoro::sleepFor(span)); }

    const QString helpsPath = QStringLiteral("/api/v1/system/helps");
};

} // namespace

TEST_F(JrpcCache, RepeatedCallsAreAnsweredLocallyUntilTheyExpire)
{
    useClient(400ms, 5s);
    const QJsonValue first = run(helps());
    EXPECT_EQ(run(helps()), first);
    EXPECT_EQ(sent(), 1);

    wait(500ms);
    run(helps());
    EXPECT_EQ(sent(), 2);

    // a call's own maxAge outlives the default
    run(helps({.maxAge = 60s}));
    // These 500 ms exceed the default of 400 ms, yet the two maxAge calls together may add just
    // one request to the 2 counted before.
    wait(500ms);
    run(helps({.maxAge = 60s}));
    EXPECT_EQ(sent(), 3);
}

TEST_F(JrpcCache, NoCacheAndForceRefreshAlwaysGoOut)
{
    run(helps({.noCache = true}));
    run(helps({.noCache = true}));
    EXPECT_EQ(sent(), 2);

    // noCache replies are not stored: with the connection dropped nothing stands in
    fault(helpsPath, {{"drop", true}});
    // The dropped attempt counts as sent too: 2 noCache calls, this one and 2 forced refreshes
    // make the 5 expected below.
    EXPECT_EQ(failure<http::TransportError>(helps()).kind(), http::TransportError::Kind::Connection);
    clearFaults();

    run(helps({.forceRefresh = true}));
    run(helps({.forceRefresh = true}));
    EXPECT_EQ(sent(), 5);
    // ... but refresh the entry that plain calls are answered from
    run(helps());
    EXPECT_EQ(sent(), 5);
}

TEST_F(JrpcCache, EqualCallsOnlyShareAnEntry)
{
    run(helps());
    run(helps({.params = rpc::Params{{QStringLiteral("page"), 1}}}));
    // The default version is v1 as well, so this matches the first call's entry, while the page
    // parameter above made a second one.
    run(helps({.ver = QStringLiteral("v1")}));
    EXPECT_EQ(sent(), 2) << "the same version, module, method and parameters share an entry";

    credentials = {7, QStringLiteral("another-session")};
    run(rpc::RavoModule(dio(), QStringLiteral("system")).call(QStringLiteral("helps")));
    EXPECT_EQ(sent(), 3) << "another session asks for itself";
    run(rpc::RavoModule(dio(), QStringLiteral("system")).call(QStringLiteral("config")));
    EXPECT_EQ(sent(), 4);
}

TEST_F(JrpcCache, WithoutAReplyAStoredAnswerStandsInUntilItIsTooOld)
{
    useClient(200ms, 1500ms);
    const auto stored = run(rpc::SystemProxy(dio()).helps());
    wait(300ms);

    fault(helpsPath, {{"drop", true}});
    const auto offline = run(rpc::SystemProxy(dio()).helps());
    EXPECT_EQ(sent(), 2) << "it asked the service first";
    EXPECT_EQ(offline, stored);

    // The entry is now about 1600 ms old, past the 1500 ms limit. Had the failed attempt at 300 ms
    // renewed its age, it would still stand in.
    wait(1300ms);
    EXPECT_EQ(failure<http::TransportError>(rpc::SystemProxy(dio()).helps()).kind(), http::TransportError::Kind::Connection);
}

TEST_F(JrpcCache, ServiceErrorsAndCancelledCallsAreNeverAnsweredFromTheCache)
{
    useClient(100ms, 60s);
    run(helps());
    wait(200ms);

    // The entry is stale after 200 ms but could stand in for 60 s, so the error getting through
    // shows that a service reply, even a failed one, rules that out.
    fault(helpsPath, {{"status", 500}, {"code", -500}, {"times", 1}});
    EXPECT_EQ(failure<JrpcError>(helps()).code(), -500);

    auto token = http::CancelToken::create();
    token->cancel(QStringLiteral("closed"));
    const auto cancelled = failure<http::TransportError>(helps({.cancelToken = token}));
    EXPECT_EQ(cancelled.kind(), http::TransportError::Kind::Cancelled);
    EXPECT_EQ(cancelled.cancelReason(), QStringLiteral("closed"));
}

TEST_F(JrpcCache, EveryClientTheTransportBuildsStartsEmpty)
{
    rpc::installResponseCache(dio());
    useClient();
    const auto stored = run(rpc::SystemProxy(dio()).helps());

    fault(helpsPath, {{"drop", true}});
    EXPECT_EQ(run(rpc::SystemProxy(dio()).helps()), stored) << "this client's cache answers";

    // The drop is still armed, so an entry carried over from the previous client would show up as
    // an answer instead of the connection error.
    useClient(); // a new selector, as after a change of the API list
    EXPECT_EQ(failure<http::TransportError>(rpc::SystemProxy(dio()).helps()).kind(), http::TransportError::Kind::Connection);
}
