#include "rpc_fixture.h"

#include "rpc/user.h"
#include "superio/ravo_dio.h"
#include "util/app_info.h"

namespace ravo::testing {

ServiceEmulator *RpcFixture::emulator = nullptr;

namespace {
// Why the emulator did not come up; every test of the suite then fails with it.
std::string startFailure;
} // namespace

void RpcFixture::SetUpTestSuite()
{
    try {
        emulator = new ServiceEmulator;
    } catch (const std::exception &e) {
        startFailure = e.what();
    }
}

void RpcFixture::TearDownTestSuite()
{
    delete emulator;
    emulator = nullptr;
}

void RpcFixture::SetUp()
{
    ASSERT_NE(emulator, nullptr) << startFailure;
    AppInfo::instance().udid.clear();
    run(settings.setString(QStringLiteral("apis"), emulator->baseUrl()));
    run(settings.setString(QStringLiteral("secure_url"), emulator->secureUrl().toString()));
    RavoDio::instance().setOnClientCreated([this](http::Client &client) {
        client.addInterceptor(std::make_shared<rpc::JrpcCacheInterceptor>(maxAge, maxStale));
        wire = std::make_shared<RecordingInterceptor>();
        client.addInterceptor(wire);
    });
    useClient();
    rpc::RavoModule::setSessionSource([this] { return credentials; });
}

void RpcFixture::TearDown()
{
    if (emulator)
        emulator->clearFaults();
    RavoDio::instance().setOnClientCreated({});
    rpc::RavoModule::setSessionSource({});
}

void RpcFixture::useClient(std::chrono::milliseconds newMaxAge, std::chrono::milliseconds newMaxStale)
{
    maxAge = newMaxAge;
    maxStale = newMaxStale;
    wire.reset();
    run(RavoDio::instance().init(settings));
}

models::Session RpcFixture::signIn(const QString &username)
{
    const models::Session session =
        run(rpc::UserProxy().login(username, QStringLiteral(RAVO_SERVICE_DEMO_PASSWORD)));
    credentials = {session.id.value_or(0), session.token};
    return session;
}

} // namespace ravo::testing
