#include "proxy/tools.h"

#include "proxy/log.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <coroutine>

namespace ravo::proxy {

namespace {

// A tool still running when the table goes is killed and given this long to be reaped.
constexpr int reapAfterKillMs = 1000;

QString systemProgram(const QString &name)
{
    // Only these four folders are searched, so PATH has no say. The fallback is absolute too,
    // which keeps path() from looking for the tool among the resources.
    const QString found = QStandardPaths::findExecutable(name, {"/usr/bin", "/bin", "/usr/sbin", "/sbin"});
    return found.isEmpty() ? QStringLiteral("/usr/bin/") + name : found;
}

// Awaiters on the process's own signals. When the process object goes away first (the table
// is taken apart) the waiting coroutine is resumed into Abandoned, which unwinds it: it is
// neither left suspended for good (its frames would leak) nor let on into freed state.
class ProcessWait
{
public:
    // Moved only before it waits (the lambdas hold its address from then on).
    explicit ProcessWait(QProcess *process) : m_process(process) {}

protected:
    template<class Signal>
    void suspendUntil(std::coroutine_handle<> waiting, Signal signal)
    {
        m_waiting = waiting;
        m_wake = QObject::connect(m_process, signal, m_process, [this] { wake(); });
        m_gone = QObject::connect(m_process, &QObject::destroyed, [this] {
            m_abandoned = true;
            wake();
        });
    }
    void wake()
    {
        QObject::disconnect(m_wake);
        QObject::disconnect(m_gone);
        QObject::disconnect(m_extra);
        m_waiting.resume();
    }
    void resumed() const
    {
        if (m_abandoned)
            throw Abandoned();
    }

    QProcess *m_process;
    QMetaObject::Connection m_extra;

private:
    std::coroutine_handle<> m_waiting;
    QMetaObject::Connection m_wake;
    QMetaObject::Connection m_gone;
    bool m_abandoned = false;
};

// Until the process runs or has failed to start.
class StartOrFailure : public ProcessWait
{
public:
    using ProcessWait::ProcessWait;
    bool await_ready() const { return m_process->state() != QProcess::Starting; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        suspendUntil(waiting, &QProcess::started);
        m_extra = QObject::connect(m_process, &QProcess::errorOccurred, m_process, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                wake();
        });
    }
    void await_resume() const { resumed(); }
};

// Until the process has finished (its exit status and output are then final).
class Finish : public ProcessWait
{
public:
    using ProcessWait::ProcessWait;
    bool await_ready() const { return m_process->state() == QProcess::NotRunning; }
    void await_suspend(std::coroutine_handle<> waiting) { suspendUntil(waiting, &QProcess::finished); }
    void await_resume() const { resumed(); }
};

} // namespace

Tools::Paths Tools::defaultPaths()
{
#ifdef Q_OS_MACOS
    // The values follow the field order of Paths, so a new field must be added at the same place
    // in both lists.
    return {QStringLiteral("rv-ss-local"), QStringLiteral("/Library/Application Support/Ravo/proxy_conf_helper"),
            QStringLiteral("/usr/sbin/lsof"), QStringLiteral("/sbin/route"), QStringLiteral("/usr/sbin/networksetup"),
            QStringLiteral("/usr/bin/killall"), QStringLiteral("rv-watchdog")};
#else
    // The host's installProxyHelper puts the helper here (no elevation on Linux).
    const QString helper = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                               .filePath(QStringLiteral("Ravo/proxy_conf_helper"));
    return {QStringLiteral("rv-ss-local"), helper, systemProgram(QStringLiteral("lsof")), QStringLiteral("route"),
            QStringLiteral("networksetup"), systemProgram(QStringLiteral("killall")), QStringLiteral("rv-watchdog")};
#endif
}

Tools::Tools(Paths paths, std::chrono::milliseconds runTimeout)
    : m_paths(std::move(paths)), m_runTimeout(runTimeout), m_processes(std::make_unique<QObject>())
{
}

Tools::~Tools()
{
    for (QProcess *process : m_processes->findChildren<QProcess *>(Qt::FindDirectChildrenOnly)) {
        // Nobody hears of a process that ends because the table goes away (its signals are
        // blocked); whoever waits on one gets Abandoned when it is deleted, right after.
        process->blockSignals(true);
        process->kill();
        process->waitForFinished(reapAfterKillMs);
    }
    m_processes.reset();
}

void Tools::setResourcePath(const QString &folder)
{
    m_resourcePath = folder;
}

QString Tools::path(Tool tool) const
{
    const QString *entry = nullptr;
    switch (tool) {
    case Tool::localClient: entry = &m_paths.localClient; break;
    case Tool::helper: entry = &m_paths.helper; break;
    case Tool::lsof: entry = &m_paths.lsof; break;
    case Tool::route: entry = &m_paths.route; break;
    case Tool::networksetup: entry = &m_paths.networksetup; break;
    case Tool::killall: entry = &m_paths.killall; break;
    case Tool::watchdog: entry = &m_paths.watchdog; break;
    }
    // An empty entry is returned as it is; joined to the resource folder it would name the folder
    // itself.
    if (entry->isEmpty() || QDir::isAbsolutePath(*entry))
        return *entry;
    return m_resourcePath.isEmpty() ? QString() : QDir(m_resourcePath).filePath(*entry);
}

QString Tools::programName(Tool tool) const
{
    const QString fullPath = path(tool);
    // The fallback lets endLocalClients name the local client before the resource folder is known.
    return QFileInfo(fullPath.isEmpty() ? m_paths.localClient : fullPath).fileName();
}

bool Tools::exists(Tool tool) const
{
    const QString fullPath = path(tool);
    return !fullPath.isEmpty() && QFileInfo(fullPath).isFile();
}

QCoro::Task<Tools::Started> Tools::start(Tool tool, QStringList arguments)
{
    const QString program = path(tool);
    if (program.isEmpty())
        co_return Started{nullptr, QStringLiteral("no resource folder to find the program in")};
    auto *process = new QProcess(m_processes.get());
    process->start(program, arguments);
    co_await StartOrFailure(process);
    if (process->state() != QProcess::Running) {
        const QString error = process->errorString();
        process->deleteLater();
        co_return Started{nullptr, error};
    }
    co_return Started{process, {}};
}

QCoro::Task<> Tools::ended(QProcess *process)
{
    co_await Finish(process);
}

// Each failure returns the default Outcome, exit code -1 with no output, so callers need to test
// only the code.
QCoro::Task<Tools::Outcome> Tools::run(Tool tool, QStringList arguments)
{
    const Started started = co_await start(tool, std::move(arguments));
    if (!started.process) {
        qCWarning(lcProxy).noquote() << "run shell failed. reason:" << started.error;
        co_return Outcome{};
    }
    QProcess *process = started.process;
    // A tool that hangs must not hold the engine up for good.
    auto *deadline = new QTimer(process);
    deadline->setSingleShot(true);
    // Killing makes the process emit finished, which wakes the wait below; the exit status is then
    // not NormalExit and the run counts as failed.
    QObject::connect(deadline, &QTimer::timeout, process, &QProcess::kill);
    deadline->start(m_runTimeout);
    co_await Finish(process);
    // A single-shot timer is inactive once it has fired. This must be read before stop(), which
    // makes it inactive as well.
    const bool timedOut = !deadline->isActive();
    deadline->stop();
    // Deletion waits for the event loop, so the status and output can still be read below.
    process->deleteLater();
    if (process->exitStatus() != QProcess::NormalExit) {
        qCWarning(lcProxy).noquote() << "run shell failed. reason:" << (timedOut ? QStringLiteral("timed out") : process->errorString());
        co_return Outcome{};
    }
    co_return Outcome{process->exitCode(), process->readAllStandardOutput()};
}

QCoro::Task<int> Tools::runForStatus(Tool tool, QStringList arguments)
{
    const Outcome outcome = co_await run(tool, std::move(arguments));
    co_return outcome.exitCode;
}

QCoro::Task<QString> Tools::runForOutput(Tool tool, QStringList arguments)
{
    const Outcome outcome = co_await run(tool, std::move(arguments));
    // Output printed before a non-zero exit is dropped, so a parser does not take a partial answer
    // for a full one.
    co_return outcome.exitCode == 0 ? QString::fromLocal8Bit(outcome.output) : QString();
}

QCoro::Task<QString> Tools::listeningPorts()
{
    // -P keeps ports numeric, which listedPorts depends on: it matches digits after the colon, not
    // service names.
    const QStringList query{QStringLiteral("-i4TCP"), QStringLiteral("-P"), QStringLiteral("-n"), QStringLiteral("-s"),
                            QStringLiteral("TCP:LISTEN"), QStringLiteral("-Fn")};
    co_return co_await runForOutput(Tool::lsof, query);
}

QCoro::Task<> Tools::endLocalClients()
{
    const QStringList arguments{programName(Tool::localClient)};
    co_await runForStatus(Tool::killall, arguments);
}

} // namespace ravo::proxy
