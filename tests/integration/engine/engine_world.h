#pragma once
// The world an engine test runs in: a resource folder with the real rv-ss-local wrapper and the
// stand-ins for route and networksetup, the proxy helper installed by install_helper.sh, a state
// file of its own for the simulated system proxy, a shadowsocks-libev server and an HTTP origin
// on loopback. The engine built here records what it tells the app (states, messages, dialogs).
#include "proxy/http_proxy.h"
#include "support/proxy_test_support.h"

#include "standin_resources.h"

#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace ravo::proxy::test {

struct ProfileFields
{
    QString server = QStringLiteral("127.0.0.1");
    QString port;
    QString protocol = QStringLiteral("origin");
    QString method = QStringLiteral("aes-256-gcm");
    QString obfs = QStringLiteral("plain");
    QByteArray password;
    QByteArray protoparam;
    QByteArray obfsparam;
    std::optional<int> duration;
};

// The "ssr://" text the service hands out for these fields.
QString ssrProfile(const ProfileFields &fields);

// One line per proxy setting, as networksetup prints them: socks, web, secure web, auto.
struct ProxyReadout
{
    QString socks, web, secureWeb, autoProxy;
};

class EngineWorld
{
public:
    EngineWorld();
    ~EngineWorld();

    // Starts ss-server and the origin; false when ss-server is missing or does not listen.
    bool startChain();
    // A profile for the running ss-server.
    ProfileFields chainProfile() const;
    quint16 originPort() const { return m_originPort; }
    // The tunnel's server (ss-server), for tests that make it stop answering.
    qint64 tunnelServerPid() const { return m_ssServer.pid(); }
    HttpOrigin &origin() { return m_origin; }

    std::unique_ptr<HttpProxy> makeEngine(HttpProxyOptions options = {});

    // Replaces the local client in the resource folder by a shell script.
    void useClient(const QByteArray &script);
    // Replaces it by a client that listens on its port (the last argument, as the engine passes
    // it) and then runs the Python lines (the socket is `sock`, the arguments `sys.argv`).
    void useListeningClient(const QString &python);
    // Replaces the installed helper by a shell script; restoreHelper puts the real one back.
    void useHelper(const QByteArray &script);
    void restoreHelper();
    QString file(const QString &name) const { return m_root.filePath(name); }
    // Where the engines made here keep their connection record.
    QString recordPath() const { return file(QStringLiteral("connection.json")); }

    // Runs a stand-in from the resource folder; its standard output (empty on failure).
    QString runTool(const QString &name, const QStringList &arguments) const;
    // The primary network service, found the way the engine finds it.
    QString primaryService() const;
    ProxyReadout readout() const;

    QString resources;
    QString helperPath;
    Tools::Paths tools; // the engine's table: the defaults with the installed helper
    std::optional<QString> resourcePathAnswer; // what the platform channel answers
    int configuredSocksPort = 0;
    std::optional<QUrl> healthUrl; // where the engines made here probe the tunnel (none: no probe)
    int tunnelRestored = 0;       // how often an engine said the tunnel answers again

    QStringList messages;
    QList<ProxyState> states;
    int helperMissingDialogs = 0;

private:
    QTemporaryDir m_root;
    ravo::test::StandinResources m_standins;
    Peer m_ssServer;
    HttpOrigin m_origin;
    quint16 m_ssPort = 0;
    quint16 m_originPort = 0;
    QByteArray m_password = "engine test password";
};

// The program's standard output, run to its end.
QString output(const QString &program, const QStringList &arguments);
// Whether something accepts connections on the loopback port right now.
bool listening(quint16 port);
// curl through the engine's proxy listener; the body, or empty on failure.
QByteArray fetchThrough(int proxyPort, const QString &url);

} // namespace ravo::proxy::test
