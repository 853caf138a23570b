/*
 * Runs the emulator as a child process and learns its addresses from what it prints. start
 * launches it on the object's own state folder, gathers standard output until the ready line, then
 * picks the URLs out of their key=value lines. stop ends the child and does nothing when there is
 * none. restart is stop followed by start with the remembered arguments, on the same folder, so
 * what the emulator stored there is found again.
 */
#include "service_process.h"

#include <QElapsedTimer>
#include <QFile>
#include <QUrl>

namespace ravo::testing {

ServiceProcess::ServiceProcess() = default;

ServiceProcess::~ServiceProcess()
{
    stop();
}

bool ServiceProcess::start(const QStringList &extraArguments)
{
    _arguments = extraArguments;
    _process = std::make_unique<QProcess>();
    _process->setProgram(QStringLiteral(RAVO_SERVICE_EXE));
    _process->setArguments(QStringList{"--state-dir", _stateDir.path()} + extraArguments);
    // A file, not a pipe: nobody reads a pipe while a test waits, and a full one would stall the emulator.
    _process->setStandardErrorFile(_stateDir.filePath("stderr.log"), QIODevice::Append);
    _process->start();
    if (!_process->waitForStarted(5000)) {
        _error = _process->errorString();
        return false;
    }
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    // Also ends when the child exits or ten seconds pass. The check after the parsing tells these
    // apart from success.
    while (!out.contains("\nready\n") && timer.elapsed() < 10000 && _process->state() == QProcess::Running) {
        _process->waitForReadyRead(200);
        out += _process->readAllStandardOutput();
    }
    for (const QByteArray &line : out.split('\n')) {
        const QString text = QString::fromUtf8(line.trimmed());
        if (text.startsWith("base_url="))
            _baseUrl = text.mid(9);
        else if (text.startsWith("secure_url="))
            _secureUrl = text.mid(11);
        else if (text.startsWith("admin_url="))
            _adminUrl = text.mid(10);
    }
    // The child may still be running after this failure; it stays owned until stop or the
    // destructor ends it.
    if (!out.contains("\nready\n") || _baseUrl.isEmpty()) {
        _error = QStringLiteral("no ready line; stdout: %1 stderr: %2")
                     .arg(QString::fromUtf8(out), QString::fromUtf8(log()));
        return false;
    }
    return true;
}

void ServiceProcess::stop()
{
    if (!_process)
        return;
    if (_process->state() != QProcess::NotRunning) {
        _process->terminate();
        // A polite request first, with five seconds to finish, before the child is killed.
        if (!_process->waitForFinished(5000)) {
            _process->kill();
            _process->waitForFinished(2000);
        }
    }
    _process.reset();
}

bool ServiceProcess::restart()
{
    stop();
    return start(_arguments);
}

quint16 ServiceProcess::port() const
{
    return quint16(QUrl(_baseUrl).port());
}

QByteArray ServiceProcess::log() const
{
    QFile file(_stateDir.filePath("stderr.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace ravo::testing
