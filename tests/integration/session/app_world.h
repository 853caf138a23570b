#pragma once
// The app's services as start-up registers them, talking to the service emulator over the
// secure transport, with the real proxy engine over the Linux stand-ins (system proxy kept
// in a state file of the test's own), the real navigator with its dialog host, and the
// message area recorded.
#include "core/registry.h"
#include "curl_client.h"
#include "http/interceptor.h"
#include "models/node.h"
#include "proxy/http_proxy.h"
#include "services/connection_service.h"
#include "service_process.h"
#include "util/messenger.h"

#include <QJsonObject>
#include "standin_resources.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ravo {
class ConnectController;
class Messenger;
class Navigator;
class NodeService;
class SessionService;
class SettingService;
class UserService;
class VpnService;
} // namespace ravo

namespace ravo::testing {

// Changes the `result` of replies to one API path (the emulator's real answer otherwise):
// for answers the emulator never gives, such as an empty device identifier.
class ReplyRewriter : public http::Interceptor
{
public:
    QCoro::Task<http::Step> onResponse(http::Response &response) override;

    QString path;
    QJsonValue result;
    int rewritten = 0;
};

class AppWorld : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Registers the services in start-up order; the settings may be seeded before.
    void startServices();
    // Signs in with a seeded account through the shared sign-in step, then fetches the
    // plans as the home screen does.
    void signIn(const QString &account, bool fetchPlans = true);
    // A new account with a three-day trial, bound to a new device; plans fetched.
    void signUpNewDevice(const QString &fingerprint);
    // Adds the connect controller as /home's binding would.
    ConnectController &connectController();

    ServiceClient admin() const { return ServiceClient(*service); }
    // A node as the node list gives it.
    models::Node listedNode(int id) const;
    // Makes the emulator answer `path` with an error status for the next request.
    void fault(const QString &path, int status, bool drop = false, int times = 1);
    QString routeName() const;
    // Lets what the app does a turn later happen (engine states, the sign-out's last step).
    static void settle();
    // Whether a client reaches `url` through the engine's HTTP proxy port.
    bool fetchThroughProxy(const QString &url, QByteArray *body = nullptr);

    SettingService &settings() const;
    SessionService &session() const;
    UserService &user() const;
    NodeService &nodes() const;
    VpnService &vpn() const;
    Navigator &navigator() const;

    static ServiceProcess *service;
    Registry registry;
    std::unique_ptr<Messenger> messenger;
    QStringList messages; // every message shown, in order
    std::shared_ptr<ReplyRewriter> rewriter;
    QTemporaryDir root;
    std::optional<test::StandinResources> standins; // the resource folder and system-proxy state
    QString resources;
    QString helperPath;
    // The engine's state changes as the service saw them.
    QList<int> vpnStates;
    // Timings of the engine and the connection service that startServices makes.
    proxy::HttpProxyOptions engineOptions;
    ConnectionServiceOptions connectionOptions;
    // Timings under which a silent tunnel ends the connection within a second or two and a
    // connect gives up after 2 s; set before startServices.
    void useQuickWatch();
};

} // namespace ravo::testing
