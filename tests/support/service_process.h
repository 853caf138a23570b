#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace ravo::testing {

// Runs tools/ravo-service on free loopback ports with a private state folder and reads
// the URLs it announces. Stops it (SIGTERM, then kill) when destroyed.
class ServiceProcess
{
public:
    ServiceProcess();
    ~ServiceProcess();

    // Starts with the given extra flags; false (and `error()`) if no "ready" line came.
    bool start(const QStringList &extraArguments = {});
    // SIGTERM and wait: the emulator saves its state on the way out.
    void stop();
    // Starts again with the same state folder and flags.
    bool restart();

    QString baseUrl() const { return m_baseUrl; }     // https://127.0.0.1:<port>
    QString secureUrl() const { return m_secureUrl; } // https://<name>/<sha1>
    QString adminUrl() const { return m_adminUrl; }   // http://127.0.0.1:<port>
    quint16 port() const;
    QString stateDir() const { return m_stateDir.path(); }
    QString error() const { return m_error; }
    QByteArray log() const; // everything it wrote to stderr so far (all runs)
    bool running() const { return m_process && m_process->state() == QProcess::Running; }

private:
    QTemporaryDir m_stateDir;
    std::unique_ptr<QProcess> m_process;
    QStringList m_arguments;
    QString m_baseUrl;
    QString m_secureUrl;
    QString m_adminUrl;
    QString m_error;
};

} // namespace ravo::testing
