#pragma once
// The outside programs the engine runs — the local client, the proxy helper and the system tools —
// in one table of paths with per-OS defaults. Every run is an argument vector, never a shell line.
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <stdexcept>

class QObject;
class QProcess;

namespace ravo::proxy {

// Thrown into a coroutine that waits on something of the engine (a process of the tool table,
// a turn of the helper) when that goes away first: the wait ends by unwinding, without running
// any more of the code that waited (its owner is being taken apart). A detached task logs it.
class Abandoned : public std::runtime_error
{
public:
    Abandoned() : std::runtime_error("abandoned: the engine went while this waited") {}
};

class Tools
{
public:
    enum class Tool { localClient, helper, lsof, route, networksetup, killall, watchdog };

    // Where each program lives. A relative path names a file in the app's resource folder.
    struct Paths
    {
        QString localClient;
        QString helper;
        QString lsof;
        QString route;
        QString networksetup;
        QString killall;
        QString watchdog; // rv-watchdog, started with each connection
    };

    // macOS: the system tools and the helper under /Library/Application Support. Linux: the
    // helper in the user's data folder, the stand-ins for route and networksetup among the
    // resources, the system's lsof and killall. The local client and the watchdog are resources.
    static Paths defaultPaths();

    struct Started
    {
        QProcess *process = nullptr; // owned by the table; deleteLater() it when done
        QString error;               // why it could not be started
    };

    explicit Tools(Paths paths = defaultPaths(), std::chrono::milliseconds runTimeout = std::chrono::seconds(20));
    ~Tools();
    Tools(const Tools &) = delete;
    Tools &operator=(const Tools &) = delete;

    void setResourcePath(const QString &folder);
    // The program's full path; empty when it lives among the resources and their folder is unknown.
    QString path(Tool tool) const;
    // The program's file name ("rv-ss-local"), which is also its process name.
    QString programName(Tool tool) const;
    bool exists(Tool tool) const;

    // Completes once the program runs (or could not be started). A program still running when
    // the table goes away is killed, and whoever waits on it gets Abandoned.
    QCoro::Task<Started> start(Tool tool, QStringList arguments);

    // Completes once a process started here has ended (at once when it is not running);
    // Abandoned when the process object goes first.
    static QCoro::Task<> ended(QProcess *process);

    // Runs the program to its end: its exit status, or -1 when it could not be run, crashed or
    // overran the time-out.
    QCoro::Task<int> runForStatus(Tool tool, QStringList arguments);
    // Its standard output; empty text on the same failures and on a non-zero exit status.
    QCoro::Task<QString> runForOutput(Tool tool, QStringList arguments);

    // lsof's listing of every listening IPv4 TCP port, each shown as ":<port>"; empty when
    // nothing listens or lsof failed.
    QCoro::Task<QString> listeningPorts();
    // Ends every local client of this user by its process name ("no process found" is fine).
    QCoro::Task<> endLocalClients();

private:
    struct Outcome
    {
        int exitCode = -1;
        QByteArray output;
    };
    QCoro::Task<Outcome> run(Tool tool, QStringList arguments);

    Paths m_paths;
    std::chrono::milliseconds m_runTimeout;
    QString m_resourcePath;
    // Parent of every process started here.
    std::unique_ptr<QObject> m_processes;
};

} // namespace ravo::proxy
