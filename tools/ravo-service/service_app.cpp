/*
 * Builds the emulator in dependency order and keeps it alive in one Parts object. start() prepares
 * the certificate, fills the store from seeds or the saved file, creates the fleet and routers,
 * and opens an HTTPS and a plain HTTP listener on loopback. The URLs are worked out after that,
 * because they contain the ports in use. Requests that change state and the admin hooks report
 * back through Parts::changed(), which schedules a save. announcement() may be called once start()
 * has succeeded.
 */
#include "service_app.h"

#include "admin/admin_api.h"
#include "api/fault_injector.h"
#include "api/front_router.h"
#include "api/rpc_router.h"
#include "dns/doh_table.h"
#include "handlers/handlers.h"
#include "net/plain_http_server.h"
#include "net/tls_server.h"
#include "nodes/node_fleet.h"
#include "state/accounts.h"
#include "state/persistence.h"
#include "state/seed.h"
#include "tls/certificate_store.h"
#include "web/static_assets.h"

#include <QDir>
#include <QJsonObject>

namespace ravo::service {

// Members are destroyed in reverse order, so whatever holds a reference must be declared after its
// target: servers after their routers, routers after the context, and the store first.
struct ServiceApp::Parts
{
    Store store;
    Accounts accounts{store};
    ServiceOptions options;
    std::unique_ptr<NodeFleet> fleet;
    std::unique_ptr<ServiceContext> context;
    std::unique_ptr<RpcRouter> rpc;
    FaultInjector faults;
    DohTable dns;
    StaticAssets assets;
    std::unique_ptr<Persistence> persistence;
    std::unique_ptr<FrontRouter> front;
    std::unique_ptr<AdminApi> admin;
    std::unique_ptr<TlsServer> https;
    std::unique_ptr<PlainHttpServer> plain;
    ServerIdentity pinned;
    QString baseUrl;
    QString adminUrl;

    QString secureUrl(const ServerIdentity &identity) const
    {
        return QStringLiteral("https://%1/%2").arg(options.serverName, identity.sha1Hex());
    }

    // Switches the HTTPS listener to another certificate and returns the matching URL, whose path
    // is the certificate's SHA-1.
    QJsonObject serve(const ServerIdentity &identity)
    {
        https->setCertificate(identity.certificate, identity.key);
        return {{"secure_url", secureUrl(identity)}, {"sha1", identity.sha1Hex()}};
    }

    // Without the persist option there is no Persistence object and changes stay in memory.
    void changed()
    {
        if (persistence)
            persistence->scheduleSave();
    }
};

ServiceApp::ServiceApp(QObject *parent) : QObject(parent), _parts(std::make_unique<Parts>())
{
}

ServiceApp::~ServiceApp()
{
    // Listeners first, so nothing reaches the state while it is saved and torn down.
    _parts->https.reset();
    _parts->plain.reset();
    // Its destructor writes the state one last time, which needs the store still intact.
    _parts->persistence.reset();
}

bool ServiceApp::start(const ServiceOptions &options, QString *problem)
{
    Parts &p = *_parts;
    p.options = options;
    if (!QDir().mkpath(options.stateDir)) {
        *problem = QStringLiteral("cannot create the state folder %1").arg(options.stateDir);
        return false;
    }
    try {
        p.pinned = options.certificateFile.isEmpty()
            ? CertificateStore::loadOrCreate(options.stateDir, options.serverName)
            : CertificateStore::load(options.certificateFile, options.keyFile);
    } catch (const std::exception &failure) {
        *problem = QString::fromUtf8(failure.what());
        return false;
    }

    // Runs before the load, so the parts of the store held in the file replace what was seeded.
    seedCatalogue(p.store);
    bool loaded = false;
    if (options.persist) {
        p.persistence = std::make_unique<Persistence>(p.store, QDir(options.stateDir).filePath("state.json"));
        if (!p.persistence->load(&loaded, problem))
            return false;
    }
    // Accounts are seeded when no file was read, that is on a first run or without persistence.
    // Seeding after a load would add to the restored accounts.
    if (!loaded)
        seedAccounts(p.accounts);

    p.dns.seedDefaults(options.serverName);
    if (!options.dnsTable.isEmpty() && !p.dns.loadFile(options.dnsTable, problem))
        return false;

    p.fleet = std::make_unique<NodeFleet>(p.store, options.ssServer, options.stateDir);
    // baseUrl and adminUrl are set further down, once both listeners have their ports.
    p.context.reset(new ServiceContext{p.store, p.accounts, *p.fleet, {}, {}});
    p.rpc = std::make_unique<RpcRouter>(*p.context);
    registerAllMethods(*p.rpc);
    p.front = std::make_unique<FrontRouter>(*p.rpc, p.dns, p.assets, p.faults, [&p] { p.changed(); });
    p.https = std::make_unique<TlsServer>(p.front.get());
    // The certificate is in place before the port opens, so the first handshake already has one.
    p.serve(p.pinned);
    if (!p.https->listen(QHostAddress::LocalHost, options.port)) {
        *problem = QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(options.port).arg(p.https->errorString());
        return false;
    }
    // The first hook serves a fresh certificate without touching p.pinned, which lets the second
    // one return to the original. The lambdas refer to the heap-allocated Parts, not to a local of
    // start().
    AdminHooks hooks{
        [&p] { return p.serve(CertificateStore::generate(p.options.serverName)); },
        [&p] { return p.serve(p.pinned); },
        [&p] { p.changed(); },
        [&p] { return p.rpc->methods(); },
    };
    p.admin = std::make_unique<AdminApi>(p.accounts, p.faults, *p.fleet, p.dns, hooks);
    p.plain = std::make_unique<PlainHttpServer>(p.admin.get());
    if (!p.plain->listen(QHostAddress::LocalHost, options.adminPort)) {
        *problem = QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(options.adminPort).arg(p.plain->errorString());
        return false;
    }

    // Asks the servers for their ports, since an option of 0 lets the system choose.
    p.baseUrl = QStringLiteral("https://127.0.0.1:%1").arg(p.https->serverPort());
    p.adminUrl = QStringLiteral("http://127.0.0.1:%1").arg(p.plain->serverPort());
    p.context->baseUrl = p.baseUrl;
    p.context->adminUrl = p.adminUrl;

    SiteConfig &site = p.store.site;
    site.officialUrl = QStringLiteral("https://ravo.example/");
    site.apis = options.apis.isEmpty() ? p.baseUrl : options.apis;
    site.secureUrl = p.secureUrl(p.pinned);
    site.pingHost = QStringLiteral("127.0.0.1");
    site.downloadUrl1 = p.adminUrl + "/files/4194304";
    site.downloadUrl2 = p.adminUrl + "/files/20971520";
    site.groupUrl = QStringLiteral("https://t.me/ravo_example");
    site.supportEmail = QStringLiteral("support@ravo.example");
    site.shareBaseUrl = QStringLiteral("https://ravo.example");

    p.fleet->start();
    // Puts freshly seeded accounts on disk now instead of after the first change.
    if (p.persistence)
        p.persistence->saveNow();
    return true;
}

// The secure URL is that of the pinned certificate, even while a hook has another one in use.
QStringList ServiceApp::announcement() const
{
    const Parts &p = *_parts;
    return {
        "base_url=" + p.baseUrl,
        "secure_url=" + p.secureUrl(p.pinned),
        "admin_url=" + p.adminUrl,
        "state_dir=" + QDir(p.options.stateDir).absolutePath(),
        QStringLiteral("tunnel=%1").arg(p.fleet->tunnelRunning() || p.fleet->ssServerPort() ? "ss-server" : "none"),
        "ready",
    };
}

} // namespace ravo::service
