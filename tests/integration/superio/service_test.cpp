// The transport against the service emulator: the probe race between two emulators,
// DNS-over-HTTPS with CNAME chains and provider failover, and the whole road from a
// host name through the DNS cache to a pinned HTTP/2 request.
#include "curl_client.h"
#include "service_process.h"
#include "test_pki.h"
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

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace ravo;
using namespace ravo::superio;
using namespace std::chrono_literals;
using test::wait;
using ravo::testing::ServiceClient;
using ravo::testing::ServiceProcess;

namespace {

// An emulator serving the given certificate.
ServiceProcess *startEmulator(const test::CertificateFiles &certificate)
{
    auto *service = new ServiceProcess;
    if (!service->start({"--port", "0", "--admin-port", "0", "--cert", certificate.certificate, "--key",
                         certificate.key, "--ss-server", "none", "--quiet"}))
        ADD_FAILURE() << "the emulator did not start: " << service->error().toStdString();
    return service;
}

// POST <admin>/admin/<action>; true on a 2xx answer.
bool admin(const ServiceProcess &service, const QString &action, const QJsonObject &body)
{
    return ServiceClient(service).admin("POST", "/admin/" + action, body).status / 100 == 2;
}

void clearFaults(const ServiceProcess &service)
{
    ServiceClient(service).admin("DELETE", "/admin/faults");
}

class SuperioServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pki = new test::TestPki;
        first = startEmulator(pki->selfSigned());
        second = startEmulator(pki->selfSigned());
    }
    static void TearDownTestSuite()
    {
        delete second;
        delete first;
        delete pki;
    }
    void SetUp() override
    {
        cache.attach(&store);
        clearFaults(*first);
        clearFaults(*second);
    }

    // A resolver that asks the emulator (pinned like the service itself); the first
    // provider is a closed port, so every lookup also exercises the failover.
    std::unique_ptr<DohResolver> emulatorResolver(const QString &path = "/dns-query")
    {
        auto client = std::make_shared<http::Client>(
            http::Options{.connectTimeout = 2s, .receiveTimeout = 2s, .responseType = http::ResponseType::Bytes});
        secureDio(*client, QUrl(first->secureUrl()), SecureContext{.dns = bootstrap});
        return std::make_unique<DohResolver>(
            QList<QUrl>{QUrl("https://127.0.0.1:1/dns-query"), QUrl(first->baseUrl() + path)}, client);
    }

    static inline test::TestPki *pki = nullptr;
    static inline ServiceProcess *first = nullptr;
    static inline ServiceProcess *second = nullptr;
    MemoryPreferences store;
    Cache cache;
    DNS bootstrap{std::make_unique<DohResolver>(QList<QUrl>{}), cache}; // for the resolver's own connections
};

TEST_F(SuperioServiceTest, DohLookupsFollowCnameChainsAndFailOver)
{
    ASSERT_TRUE(admin(*first, "dns", {{"svc.ravo.test", QJsonObject{{"A", QJsonArray{"10.1.2.3"}}}}}));
    DNS dns(emulatorResolver(), cache);

    EXPECT_EQ(wait(dns.lookupAsync("api.ravo.test")), "127.0.0.1");
    EXPECT_EQ(wait(dns.lookupAsync("cdn.ravo.test")), "127.0.0.1") << "two CNAMEs deep";
    EXPECT_EQ(wait(dns.lookupAsync("SVC.ravo.test", false)), "10.1.2.3");
    EXPECT_EQ(wait(dns.lookupAsync("nowhere.ravo.test")), std::nullopt);

    DNS china(emulatorResolver("/resolve"), cache);
    EXPECT_EQ(wait(china.lookupAsync("svc.ravo.test", false)), "10.1.2.3");
}

TEST_F(SuperioServiceTest, BrokenDohAnswersMoveOnToTheNextProvider)
{
    ASSERT_TRUE(admin(*first, "faults", {{"path", "/dns-query"}, {"status", 502}, {"body", "html"}, {"times", 1}}));
    auto client = std::make_shared<http::Client>(http::Options{.connectTimeout = 2s, .receiveTimeout = 2s});
    secureDio(*client, QUrl(first->secureUrl()), SecureContext{.dns = bootstrap});
    const QUrl provider(first->baseUrl() + "/dns-query");
    DohResolver resolver({provider, provider}, client);

    const QList<DohAnswer> answers = wait(resolver.lookup("api.ravo.test", DohResolver::typeA, 4, false));
    EXPECT_EQ(answers.first().data, "127.0.0.1");
}

SuperioOptions raceOptions(const QStringList &urls, const QString &secureUrl)
{
    SuperioOptions options;
    options.baseUrls = urls;
    options.secureUri = QUrl(secureUrl);
    return options;
}

TEST_F(SuperioServiceTest, ProbeRaceBetweenTwoEmulators)
{
    DNS dns(std::make_unique<DohResolver>(QList<QUrl>{}), cache);
    HTTP relay([](http::Client &) {});
    Superio superio(cache, dns, relay);

    // Two healthy base URLs: the faster wins.
    ASSERT_TRUE(admin(*first, "faults", {{"path", "/api/status"}, {"delay_ms", 600}}));
    wait(superio.init(raceOptions({first->baseUrl(), second->baseUrl()}, first->secureUrl())));
    EXPECT_EQ(wait(superio.selector()->asyncGet())->options().baseUrl, second->baseUrl());
    EXPECT_EQ(cache.getSync("baseUrl"), second->baseUrl());

    // A 200 after 2 s beats a failure after 0.1 s, held back by the probe timeouts (5 s).
    clearFaults(*first);
    ASSERT_TRUE(admin(*first, "faults", {{"path", "/api/status"}, {"delay_ms", 2000}}));
    ASSERT_TRUE(admin(*second, "faults", {{"path", "/api/status"}, {"delay_ms", 100}, {"status", 500}}));
    wait(superio.update(raceOptions({second->baseUrl(), first->baseUrl()}, first->secureUrl()), true));
    QElapsedTimer clock;
    clock.start();
    auto client = wait(superio.selector()->asyncGet());
    EXPECT_EQ(client->options().baseUrl, first->baseUrl());
    EXPECT_GE(clock.elapsed(), 1900);
    EXPECT_LT(clock.elapsed(), 4500);

    // The chosen client carries a form POST larger than the server's first flow-control window.
    QList<std::pair<QString, QString>> fields{{"padding", QString(200 * 1024, QLatin1Char('p'))}};
    const http::Response config = wait(client->post("/api/v1/system/config", http::formData(fields),
                                                     {.contentType = QStringLiteral("application/x-www-form-urlencoded")}));
    EXPECT_EQ(config.statusCode, 200);
    EXPECT_TRUE(config.json.toObject().value("result").toObject().contains("secure_url"));
}

TEST_F(SuperioServiceTest, RavoDioReachesTheServiceByNameThroughItsOwnDns)
{
    // api.ravo.test exists only in the emulator's DNS-over-HTTPS table.
    DNS dns(emulatorResolver(), cache);
    HTTP relay([](http::Client &) {});
    Superio superio(cache, dns, relay);
    RavoDio ravoDio(superio);
    const QString byName = QStringLiteral("https://api.ravo.test:%1").arg(first->port());
    wait(store.setString("apis", byName));
    wait(store.setString("secure_url", first->secureUrl()));

    wait(ravoDio.init(store));
    const http::Response status = wait(ravoDio.get()->get("/api/status"));

    EXPECT_EQ(status.statusCode, 200);
    EXPECT_EQ(status.json.toObject().value("status").toString(), "ok");
    EXPECT_EQ(dns.answers().value("api.ravo.test:A"), "127.0.0.1");
    EXPECT_TRUE(cache.getSync("dns")->contains("api.ravo.test:A")) << "persisted for the next start";
}

TEST_F(SuperioServiceTest, AtStartNoResolverIsAskedAboutInvalidNames)
{
    // A resolver stand-in that answers every name with the loopback address and fails the
    // test when asked for a name under .invalid.
    test::HttpTestServer resolver;
    QStringList asked;
    resolver.route("/dns-query", [&](const test::HttpRequest &request, QTcpSocket &socket) -> QCoro::Task<> {
        const QString name =
            QUrlQuery(QString::fromLatin1(request.target.mid(request.target.indexOf('?') + 1))).queryItemValue("name");
        asked << name;
        if (name.endsWith(".invalid", Qt::CaseInsensitive))
            ADD_FAILURE() << "the resolver was asked for " << name.toStdString();
        test::HttpTestServer::respond(
            socket, 200, QStringLiteral(R"({"Status":0,"Answer":[{"name":"%1","type":1,"TTL":300,"data":"127.0.0.1"}]})")
                             .arg(name)
                             .toUtf8());
        co_return;
    });
    DNS dns(std::make_unique<DohResolver>(QList<QUrl>{QUrl(resolver.baseUrl() + "/dns-query")}), cache);
    HTTP relay([](http::Client &) {});
    Superio superio(cache, dns, relay);
    RavoDio ravoDio(superio);
    // Placeholders around the working address, which the last run remembered.
    const QString working = QStringLiteral("https://api.ravo.test:%1").arg(first->port());
    wait(store.setString("apis", "https://api1.ravo.invalid " + working + " https://api2.ravo.invalid"));
    wait(store.setString("secure_url", first->secureUrl()));
    cache.init();
    wait(cache.set("baseUrl", working));

    wait(ravoDio.init(store));
    EXPECT_EQ(wait(ravoDio.get()->get("/api/status")).statusCode, 200);
    wait(ravoDio.forceTest());
    EXPECT_EQ(superio.selector()->baseUrl(), working);
    // The service's answer brings the built-in list back (placeholders in this build) and
    // warms every API host's address up.
    wait(ravoDio.updateApis({working}, first->secureUrl()));
    wait(ravoDio.forceTest());
    wait([]() -> QCoro::Task<> { co_await QCoro::sleepFor(300ms); }());

    asked.removeDuplicates();
    EXPECT_EQ(asked, QStringList{"api.ravo.test"});
}

} // namespace
