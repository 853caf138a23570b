/*
 * Runs the emulator binary as a child process and controls it over HTTP. The constructor returns
 * only after the process has printed its addresses and "ready", so the getters and the admin calls
 * have their URLs from then on. Faults are set and cleared by a separate curl process, judged by
 * the status it prints.
 */
#include "service_emulator.h"

#include <QJsonDocument>

#include <stdexcept>

namespace ravo::test {

ServiceEmulator::ServiceEmulator(const CertificateFiles &certificate)
{
    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _process.start(QStringLiteral(RAVO_SERVICE_BIN),
                   {"--port", "0", "--admin-port", "0", "--state-dir", _state.path(), "--cert", certificate.certificate,
                    "--key", certificate.key, "--ss-server", "none", "--quiet"});
    // Ends when no output comes for 10 s or the process exits, and then throws. Output may arrive
    // in pieces; canReadLine() leaves an unfinished line for the next round.
    while (_process.waitForReadyRead(10000)) {
        while (_process.canReadLine()) {
            const QString line = QString::fromUtf8(_process.readLine()).trimmed();
            if (line.startsWith("base_url="))
                _baseUrl = line.mid(9);
            else if (line.startsWith("secure_url="))
                _secureUrl = line.mid(11);
            else if (line.startsWith("admin_url="))
                _adminUrl = line.mid(10);
            else if (line == "ready")
                return;
        }
    }
    throw std::runtime_error("the service emulator did not start");
}

ServiceEmulator::~ServiceEmulator()
{
    _process.terminate();
    if (!_process.waitForFinished(5000))
        _process.kill();
    _process.waitForFinished(2000);
}

bool ServiceEmulator::admin(const QString &action, const QJsonObject &body) const
{
    return curl({"-X", "POST", "--data-binary", QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)),
                 _adminUrl + "/admin/" + action});
}

void ServiceEmulator::clearFaults() const
{
    curl({"-X", "DELETE", _adminUrl + "/admin/faults"});
}

bool ServiceEmulator::curl(const QStringList &arguments) const
{
    // A separate process: the emulator answers it while this thread waits.
    QProcess curl;
    curl.start(QStringLiteral("curl"), QStringList{"-s", "-o", "/dev/null", "-w", "%{http_code}"} + arguments);
    curl.waitForFinished(10000);
    // The output is just the status code, so "204" counts as success. Without an answer curl
    // prints "000", which does not.
    return curl.readAllStandardOutput().startsWith('2');
}

} // namespace ravo::test
