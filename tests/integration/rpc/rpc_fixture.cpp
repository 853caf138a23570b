/*
 * Shares one emulator process and one transport across a suite while giving each test a client of
 * its own. SetUp stores the emulator's addresses and installs the client hook before useClient
 * calls init, since init works from those settings and the hook adds the cache and the recorder.
 * The hook and the session source both capture the current fixture, so TearDown replaces them with
 * empty ones before the transport passes to the next test.
 */
#include "rpc_fixture.h"

#include "curl_client.h"

#include "rpc/user.h"
#include "superio/ravo_dio.h"
#include "superio/transport.h"
#include "util/app_info.h"

namespace ravo::testing {

ServiceProcess *RpcFixture::service = nullptr;
superio::Transport *RpcFixture::transport = nullptr;

void RpcFixture::SetUpTestSuite()
{
    transport = new superio::Transport;
    service = new ServiceProcess;
    if (!service->start({QStringLiteral("--ss-server"), QStringLiteral("none"), QStringLiteral("--quiet")}))
        ADD_FAILURE() << "the emulator did not start: " << service->error().toStdString();
}

void RpcFixture::TearDownTestSuite()
{
    delete service;
    service = nullptr;
    delete transport;
    transport = nullptr;
}

RavoDio &RpcFixture::dio()
{
    return transport->dio();
}

QJsonObject RpcFixture::admin(const QByteArray &method, const QString &path, const QJsonObject &body)
{
    const HttpResult answer = ServiceClient(*service).admin(method, path, body);
    // Integer division keeps only the hundreds: 204 / 100 is 2 and passes, 404 / 100 is 4 and
    // throws.
    if (answer.status / 100 != 2)
        throw std::runtime_error(QStringLiteral("the emulator refused %1 %2: %3")
                                     .arg(QString::fromLatin1(method), path, QString::fromUtf8(answer.body))
                                     .toStdString());
    return answer.json();
}

void RpcFixture::fault(const QString &apiPath, QJsonObject spec)
{
    spec.insert(QStringLiteral("path"), apiPath);
    admin("POST", QStringLiteral("/admin/faults"), spec);
}

void RpcFixture::clearFaults()
{
    admin("DELETE", QStringLiteral("/admin/faults"));
}

void RpcFixture::SetUp()
{
    ASSERT_TRUE(service->running()) << "the emulator did not start: " << service->error().toStdString();
    AppInfo::instance().udid.clear();
    run(settings.setString(QStringLiteral("apis"), service->baseUrl()));
    run(settings.setString(QStringLiteral("secure_url"), service->secureUrl()));
    dio().setOnClientCreated([this](http::Client &client) {
        client.addInterceptor(std::make_shared<rpc::JrpcCacheInterceptor>(maxAge, maxStale));
        wire = std::make_shared<RecordingInterceptor>();
        client.addInterceptor(wire);
    });
    useClient();
    rpc::RavoModule::setSessionSource([this] { return credentials; });
}

void RpcFixture::TearDown()
{
    // Without a running process there is nobody to answer the admin request, so the reset is
    // skipped.
    if (service->running())
        clearFaults();
    dio().setOnClientCreated({});
    rpc::RavoModule::setSessionSource({});
}

void RpcFixture::useClient(std::chrono::milliseconds newMaxAge, std::chrono::milliseconds newMaxStale)
{
    maxAge = newMaxAge;
    maxStale = newMaxStale;
    // Dropping the old recorder makes sent() start from 0 again instead of counting the previous
    // client's requests.
    wire.reset();
    run(dio().init(settings));
}

models::Session RpcFixture::signIn(const QString &username)
{
    const models::Session session =
        run(rpc::UserProxy(dio()).login(username, QStringLiteral(RAVO_SERVICE_DEMO_PASSWORD)));
    // The session source returns this member whenever it is asked, so later calls carry the new
    // session without reinstalling anything. A missing id becomes 0.
    credentials = {session.id.value_or(0), session.token};
    return session;
}

} // namespace ravo::testing
