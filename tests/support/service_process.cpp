/*
 * Runs the service program as a child process and learns its addresses from the key=value lines it
 * prints before "ready". The state folder and the arguments outlive the process, so restart()
 * continues with the same state, while the addresses are read anew on each start. The destructor
 * stops a process that is still there.
 */
#include "service_process.h"

#include <QElapsedTimer>
#include <QFile>
#include <QUrl>

#include <csignal>

#include <sys/prctl.h>

namespace ravo::testing {

ServiceProcess::ServiceProcess() = default;

ServiceProcess::~ServiceProcess()
{
    stop();
}

bool ServiceProcess::start(const QStringList &extraArguments)
{
    m_arguments = extraArguments;
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(QStringLiteral(RAVO_SERVICE_EXE));
    m_process->setArguments(QStringList{"--state-dir", m_stateDir.path()} + extraArguments);
    // A file, not a pipe: nobody reads a pipe while a test waits, and a full one would stall the emulator.
    m_process->setStandardErrorFile(m_stateDir.filePath("stderr.log"), QIODevice::Append);
    // A test killed by its time limit must not leave the emulator behind.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process->start();
    if (!m_process->waitForStarted(5000)) {
        m_error = m_process->errorString();
        return false;
    }
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    // Output may arrive in pieces, so it is gathered until "ready" stands on a line of its own
    // after at least one other. An early exit or ten seconds also end the wait.
    while (!out.contains("\nready\n") && timer.elapsed() < 10000 && m_process->state() == QProcess::Running) {
        m_process->waitForReadyRead(200);
        out += m_process->readAllStandardOutput();
    }
    for (const QByteArray &line : out.split('\n')) {
        const QString text = QString::fromUtf8(line.trimmed());
        if (text.startsWith("base_url="))
            m_baseUrl = text.mid(9);
        else if (text.startsWith("secure_url="))
            m_secureUrl = text.mid(11);
        else if (text.startsWith("admin_url="))
            m_adminUrl = text.mid(10);
    }
    // Only the base URL is required; the other two addresses may be absent.
    if (!out.contains("\nready\n") || m_baseUrl.isEmpty()) {
        m_error = QStringLiteral("no ready line; stdout: %1 stderr: %2")
                     .arg(QString::fromUtf8(out), QString::fromUtf8(log()));
        return false;
    }
    return true;
}

void ServiceProcess::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(2000);
        }
    }
    // With the pointer empty, a second stop() does nothing.
    m_process.reset();
}

bool ServiceProcess::restart()
{
    stop();
    // start() assigns m_arguments to itself here, which QStringList handles.
    return start(m_arguments);
}

quint16 ServiceProcess::port() const
{
    return quint16(QUrl(m_baseUrl).port());
}

QByteArray ServiceProcess::log() const
{
    QFile file(m_stateDir.filePath("stderr.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace ravo::testing
