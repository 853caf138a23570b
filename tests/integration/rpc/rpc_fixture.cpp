#include "rpc_fixture.h"

#include "rpc/jrpc.h"
#include "rpc/user.h"
#include "superio/secure_dio.h"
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
    AppInfo &app = AppInfo::instance();
    app.udid.clear();
    useClient();
    rpc::Jrpc::setClientSource([this]() -> http::Client & { return *client; });
    rpc::RavoModule::setSessionSource([this] { return credentials; });
}

void RpcFixture::TearDown()
{
    if (emulator)
        emulator->clearFaults();
    rpc::Jrpc::setClientSource({});
    rpc::RavoModule::setSessionSource({});
}

void RpcFixture::useClient(std::chrono::milliseconds maxAge, std::chrono::milliseconds maxStale)
{
    client = std::make_unique<http::Client>(http::Options{.baseUrl = emulator->baseUrl(),
                                                          .connectTimeout = std::chrono::seconds(5),
                                                          .receiveTimeout = std::chrono::seconds(10)});
    superio::secureDio(*client, emulator->secureUrl());
    cache = std::make_shared<rpc::JrpcCacheInterceptor>(maxAge, maxStale);
    wire = std::make_shared<RecordingInterceptor>();
    client->addInterceptor(cache);
    client->addInterceptor(wire);
}

models::Session RpcFixture::signIn(const QString &username)
{
    const models::Session session =
        run(rpc::UserProxy().login(username, QStringLiteral(RAVO_SERVICE_DEMO_PASSWORD)));
    credentials = {session.id.value_or(0), session.token};
    return session;
}

} // namespace ravo::testing
