#include "app_world.h"

#include "app/dialog_host.h"
#include "bare_routes.h"
#include "controllers/connect/connect_controller.h"
#include "core/navigator.h"
#include "core/preferences.h"
#include "core/route_names.h"
#include "curl_client.h"
#include "http/client.h"
#include "models/session.h"
#include "proxy/http_proxy.h"
#include "rpc/cache.h"
#include "rpc/ravo.h"
#include "rpc/user.h"
#include "services/connection_service.h"
#include "services/node_service.h"
#include "services/ping_service.h"
#include "services/quit_preparations.h"
#include "services/service_config.h"
#include "services/session_service.h"
#include "services/setting_service.h"
#include "services/sign_in.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "services/website_shortcuts.h"
#include "superio/ravo_dio.h"
#include "superio/transport.h"
#include "util/app_info.h"
#include "util/messenger.h"
#include "wait.h"

#include <QCoro/QCoroProcess>
#include <QCoro/QCoroTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>

namespace ravo::testing {

namespace {
QString sourceDir()
{
    return QStringLiteral(RAVO_TEST_SOURCE_DIR);
}
} // namespace

ServiceProcess *AppWorld::service = nullptr;

QCoro::Task<http::Step> ReplyRewriter::onResponse(http::Response &response)
{
    // An empty path switches the rewriter off; without that check endsWith would match every
    // reply. Matching the end lets "/nodes/acquire" cover "/api/v2/nodes/acquire".
    if (!path.isEmpty() && response.request.path.endsWith(path)) {
        QJsonObject body = response.json.toObject();
        // Only `result` is replaced, so the other fields of the reply stay as the emulator sent
        // them.
        body.insert(QStringLiteral("result"), result);
        response.json = body;
        ++rewritten;
    }
    co_return http::Next{};
}

void AppWorld::SetUpTestSuite()
{
    service = new ServiceProcess;
    ASSERT_TRUE(service->start({"--quiet"})) << service->error().toStdString();
}

void AppWorld::TearDownTestSuite()
{
    delete service;
    service = nullptr;
}

void AppWorld::SetUp()
{
    // The null check matters when the suite's set-up never created the process, since running()
    // would then be called on a null pointer.
    ASSERT_TRUE(service && service->running()) << "the emulator did not start";
    AppInfo &app = AppInfo::instance();
    app.fingerprint = QStringLiteral("session-world-%1").arg(::testing::UnitTest::GetInstance()->random_seed());
    app.udid.clear();

    standins.emplace(root.path());
    resources = standins->folder();
    helperPath = root.filePath("data/Ravo/proxy_conf_helper");
    const auto installError = standins->installHelper(root.filePath("data"));
    ASSERT_FALSE(installError) << installError->toStdString();

    // The API client as the app starts it, on the emulator's addresses.
    auto &dio = registry.put(std::make_unique<superio::Transport>())->dio();
    auto &settings = *registry.put(std::make_unique<SettingService>(std::make_unique<MemoryPreferences>()));
    test::wait(settings.setString(QStringLiteral("apis"), service->baseUrl()));
    test::wait(settings.setString(QStringLiteral("secure_url"), service->secureUrl()));
    rewriter = std::make_shared<ReplyRewriter>();
    // The hook shares ownership of the same rewriter object the fixture holds, so a test can set
    // its path and result long after the client was built.
    dio.setOnClientCreated([rewriter = rewriter](http::Client &client) {
        client.addInterceptor(std::make_shared<rpc::JrpcCacheInterceptor>());
        client.addInterceptor(rewriter);
    });
    test::wait(dio.init(settings.store()));

    messenger = std::make_unique<Messenger>(routes::diagnose);
    QObject::connect(messenger.get(), &Messenger::changed, [this, serial = 0]() mutable {
        // One message can cause several change signals, for instance when it is hidden again.
        // Comparing serials logs it once, while the same text shown anew under another serial is
        // logged again.
        if (messenger->visible() && messenger->serial() != serial)
            messages << messenger->text();
        serial = messenger->serial();
    });
}

void AppWorld::TearDown()
{
    if (auto *vpn = registry.find<VpnService>(); vpn && !vpn->isStopped())
        test::wait(vpn->disconnect());
    registry.remove<ConnectController>();
    registry.remove<VpnService>();
    // Faults live in the emulator, which outlasts the test, so one that was armed but not used up
    // would hit a request of the next test.
    admin().admin("DELETE", "/admin/faults");
    // The installed source holds a reference to this registry's SessionService and must not
    // outlive it.
    rpc::RavoModule::setSessionSource({});
    standins.reset();
}

void AppWorld::useQuickWatch()
{
    // These values are copied when startServices builds the engine factory and the connection
    // service, so changing them afterwards has no effect on either.
    engineOptions.statusInterval = std::chrono::milliseconds(300);
    engineOptions.tunnelProbeTimeout = std::chrono::milliseconds(500);
    engineOptions.tunnelRetryDelay = std::chrono::milliseconds(200);
    connectionOptions.connectTimeout = std::chrono::seconds(2);
}

void AppWorld::startServices()
{
    // The order follows the dependencies: each service is handed references to ones already
    // registered, such as NodeService, which needs both the settings and the user service.
    auto &settings = registry.get<SettingService>();
    auto &session = *registry.put(SessionService::create(settings));
    // Id and token are read when a call asks for them, so signing in or out changes what the next
    // call carries.
    rpc::RavoModule::setSessionSource(
        [&session] { return rpc::SessionCredentials{session.id(), session.token()}; });
    auto &user = *registry.put(UserService::create(settings, superio::dioOf(registry)));
    registry.put(NodeService::create(settings, user));

    const QString resourceFolder = resources;
    const QString helper = helperPath;
    // The lambda owns copies of the folder, the helper path and the options. It is mutable because
    // it fills in the paths of its own options copy and leaves the fixture's engineOptions alone.
    auto engine = [resourceFolder, helper, options = engineOptions](proxy::StateListener listener,
                                                                     proxy::ProxyHooks hooks) mutable {
        // The host's answer to the resource-path question, and the helper where its
        // installation puts it.
        hooks.resourcePath = [resourceFolder]() -> QCoro::Task<std::optional<QString>> { co_return resourceFolder; };
        proxy::Tools::Paths paths = proxy::Tools::defaultPaths();
        paths.helper = helper;
        options.pacTemplatePath = sourceDir() + "/assets/acls/gfwlist.pac";
        options.rulesDir = resourceFolder;
        options.recordPath = resourceFolder + QStringLiteral("/connection.json");
        return std::make_unique<proxy::HttpProxy>(std::move(listener), std::move(hooks), paths, options);
    };
    auto &vpn = *registry.put(std::make_unique<VpnService>(registry, settings, engine));
    QObject::connect(&vpn, &VpnService::stateChanged, [this, &vpn] { vpnStates << vpn.stateNumber(); });
    registry.put(std::make_unique<ConnectionService>(registry, connectionOptions));
    registry.put(std::make_unique<PingService>());
    auto &config = *registry.put(std::make_unique<ServiceConfig>(settings, superio::dioOf(registry)));
    registry.put(std::make_unique<WebsiteShortcuts>(config, settings));
    registry.put(std::make_unique<QuitPreparations>());

    auto *navigator = registry.put(std::make_unique<Navigator>(registry, test::bareRouteTable(), routes::startup));
    registry.put(std::make_unique<NavigatorDialogHost>(*navigator));
    navigator->replaceAll(QStringLiteral("/welcome"));
}

void AppWorld::signIn(const QString &account, bool fetchPlans)
{
    const auto message = test::wait(SignIn(registry).run([account, &dio = superio::dioOf(registry)] {
        return rpc::UserProxy(dio).login(account, QStringLiteral(RAVO_SERVICE_DEMO_PASSWORD));
    }));
    ASSERT_FALSE(message) << message->toStdString();
    SignIn(registry).enterHome();
    // Skipping this leaves the stored plan as the only one known, which is how a test reaches the
    // access check that runs before any refresh.
    if (fetchPlans)
        test::wait(user().updatePlans());
}

void AppWorld::signUpNewDevice(const QString &fingerprint)
{
    // Fingerprint and udid change before ensureDeviceId, so the identifier is obtained for the new
    // device and not carried over from the previous one. Registration, takeover, profile and plans
    // follow in that order because each builds on the step before.
    AppInfo::instance().fingerprint = fingerprint;
    AppInfo::instance().udid.clear();
    ASSERT_TRUE(test::wait(SignIn(registry).ensureDeviceId()));
    const models::Session created = test::wait(rpc::UserProxy(superio::dioOf(registry)).registerAccount());
    test::wait(SignIn(registry).takeOver(created));
    test::wait(SignIn(registry).refreshProfile());
    test::wait(user().updatePlans());
}

ConnectController &AppWorld::connectController()
{
    // Repeated calls return the same controller until its route scope drops it; the next call then
    // registers a new one under whichever route is current.
    if (auto *existing = registry.find<ConnectController>())
        return *existing;
    // Kept by the current route, as /home keeps it: sign-out drops it with the route scope.
    const quint64 route = navigator().current() ? navigator().current()->id() : 1;
    return *registry.put(std::make_unique<ConnectController>(registry), {.routeId = route, .kept = true});
}

models::Node AppWorld::listedNode(int id) const
{
    // The list is fetched with an identity signed up just for this, so the app's own session is
    // neither needed nor changed.
    const Identity who = admin().signUp(QStringLiteral("connect-list"));
    for (const QJsonValue &group : admin().call("v2/nodes/list", {}, who).result().toArray()) {
        for (const QJsonValue &item : group.toObject().value("items").toArray()) {
            if (item.toObject().value("id").toInt() == id)
                return models::Node::fromJson(item, group.toObject().value("name").toString());
        }
    }
    // The failure is recorded without stopping the test, and the default node gives the caller
    // something valid to hold.
    ADD_FAILURE() << "node " << id << " is not listed";
    return models::Node::defaultNode();
}

void AppWorld::fault(const QString &path, int status, bool drop, int times)
{
    QJsonObject body{{"path", path}, {"times", times}};
    // A dropped connection has no status, so `status` is ignored when `drop` is set.
    if (drop)
        body.insert("drop", true);
    else
        body.insert("status", status);
    ASSERT_EQ(admin().admin("POST", "/admin/faults", body).status, 200);
}

void AppWorld::settle()
{
    test::wait(QCoro::sleepFor(std::chrono::milliseconds(20)));
}

QString AppWorld::routeName() const
{
    return navigator().currentName().value_or(QStringLiteral("<unnamed>"));
}

bool AppWorld::fetchThroughProxy(const QString &url, QByteArray *body)
{
    QProcess curl;
    // curl's limit of 10 s is shorter than the 15 s wait below, so a stalled transfer is ended by
    // curl itself.
    curl.start("curl", {"-s", "--max-time", "10", "-o", "-", "-w", "\n%{http_code}", "-x",
                        QStringLiteral("http://127.0.0.1:%1").arg(vpn().httpPort()), url});
    // The proxy runs on this thread's event loop: wait without blocking it.
    test::wait([](QProcess &process) -> QCoro::Task<> { co_await qCoro(process).waitForFinished(15'000); }(curl));
    QByteArray out = curl.readAllStandardOutput();
    // The status code follows the last newline, and the body may contain newlines of its own:
    // "a\nb\n200" is cut at 3, giving body "a\nb" and code "200". With no output the cut is -1 and
    // the empty code fails the comparison.
    const qsizetype cut = out.lastIndexOf('\n');
    const bool ok = curl.exitCode() == 0 && out.mid(cut + 1) == "200";
    if (body)
        *body = out.left(cut);
    return ok;
}

// These look the service up on each call instead of caching it, so vpn() returns the new service
// after a test has replaced the registered one.
SettingService &AppWorld::settings() const { return registry.get<SettingService>(); }
SessionService &AppWorld::session() const { return registry.get<SessionService>(); }
UserService &AppWorld::user() const { return registry.get<UserService>(); }
NodeService &AppWorld::nodes() const { return registry.get<NodeService>(); }
VpnService &AppWorld::vpn() const { return registry.get<VpnService>(); }
Navigator &AppWorld::navigator() const { return registry.get<Navigator>(); }

} // namespace ravo::testing
