/*
 * Runs the application's services inside a QML test process, against a service emulator and a
 * simulated system proxy, and gives the tests calls to steer them. start() has to come first: it
 * installs the helper, starts the emulator, fills the registry and then starts the app on the
 * test's engine. signIn() follows for whatever depends on an account. Calls that start
 * asynchronous work wait for it with the event loop running, so its effect is in place when they
 * return. Admin requests change what the emulator answers; the rest goes through the services in
 * the registry.
 */
#include "connect_harness.h"

#include "app/entry.h"
#include "controllers/connect/nodes_controller.h"
#include "core/navigator.h"
#include "core/qml_registry.h"
#include "core/registry.h"
#include "curl_client.h"
#include "platform/facilities.h"
#include "platform/method_channel.h"
#include "rpc/node.h"
#include "rpc/user.h"
#include "service_process.h"
#include "services/node_service.h"
#include "services/sign_in.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "superio/transport.h"
#include "util/app_info.h"

#include "standin_resources.h"
#include "wait.h"

#include "test_app.h"
#include "test_facilities.h"

#include <QCoro/QCoroProcess>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUuid>

namespace ravo::testing {

namespace {

QJsonObject toJson(const QVariantMap &map)
{
    return QJsonObject::fromVariantMap(map);
}

} // namespace

// The order of the members matters: `standins` is built from the path of `root`, and the registry
// with its services is destroyed before the folder and the emulator they use.
struct ConnectHarness::Private
{
    ServiceProcess service;
    QTemporaryDir root;
    Registry registry;
    ChannelMessenger messenger;
    // The simulated system proxy lives in the run's own folder.
    test::StandinResources standins{root.path()};
    test::RecordingLauncher *launcher = nullptr;
    QString account;
};

ConnectHarness::ConnectHarness(QObject *parent) : QObject(parent), d(std::make_unique<Private>()) {}

ConnectHarness::~ConnectHarness()
{
    // Done here because the members are destroyed after this body: the service must still exist
    // while its disconnection is awaited.
    disconnect();
}

bool ConnectHarness::start(QQmlEngine &engine)
{
    // The helper is installed where the engine looks for it on Linux.
    qputenv("XDG_DATA_HOME", d->root.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", d->root.filePath(QStringLiteral("cache")).toUtf8());
    if (const auto error = d->standins.installHelper()) {
        qCritical("install_helper.sh: %s", qPrintable(*error));
        return false;
    }

    if (!d->service.start({QStringLiteral("--quiet")})) {
        qCritical("service emulator: %s", qPrintable(d->service.error()));
        return false;
    }
    Registry &registry = d->registry;
    d->launcher = test::registerTestFacilities(registry, d->root.path(), [this] { emit launchedChanged(); });

    // The host's side of the platform channel: where the local client lives.
    d->messenger.setHandler(ChannelMessenger::Side::Host, platformChannelName(),
                            [folder = d->standins.folder()](QString method, QVariant) -> QCoro::Task<MethodResult> {
                                // This one question is answered with a value; any other call
                                // succeeds with nothing, so the app does not see the host refuse
                                // it.
                                if (method == u"resourcePath")
                                    co_return MethodResult::success(folder);
                                co_return MethodResult::success();
                            });
    test::useService(registry, d->service.baseUrl(), d->service.secureUrl());
    // A new random value for each start, set before the app runs so that it begins with this one.
    AppInfo::instance().fingerprint = QUuid::createUuid().toString(QUuid::WithoutBraces);
    test::wait(startApp(registry, d->messenger, engine, std::chrono::milliseconds(100)));
    return true;
}

bool ConnectHarness::signIn(const QString &account)
{
    // Ends a connection made under the previous account before the account changes.
    disconnect();
    const auto message = test::wait(SignIn(d->registry).run([account, &dio = superio::dioOf(d->registry)] {
        return rpc::UserProxy(dio).login(account, QStringLiteral(RAVO_SERVICE_DEMO_PASSWORD));
    }));
    // The sign-in returns a message only when it fails; an empty result means success.
    if (message) {
        qWarning("sign-in failed: %s", qPrintable(*message));
        return false;
    }
    d->account = account;
    SignIn(d->registry).enterHome();
    test::wait(d->registry.get<UserService>().updatePlans());
    return true;
}

// Changes the plan in the emulator, then has the app fetch it, so both agree on return. It needs
// an earlier signIn(): the username is put in last and replaces any that the map carries.
bool ConnectHarness::setPlan(const QVariantMap &plan)
{
    QJsonObject body = toJson(plan);
    body.insert(QStringLiteral("username"), d->account);
    if (ServiceClient(d->service).admin("POST", QStringLiteral("/admin/users/plan"), body).status != 200)
        return false;
    return test::wait(d->registry.get<UserService>().updatePlans());
}

bool ConnectHarness::setProbeDelay(int nodeId, int delayMs)
{
    const QJsonObject body{{"node_id", nodeId}, {"delay_ms", delayMs}};
    return ServiceClient(d->service).admin("POST", QStringLiteral("/admin/nodes/probe"), body).status == 200;
}

bool ConnectHarness::fault(const QString &path, int status, int times)
{
    const QJsonObject body{{"path", path}, {"status", status}, {"times", times}};
    return ServiceClient(d->service).admin("POST", QStringLiteral("/admin/faults"), body).status == 200;
}

void ConnectHarness::clearFaults()
{
    ServiceClient(d->service).admin("DELETE", QStringLiteral("/admin/faults"));
}

// Takes the node from a list freshly asked of the service, because NodeService wants the whole
// node and not its id. If an id stands in several groups the first one found is used; an id in
// none gives false and leaves the current node as it was.
bool ConnectHarness::useNode(int nodeId)
{
    const auto groups = test::wait(rpc::NodeProxy(superio::dioOf(d->registry)).list(true));
    for (const models::NodeGroup &group : groups) {
        for (const models::Node &node : group.items()) {
            if (node.id() == nodeId) {
                test::wait(d->registry.get<NodeService>().setCurrent(node));
                return true;
            }
        }
    }
    return false;
}

void ConnectHarness::forgetNode()
{
    test::wait(d->registry.get<NodeService>().setCurrent(std::nullopt));
}

int ConnectHarness::currentNodeId() const
{
    return int(d->registry.get<NodeService>().current().id());
}

QObject *ConnectHarness::vpnService() const
{
    auto *vpn = &d->registry.get<VpnService>();
    QQmlEngine::setObjectOwnership(vpn, QQmlEngine::CppOwnership); // never the script's to free
    return vpn;
}

void ConnectHarness::attach(QQmlEngine &engine)
{
    attachRegistry(engine, d->registry);
}

int ConnectHarness::vpnState() const
{
    return d->registry.get<VpnService>().stateNumber();
}

void ConnectHarness::disconnect()
{
    // find() and not get(), since the destructor also comes here after a start() that failed
    // before the service was registered. A stopped service is left alone.
    if (auto *vpn = d->registry.find<VpnService>(); vpn && !vpn->isStopped())
        test::wait(vpn->disconnect());
}

void ConnectHarness::provideNodeList(const QVariantList &groups)
{
    QList<models::NodeGroup> list;
    for (const QVariant &group : groups)
        list << models::NodeGroup::fromJson(QJsonObject::fromVariantMap(group.toMap()));
    // The old controller goes first, so that the new one takes its place. Its loader holds its own
    // copy of the list, as it can be called after this method has returned, and it gives the same
    // list whatever its argument.
    d->registry.remove<NodesController>();
    d->registry.put(std::make_unique<NodesController>(
        d->registry, [list](bool) -> QCoro::Task<QList<models::NodeGroup>> { co_return list; }));
}

void ConnectHarness::dropNodeList()
{
    d->registry.remove<NodesController>();
}

bool ConnectHarness::fetchThroughProxy(const QString &url)
{
    // curl gives up after 10 s, within the 15 s allowed to the wait below, so it has ended by
    // itself when its exit code is read.
    QProcess curl;
    curl.start(QStringLiteral("curl"),
               {"-s", "--max-time", "10", "-o", "/dev/null", "-w", "%{http_code}", "-x",
                QStringLiteral("http://127.0.0.1:%1").arg(d->registry.get<VpnService>().httpPort()), url});
    // The proxy runs on this thread's event loop: wait without blocking it.
    test::wait([](QProcess &process) -> QCoro::Task<> { co_await qCoro(process).waitForFinished(15'000); }(curl));
    // The body goes to /dev/null, which leaves only the status code on standard output. Both tests
    // are needed: curl also exits with 0 when the server answers 404.
    return curl.exitCode() == 0 && curl.readAllStandardOutput() == "200";
}

QVariantMap ConnectHarness::systemProxy() const
{
    QVariantMap state;
    const QHash<QString, QString> recorded = d->standins.systemProxy();
    // Copied into a QVariantMap because QML reads that as an object with named properties.
    for (auto it = recorded.cbegin(); it != recorded.cend(); ++it)
        state.insert(it.key(), it.value());
    return state;
}

// Saves a picture of the whole window and not of the item alone. Without a folder in RAVO_SHOTS,
// or with an item that is in no window, it does nothing, so tests can leave the calls in.
void ConnectHarness::shot(QObject *item, const QString &name)
{
    const QString folder = qEnvironmentVariable("RAVO_SHOTS");
    auto *quickItem = qobject_cast<QQuickItem *>(item);
    if (folder.isEmpty() || !quickItem || !quickItem->window())
        return;
    QDir().mkpath(folder);
    quickItem->window()->grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

QStringList ConnectHarness::launched() const
{
    // The launcher is set by start(), so before that the list is simply empty.
    return d->launcher ? d->launcher->launched : QStringList();
}

QString ConnectHarness::adminUrl() const
{
    return d->service.adminUrl();
}

} // namespace ravo::testing
