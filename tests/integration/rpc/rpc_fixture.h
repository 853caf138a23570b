#pragma once
// The application's API client (the transport's RavoDio, one for the suite as the app has
// one for its run) pointed at the emulator through its settings:
// the secure transport (HTTPS, HTTP/2, pinned certificate) with the response cache and
// a recorder of what reaches the network behind it.
#include "core/preferences.h"
#include "http/client.h"
#include "models/session.h"
#include "rpc/cache.h"
#include "rpc/ravo.h"
#include "service_process.h"
#include "wait.h"

#include <QJsonObject>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace ravo::superio {
class Transport;
}

namespace ravo::testing {

// Sits behind the cache, so it sees exactly the requests that go out.
class RecordingInterceptor : public http::Interceptor {
public:
    QCoro::Task<http::Step> onRequest(http::Request &request) override
    {
        requests.append(request);
        co_return http::Next{};
    }
    QList<http::Request> requests;
};

class RpcFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A new selector, whose client gets a fresh cache of these default ages.
    void useClient(std::chrono::milliseconds maxAge = rpc::JrpcCacheInterceptor::kDefaultMaxAge,
                   std::chrono::milliseconds maxStale = rpc::JrpcCacheInterceptor::kDefaultMaxStale);
    // Signs in with a seeded account and makes its session the one calls carry.
    models::Session signIn(const QString &username);
    void signOut() { credentials = {}; }

    template<class T>
    static T run(QCoro::Task<T> task)
    {
        return test::wait(std::move(task));
    }

    // Runs a call that must fail with E and returns the error.
    template<class E, class T>
    static E failure(QCoro::Task<T> task)
    {
        try {
            test::wait(std::move(task));
        } catch (const E &error) {
            return error;
        }
        throw std::runtime_error("the call did not fail as expected");
    }

    int sent() const { return wire ? int(wire->requests.size()) : 0; }
    const http::Request &lastSent() const { return wire->requests.constLast(); }

    // The emulator's admin interface: the JSON answer; throws when the emulator refuses.
    static QJsonObject admin(const QByteArray &method, const QString &path, const QJsonObject &body = {});
    // Makes the next requests to `apiPath` fail as described (see the emulator's faults).
    static void fault(const QString &apiPath, QJsonObject spec);
    static void clearFaults();

    static RavoDio &dio();

    static ServiceProcess *service;
    static superio::Transport *transport;
    MemoryPreferences settings;
    std::chrono::milliseconds maxAge = rpc::JrpcCacheInterceptor::kDefaultMaxAge;
    std::chrono::milliseconds maxStale = rpc::JrpcCacheInterceptor::kDefaultMaxStale;
    // set when the transport builds its client, on the first call
    std::shared_ptr<RecordingInterceptor> wire;
    rpc::SessionCredentials credentials;
};

} // namespace ravo::testing
