#pragma once
// The real RavoVPN program, started with the test driver preloaded (driver.cpp): what it
// reports, its process and the processes it started.
#include <QHash>
#include <QProcess>
#include <QStringList>

#include <optional>

namespace ravo::e2e {

class RunningApp
{
public:
    // What the preloaded driver does; `none`: the plain program, no driver.
    enum class Drive { none, welcome, home, connect };

    RunningApp();
    // Still running at the end: killed, so that no test leaves it behind.
    ~RunningApp();

    void start(Drive drive);
    // Waits for the driver's report "<event> ..." and takes it, so that the next wait sees the
    // next one; the rest of its line, or none on a failure report, on the program's end or
    // when the time is up (see failure()).
    std::optional<QString> waitFor(const QString &event, int timeoutMs);
    // One command to the driver (see driver.cpp), and its answer: the report "<answer> ...".
    std::optional<QString> ask(const QString &command, const QString &answer, int timeoutMs);
    QString failure() const { return m_failure; }

    qint64 pid() const { return m_pid; }
    // The one running child with that process name; 0 when there is none or more than one.
    qint64 child(const QString &name) const;

    // Waits for the end; false when the time is up.
    bool waitForExit(int timeoutMs);
    bool exitedNormally() const;
    int exitCode() const { return m_process.exitCode(); }

private:
    QProcess m_process;
    qint64 m_pid = 0;
    QStringList m_reports;
    QByteArray m_partial;
    QString m_failure;
};

// "key=value key=value" as the driver reports the system proxy.
QHash<QString, QString> keyValues(const QString &line);

} // namespace ravo::e2e
