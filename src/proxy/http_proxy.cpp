#include "proxy/http_proxy.h"

#include "proxy/local_ports.h"
#include "proxy/log.h"
#include "proxy/path_probe.h"
#include "proxy/server/pac_server.h"
#include "proxy/server/proxy_server.h"
#include "proxy/system_proxy_reader.h"
#include "proxy/tool_output.h"
#include "proxy/watchdog.h"
#include "util/spawn.h"

#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QVariant>

#include <coroutine>
#include <deque>

namespace ravo::proxy {

namespace {

using Tool = Tools::Tool;

// Set on a client process the engine stops itself, so its end is not taken for a crash.
constexpr char kStoppedByEngine[] = "ravo.stoppedByEngine";

// Both parameters are plain ints, so swapping them compiles: socks goes to -p and http to -r.
QStringList globalCommand(int socksPort, int httpPort)
{
    return {QStringLiteral("-m"), QStringLiteral("global"), QStringLiteral("-p"), QString::number(socksPort),
            QStringLiteral("-r"), QString::number(httpPort)};
}

QStringList autoCommand(const QString &pacUrl)
{
    return {QStringLiteral("-m"), QStringLiteral("auto"), QStringLiteral("-u"), pacUrl};
}

QStringList offCommand()
{
    return {QStringLiteral("-m"), QStringLiteral("off")};
}

void stopShell(QProcess *process)
{
    // Marked before the kill, because the finished handler reads the mark. A killed process ends
    // as a crash, and without the mark it would be restarted.
    process->setProperty(kStoppedByEngine, QVariant(true));
    if (process->state() == QProcess::NotRunning)
        process->deleteLater();
    else
        process->kill(); // its finished handler deletes it
}

} // namespace

// Runs of the helper one at a time, in the order asked: each sets the one system proxy, and the
// last run must be the one that counts.
class HelperTurns
{
public:
    // Holding a Turn is the right to run the helper, and destroying it passes that right on. It
    // can be moved but not copied, and a moved-from Turn holds null, so each right is handed over
    // once.
    class Turn
    {
    public:
        explicit Turn(HelperTurns *turns) : m_turns(turns) {}
        Turn(Turn &&other) noexcept : m_turns(std::exchange(other.m_turns, nullptr)) {}
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        Turn &operator=(Turn &&) = delete;
        ~Turn()
        {
            if (m_turns)
                m_turns->handOver();
        }

    private:
        HelperTurns *m_turns;
    };

    struct Awaiter
    {
        HelperTurns *turns;
        bool await_ready() const noexcept { return !std::exchange(turns->m_busy, true); }
        void await_suspend(std::coroutine_handle<> waiting) { turns->m_waiting.push_back(waiting); }
        Turn await_resume() const
        {
            if (turns->m_ended)
                throw Abandoned();
            return Turn(turns);
        }
    };

    // The context's deferred calls die with it: waiting coroutines are then abandoned.
    explicit HelperTurns(QObject *context) : m_context(context) {}
    Awaiter next() { return {this}; }

    // The engine goes: those still waiting for a turn get Abandoned (now, while the engine is
    // still whole), and no turn is handed over after.
    void end()
    {
        m_ended = true;
        for (const std::coroutine_handle<> waiting : std::exchange(m_waiting, {}))
            waiting.resume();
    }

private:
    void handOver()
    {
        if (m_ended)
            return;
        if (m_waiting.empty()) {
            m_busy = false;
            return;
        }
        const std::coroutine_handle<> next = m_waiting.front();
        m_waiting.pop_front();
        // Resumed from the event loop, not from inside the finishing run's frame.
        QTimer::singleShot(0, m_context, [next] { next.resume(); });
    }

    QObject *m_context;
    bool m_busy = false;
    bool m_ended = false;
    std::deque<std::coroutine_handle<>> m_waiting;
};

HttpProxy::HttpProxy(StateListener listener, ProxyHooks hooks, Tools::Paths tools, Options options)
    : m_stateListener(std::move(listener)),
      m_hooks(std::move(hooks)),
      m_options(std::move(options)),
      m_tools(std::make_unique<Tools>(std::move(tools))),
      m_context(std::make_unique<QObject>()),
      m_helperTurns(std::make_unique<HelperTurns>(m_context.get())),
      m_record(m_options.recordPath.isEmpty() ? ConnectionRecord::defaultPath() : m_options.recordPath),
      m_restartCounter(m_options.restartBudget)
{
}

HttpProxy::~HttpProxy()
{
    // No handler of the engine may run while it is taken apart; the tool table then kills
    // whatever still runs, the local client included. A watchdog still armed switches the
    // system proxy off: the app is going away with the connection up. What still waits for a
    // turn of the helper or for a tool ends by unwinding (Abandoned), so that no task of the
    // engine outlives it.
    m_helperTurns->end();
    m_context.reset();
    m_watchdog.reset();
    m_statusTimer.reset();
    m_tools.reset();
}

TrafficTotals HttpProxy::traffic() const
{
    return m_proxyServer ? m_proxyServer->traffic() : TrafficTotals{};
}

// Asks the hook only until it has delivered a path. An empty answer is not remembered, so the next
// call asks again.
QCoro::Task<> HttpProxy::ensureResourcePath()
{
    if (!m_resourcePath && m_hooks.resourcePath) {
        m_resourcePath = co_await m_hooks.resourcePath();
        if (m_resourcePath)
            m_tools->setResourcePath(*m_resourcePath);
    }
}

QCoro::Task<CrashRepairOutcome> HttpProxy::repairAfterCrash()
{
    co_await ensureResourcePath();
    co_return co_await proxy::repairAfterCrash(*m_tools, m_record);
}

QCoro::Task<bool> HttpProxy::prepare()
{
    co_await ensureResourcePath();
    const bool found = _fetchPorts();
    if (!found && m_hooks.showMessage)
        m_hooks.showMessage(failureText(ConnectFailure::noFreePorts));
    co_return found;
}

bool HttpProxy::_fetchPorts()
{
    const int configured = m_hooks.configuredSocksPort ? m_hooks.configuredSocksPort() : 0;
    const std::optional<LocalPorts> ports = chooseLocalPorts(portTaken, configured);
    if (!ports)
        return false;
    m_httpPort = ports->http;
    m_pacPort = ports->pac;
    m_socksPort = ports->socks;
    return true;
}

QCoro::Task<bool> HttpProxy::connect(QString profileText, ProxyMode mode)
{
    if (m_state == ProxyState::connecting || m_state == ProxyState::disconnecting)
        co_return false;
    if (m_state == ProxyState::connected)
        co_await disconnect();
    // Other local clients are left alone: one of another copy of the app carries that copy's
    // tunnel, and a leftover of a crashed run was ended by the start-up repair.
    _setState(ProxyState::connecting);

    const std::optional<ConnectFailure> failed = co_await bringUp(profileText, mode);
    if (!failed) {
        _setState(ProxyState::connected);
        startStatusTimer();
        co_return true;
    }
    // Taken down in the order of a disconnect: system proxy off first, local client last.
    co_await _setProxyNone();
    co_await _stopProxyServer();
    co_await _stopPacServer();
    co_await _stopSsrLocal();
    guardReleased();
    m_profile.reset();
    _setState(ProxyState::disconnected, failureText(*failed));
    co_return false;
}

QCoro::Task<std::optional<ConnectFailure>> HttpProxy::bringUp(QString profileText, ProxyMode mode)
{
    m_profile = Profile::parse(profileText);
    if (!m_profile)
        co_return ConnectFailure::badProfile;
    // Stored only once the text has parsed, so a bad profile leaves the previous text in place for
    // a reconnect.
    m_profileUri = profileText;
    // Which network service to read back depends on nothing done here: it is looked up while
    // the client starts and the helper runs (the task starts at once), and always awaited.
    QCoro::Task<QString> naming = _proxyNameMac();
    const std::optional<ConnectFailure> started = co_await _startAndApply(mode);
    const QString service = co_await std::move(naming);
    if (started)
        co_return started;
    bool readBack = true; // without a service nothing can be checked
    if (!service.isEmpty())
        readBack = co_await _checkServiceProxy(service, false);
    if (!readBack)
        co_return ConnectFailure::systemProxyNotConfirmed;
    // The client may have used up its restarts during the steps above. onClientRestarted then
    // clears m_clientShell, but the disconnect it spawns does nothing before the state is
    // connected, so the loss has to be noticed here.
    if (!m_clientShell)
        co_return ConnectFailure::clientGone;
    co_return std::nullopt;
}

QCoro::Task<std::optional<ConnectFailure>> HttpProxy::_startAndApply(ProxyMode mode)
{
    const bool clientStarted = co_await _startSsrLocal();
    if (!clientStarted)
        co_return ConnectFailure::clientNotStarted;
    // Comes after the client, whose process id it watches, and before the system proxy is changed,
    // which is what it guards.
    startWatchdog();
    const bool listening = co_await _startProxyServer();
    if (!listening)
        co_return ConnectFailure::proxyServerNotStarted;
    // Written before the helper runs, so that a crash right after the switch still leaves the
    // ports on disk.
    m_record.write({m_httpPort, m_pacPort, m_socksPort});
    const ModeChange applied = co_await _setProxyMode(mode);
    if (applied != ModeChange::applied)
        co_return ConnectFailure::modeNotApplied;
    co_return std::nullopt;
}

void HttpProxy::startWatchdog()
{
    if (!m_tools->exists(Tool::watchdog)) {
        qCWarning(lcProxy) << "no watchdog at" << m_tools->path(Tool::watchdog) << ": a crash would leave the system proxy on";
        return;
    }
    m_watchdog = Watchdog::start(m_tools->path(Tool::watchdog), m_tools->path(Tool::helper));
    if (m_watchdog && m_clientShell)
        m_watchdog->watchClient(m_clientShell->processId());
}

void HttpProxy::guardReleased()
{
    // The member is emptied first, and the watchdog is told to stand down before the temporary
    // owner destroys it: one that goes away still armed would switch the system proxy off. Call
    // this only when the system proxy is already dealt with.
    if (m_watchdog)
        std::exchange(m_watchdog, nullptr)->standDown();
    m_record.remove();
}

void HttpProxy::startStatusTimer()
{
    m_silentProbes = 0;
    m_statusTimer = std::make_unique<QTimer>();
    m_statusTimer->setInterval(m_options.statusInterval);
    QObject::connect(m_statusTimer.get(), &QTimer::timeout, m_context.get(),
                     [this] { spawn(_statusCheck(), QStringLiteral("status check")); });
    m_statusTimer->start();
}

QCoro::Task<bool> HttpProxy::disconnect(QString message)
{
    if (m_state != ProxyState::connected)
        co_return true;
    _setState(ProxyState::disconnecting);
    m_statusTimer.reset();
    m_silentProbes = 0;
    co_await _setProxyNone();
    co_await _stopProxyServer();
    co_await _stopPacServer();
    co_await _stopSsrLocal();
    guardReleased();
    m_profile.reset();
    _setState(ProxyState::disconnected, message);
    co_return true;
}

QCoro::Task<bool> HttpProxy::setMode(ProxyMode mode)
{
    if (m_state != ProxyState::connected)
        co_return true;
    const ModeChange applied = co_await _setProxyMode(mode);
    if (applied == ModeChange::applied)
        co_return true;
    // A failed switch may leave the system proxy and the PAC server out of step, so the whole
    // connection is ended and the message tells which part failed.
    co_await disconnect(failureText(applied == ModeChange::notPrepared ? ConnectFailure::modeNotPrepared
                                                                        : ConnectFailure::modeHelperFailed));
    co_return false;
}

QCoro::Task<ProxyState> HttpProxy::getState()
{
    co_return m_state;
}

bool HttpProxy::_checkHelper()
{
    if (m_tools->exists(Tool::helper))
        return true;
    qCWarning(lcProxy) << "proxy helper missing at" << m_tools->path(Tool::helper);
    if (m_hooks.showHelperMissing)
        m_hooks.showHelperMissing();
    return false;
}

QCoro::Task<bool> HttpProxy::_startSsrLocal()
{
    QStringList arguments = localClientArguments(*m_profile);
    arguments << QStringLiteral("-b") << QStringLiteral("127.0.0.1") << QStringLiteral("-l")
              << QString::number(m_socksPort);
    // Named before the co_await: g++ 12 destroys a temporary closure of a co_await twice.
    RestartAction onRestart = [this](QProcess *crashed, QProcess *restarted) { onClientRestarted(crashed, restarted); };
    m_clientShell = co_await _startShell(Tool::localClient, std::move(arguments), m_socksPort, std::move(onRestart),
                                         m_restartCounter);
    co_return m_clientShell != nullptr;
}

QCoro::Task<QProcess *> HttpProxy::_startShell(Tool tool, QStringList arguments, int port, RestartAction action,
                                                Counter &counter)
{
    const Tools::Started started = co_await m_tools->start(tool, arguments);
    if (!started.process) {
        qCWarning(lcProxy).noquote() << "start shell failed. reason:" << started.error;
        co_return nullptr;
    }
    QProcess *process = started.process;
    // Until it listens, whatever holds the port is not ours: a client that cannot bind it (another
    // account got there first) ends, and one that never listens is stopped.
    if (port > 0 && !co_await waitUntilListening(*process, port, *m_tools, m_options.clientListen)) {
        qCWarning(lcProxy) << "start shell failed. reason: it did not listen on port" << port;
        if (process->state() == QProcess::NotRunning)
            process->deleteLater();
        else
            stopShell(process);
        co_return nullptr;
    }
    // Its chatter is only worth something while developing; read it so it cannot pile up.
    auto drain = [](const QByteArray &chatter) { qCDebug(lcProxy).noquote() << QString::fromLocal8Bit(chatter).trimmed(); };
    QObject::connect(process, &QProcess::readyReadStandardOutput, m_context.get(),
                     [process, drain] { drain(process->readAllStandardOutput()); });
    QObject::connect(process, &QProcess::readyReadStandardError, m_context.get(),
                     [process, drain] { drain(process->readAllStandardError()); });
    // Any end the engine did not ask for is a crash, a clean exit included: a client ended by a
    // signal it handles (SIGTERM) or by another program exits with status 0, and the tunnel is gone.
    QObject::connect(process, &QProcess::finished, m_context.get(),
                     [this, process, tool, arguments, port, action, &counter](int exitCode, QProcess::ExitStatus status) {
                         if (process->property(kStoppedByEngine).toBool()) {
                             qCInfo(lcProxy) << "shell terminated. reason: stopped";
                             process->deleteLater();
                             return;
                         }
                         qCWarning(lcProxy) << "shell terminated. exitCode:"
                                            << (status == QProcess::NormalExit ? exitCode : -1);
                         spawn(_restartShell(process, tool, arguments, port, action, counter),
                               QStringLiteral("local client restart"));
                     });
    co_return process;
}

QCoro::Task<> HttpProxy::_restartShell(QProcess *crashed, Tool tool, QStringList arguments, int port,
                                       RestartAction action, Counter &counter)
{
    // The engine may stop (and delete) the crashed process while the new one starts.
    const QPointer<QProcess> previous(crashed);
    QProcess *restarted = nullptr;
    if (counter.value() >= 1) {
        counter.countdown();
        restarted = co_await _startShell(tool, std::move(arguments), port, action, counter);
        if (restarted)
            qCInfo(lcProxy) << "shell restarted.";
    }
    action(previous.data(), restarted);
}

void HttpProxy::onClientRestarted(QProcess *crashed, QProcess *restarted)
{
    if (!crashed || m_clientShell != crashed) {
        // The engine stopped or replaced this client meanwhile: the restart is not wanted.
        if (restarted)
            stopShell(restarted);
        return;
    }
    crashed->deleteLater();
    m_clientShell = restarted;
    // The watchdog still holds the dead client's process id and must learn the new one.
    if (restarted && m_watchdog)
        m_watchdog->watchClient(restarted->processId());
    if (!restarted)
        spawn(disconnect(failureText(ConnectFailure::clientKeptCrashing)), QStringLiteral("disconnect after crashes"));
}

QCoro::Task<> HttpProxy::_stopSsrLocal()
{
    m_restartCounter.reset();
    if (QProcess *client = std::exchange(m_clientShell, nullptr)) {
        stopShell(client);
        // Its port is free again once it has ended: the next connect may want it.
        co_await Tools::ended(client);
    }
}

QCoro::Task<bool> HttpProxy::_startProxyServer()
{
    auto server = std::make_unique<ProxyServer>(quint16(m_httpPort), quint16(m_socksPort));
    try {
        co_await server->start();
    } catch (const SocketError &error) {
        qCWarning(lcProxy) << "proxy server failed to start on port" << m_httpPort << ":" << error.what();
        co_return false;
    }
    // Kept only after a successful start, so a non-null m_proxyServer can be read elsewhere as
    // "running".
    m_proxyServer = std::move(server);
    co_return true;
}

QCoro::Task<> HttpProxy::_stopProxyServer()
{
    // Dropped at once: from here on the engine has no proxy server, whatever closing takes.
    if (auto server = std::move(m_proxyServer))
        co_await server->stop();
}

QCoro::Task<bool> HttpProxy::_startPacServer()
{
    // Choosing smart mode again keeps the running server and its address.
    if (m_pacServer)
        co_return true;
    auto server = std::make_unique<PacServer>(
        quint16(m_pacPort), quint16(m_socksPort),
        m_options.rulesDir.isEmpty() ? PacServer::defaultRulesDir() : m_options.rulesDir,
        m_options.pacTemplatePath.isEmpty() ? PacServer::defaultTemplatePath : m_options.pacTemplatePath);
    try {
        co_await server->start();
    } catch (const SocketError &error) {
        qCWarning(lcProxy) << "PAC server failed to start on port" << m_pacPort << ":" << error.what();
        co_return false;
    }
    m_pacServer = std::move(server);
    co_return true;
}

QCoro::Task<> HttpProxy::_stopPacServer()
{
    if (auto server = std::move(m_pacServer))
        co_await server->stop();
}

QCoro::Task<HttpProxy::ModeChange> HttpProxy::_setProxyMode(ProxyMode mode)
{
    QStringList command;
    if (mode == ProxyMode::all) {
        // Not awaited, as the new mode need not wait for the sockets to close. The task starts at
        // once and takes m_pacServer out before it first suspends, so later reads already see the
        // global mode.
        spawn(_stopPacServer(), QStringLiteral("PAC server stop"));
        if (!_checkHelper())
            co_return ModeChange::notPrepared;
        command = globalCommand(m_socksPort, m_httpPort);
    } else {
        const bool pacStarted = co_await _startPacServer();
        if (!pacStarted)
            co_return ModeChange::notPrepared;
        const QString pacUrl = m_pacServer->pacUrl();
        if (!_checkHelper())
            co_return ModeChange::notPrepared;
        command = autoCommand(pacUrl);
    }
    const int status = co_await runHelper(command);
    co_return status == 0 ? ModeChange::applied : ModeChange::helperFailed;
}

// The helper's exit status is not passed on: the callers carry on with the teardown either way.
QCoro::Task<> HttpProxy::_setProxyNone()
{
    co_await runHelper(offCommand());
}

QCoro::Task<int> HttpProxy::runHelper(QStringList arguments)
{
    // The turn needs a name: it must live in this frame until the helper has ended. An unnamed
    // temporary would hand the queue over before the helper had even started.
    const HelperTurns::Turn turn = co_await m_helperTurns->next();
    co_return co_await m_tools->runForStatus(Tool::helper, std::move(arguments));
}

QStringList HttpProxy::helperCommandForCurrentMode() const
{
    // The mode is not stored anywhere; the presence of a PAC server stands for it.
    return m_pacServer ? autoCommand(m_pacServer->pacUrl()) : globalCommand(m_socksPort, m_httpPort);
}

QCoro::Task<bool> HttpProxy::_checkProxyModeStatus(bool repair)
{
    co_return co_await _checkProxyModeMac(repair);
}

QCoro::Task<bool> HttpProxy::_checkProxyModeMac(bool repair)
{
    const QString service = co_await _proxyNameMac();
    if (service.isEmpty())
        co_return true; // nothing can be checked
    co_return co_await _checkServiceProxy(service, repair);
}

QCoro::Task<bool> HttpProxy::_checkServiceProxy(QString service, bool repair)
{
    const SystemProxyReadBack readBack = co_await SystemProxyReader(*m_tools).read(service);
    if (!readBack.readable())
        co_return false;

    ExpectedSystemProxy expected;
    // Left unset in global mode, so the comparison can tell the two modes apart.
    if (m_pacServer)
        expected.pacUrl = m_pacServer->pacUrl();
    expected.proxyServerRunning = m_proxyServer != nullptr;
    expected.socksPort = m_socksPort;
    expected.httpPort = m_httpPort;
    const bool correct = systemProxyMatches(readBack, expected);

    // The read above took time, and a disconnect may have finished meanwhile.
    if (m_state == ProxyState::disconnected)
        co_return false;
    if (!repair || correct)
        co_return correct;
    // A repair that reaches the helper after a disconnect began would switch the system proxy
    // back on towards listeners that are gone: it waits its turn and then only runs while still
    // connected.
    const HelperTurns::Turn turn = co_await m_helperTurns->next();
    if (m_state != ProxyState::connected)
        co_return false;
    // Built only after the wait, so it follows a mode change that had the turn before.
    const QStringList command = helperCommandForCurrentMode();
    if (!_checkHelper())
        co_return false;
    qCInfo(lcProxy) << "system proxy changed; setting it again";
    // Calls the tool directly: runHelper would ask for a second turn while this one is held, and
    // wait for ever.
    const int status = co_await m_tools->runForStatus(Tool::helper, command);
    co_return status == 0;
}

QCoro::Task<QString> HttpProxy::_proxyNameMac()
{
    co_return co_await SystemProxyReader(*m_tools).primaryService();
}

QCoro::Task<> HttpProxy::_statusCheck()
{
    const qint64 remaining = m_profile ? m_profile->duration() : 0;
    if (remaining != 0) {
        spawn(_checkProxyModeStatus(true), QStringLiteral("system proxy repair"));
        m_restartCounter.reset();
        spawn(_checkTunnel(), QStringLiteral("tunnel check"));
        co_return;
    }
    co_await disconnect();
}

QCoro::Task<> HttpProxy::_checkTunnel()
{
    if (m_probing)
        co_return;
    m_probing = true;
    const bool answers = co_await tunnelAnswers();
    m_probing = false;
    if (m_state != ProxyState::connected)
        co_return;
    if (answers) {
        if (std::exchange(m_silentProbes, 0) > 0) {
            qCInfo(lcProxy) << "the tunnel answers again";
            if (m_hooks.tunnelRestored)
                m_hooks.tunnelRestored();
        }
        co_return;
    }
    if (++m_silentProbes >= 2) {
        qCWarning(lcProxy) << "the tunnel stayed silent; disconnecting";
        co_await disconnect(failureText(ConnectFailure::tunnelSilent));
        co_return;
    }
    qCWarning(lcProxy) << "the tunnel did not answer; checking again soon";
    // Asked again sooner than the next tick, so a dead tunnel is not shown as connected for long.
    QTimer::singleShot(m_options.tunnelRetryDelay, m_context.get(), [this] {
        if (m_state == ProxyState::connected)
            spawn(_checkTunnel(), QStringLiteral("tunnel check"));
    });
}

QCoro::Task<bool> HttpProxy::tunnelAnswers()
{
    const std::optional<QUrl> target = m_hooks.healthUrl ? m_hooks.healthUrl() : std::nullopt;
    if (!target)
        co_return true; // nothing to prove it against
    co_return co_await probeThroughSocks(m_context.get(), m_socksPort, *target, m_options.tunnelProbeTimeout);
}

void HttpProxy::_setState(ProxyState state, const QString &message)
{
    if (state != m_state) {
        m_state = state;
        // Listeners hear of it after the call that changed the state has gone on, and hear of
        // every change in order, however fast the next one follows (a reconnect's down and up).
        QTimer::singleShot(0, m_context.get(), [this, state] {
            if (m_stateListener)
                m_stateListener(state);
        });
    }
    if (!message.isEmpty() && m_hooks.showMessage)
        m_hooks.showMessage(message);
}

} // namespace ravo::proxy
