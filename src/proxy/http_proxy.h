#pragma once
// The local proxy engine: turns a node profile into a working system-wide proxy and takes it down
// again. A connect starts the local client (rv-ss-local), the app's proxy listener and, in smart
// mode, the PAC server; points the system proxy at them through the proxy helper; and reads the
// settings back. Nothing points at the local client before it is proven ours: free ports are
// those we can bind, and the client counts as started once that very process listens on its
// port. While connected a periodic check repairs the system proxy and proves the tunnel still
// carries traffic (a silent tunnel is checked again soon and dropped when it stays silent); any
// end of the local client the engine did not ask for is a crash, restarted within a budget; the
// profile's validity ends the connection. Failures reach the user as "連線斷開:<code>"
// (ConnectFailure).
//
// The engine must outlive the operations it runs; background repairs still waiting on a tool when
// it goes away are abandoned, never resumed.
#include "proxy/connection_record.h"
#include "proxy/crash_repair.h"
#include "proxy/listener_owner.h"
#include "proxy/profile.h"
#include "proxy/proxy.h"
#include "proxy/server/traffic_counters.h"
#include "proxy/tools.h"
#include "util/counter.h"

#include <chrono>
#include <memory>
#include <optional>

class QObject;
class QProcess;
class QTimer;

namespace ravo::proxy {

class HelperTurns;
class PacServer;
class ProxyServer;
class Watchdog;

struct HttpProxyOptions
{
    std::chrono::milliseconds statusInterval = std::chrono::seconds(15);
    int restartBudget = 10;
    // A started local client must listen on its port within this time.
    ListenerProofOptions clientListen;
    // The tunnel's probe: its time-out, and how soon a silent tunnel is probed again (a second
    // silence in a row ends the connection).
    std::chrono::milliseconds tunnelProbeTimeout = std::chrono::seconds(5);
    std::chrono::milliseconds tunnelRetryDelay = std::chrono::seconds(5);
    // The PAC template and the folder of the user's rule files; empty: the app's own.
    QString pacTemplatePath;
    QString rulesDir;
    // The connection record's file; empty: the app's data folder.
    QString recordPath;
};

class HttpProxy final
{
public:
    using Options = HttpProxyOptions;

    HttpProxy(StateListener listener, ProxyHooks hooks, Tools::Paths tools = Tools::defaultPaths(),
              Options options = {});
    ~HttpProxy();
    HttpProxy(const HttpProxy &) = delete;
    HttpProxy &operator=(const HttpProxy &) = delete;

    // Must precede every connect.
    QCoro::Task<bool> prepare();
    // True when the engine ends connected.
    QCoro::Task<bool> connect(QString profileText, ProxyMode mode);
    // Always true.
    QCoro::Task<bool> disconnect(QString message = {});
    // False only when a mode change while connected failed and the engine disconnected.
    QCoro::Task<bool> setMode(ProxyMode mode);
    QCoro::Task<ProxyState> getState();

    // At start: cleans up after a run that ended with a connection up and no watchdog left to
    // take it down (see crash_repair.h).
    QCoro::Task<CrashRepairOutcome> repairAfterCrash();

    ProxyState state() const { return m_state; }
    int httpPort() const { return m_httpPort; }
    // What the proxy listener has carried since this connection began (zeros while there is none).
    TrafficTotals traffic() const;
    int pacPort() const { return m_pacPort; }
    int socksPort() const { return m_socksPort; }
    // The profile text of the last connect attempt, kept after it ends (for a reconnect).
    std::optional<QString> profileUri() const { return m_profileUri; }

private:
    StateListener m_stateListener;
    // Receives the restarted process, or none when the budget is used up or the restart failed.
    using RestartAction = std::function<void(QProcess *crashed, QProcess *restarted)>;

    enum class ModeChange { applied, notPrepared, helperFailed };

    QCoro::Task<> ensureResourcePath();
    // False when no free run of ports is left.
    bool _fetchPorts();
    // The connect steps from parsing to the read-back: none when they all succeeded.
    QCoro::Task<std::optional<ConnectFailure>> bringUp(QString profileText, ProxyMode mode);
    // Local client, proxy server, connection record and system proxy, in that order.
    QCoro::Task<std::optional<ConnectFailure>> _startAndApply(ProxyMode mode);
    void startStatusTimer();
    // The watchdog and the record guard a connection from the client's start until it is down.
    void startWatchdog();
    void guardReleased();
    bool _checkHelper();
    QCoro::Task<bool> _startSsrLocal();
    // Started means listening on `port` (its own socket), or running when `port` is 0.
    QCoro::Task<QProcess *> _startShell(Tools::Tool tool, QStringList arguments, int port, RestartAction action,
                                        Counter &counter);
    QCoro::Task<> _restartShell(QProcess *crashed, Tools::Tool tool, QStringList arguments, int port,
                                RestartAction action, Counter &counter);
    void onClientRestarted(QProcess *crashed, QProcess *restarted);
    QCoro::Task<> _stopSsrLocal();
    QCoro::Task<bool> _startProxyServer();
    QCoro::Task<> _stopProxyServer();
    QCoro::Task<bool> _startPacServer();
    QCoro::Task<> _stopPacServer();
    QCoro::Task<ModeChange> _setProxyMode(ProxyMode mode);
    QCoro::Task<> _setProxyNone();
    QCoro::Task<int> runHelper(QStringList arguments);
    QStringList helperCommandForCurrentMode() const;
    QCoro::Task<bool> _checkProxyModeStatus(bool repair);
    QCoro::Task<bool> _checkProxyModeMac(bool repair);
    QCoro::Task<bool> _checkServiceProxy(QString service, bool repair);
    QCoro::Task<QString> _proxyNameMac();
    QCoro::Task<> _statusCheck();
    QCoro::Task<> _checkTunnel();
    QCoro::Task<bool> tunnelAnswers();
    void _setState(ProxyState state, const QString &message = {});

    ProxyHooks m_hooks;
    Options m_options;
    std::unique_ptr<Tools> m_tools;
    // Context of the engine's own signal connections and deferred calls.
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<HelperTurns> m_helperTurns;
    ConnectionRecord m_record;
    std::unique_ptr<Watchdog> m_watchdog;

    int m_httpPort = 12343;
    int m_pacPort = 12344;
    int m_socksPort = 12345;
    Counter m_restartCounter;
    QProcess *m_clientShell = nullptr;
    std::unique_ptr<ProxyServer> m_proxyServer;
    std::unique_ptr<PacServer> m_pacServer;
    ProxyState m_state = ProxyState::disconnected;
    std::optional<Profile> m_profile;
    std::unique_ptr<QTimer> m_statusTimer;
    // Tunnel probes in a row that found it silent; a probe under way.
    int m_silentProbes = 0;
    bool m_probing = false;
    std::optional<QString> m_resourcePath;
    std::optional<QString> m_profileUri;
};

} // namespace ravo::proxy
