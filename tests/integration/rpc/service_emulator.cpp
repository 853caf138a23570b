/*
 * Starts the emulator as a child process and learns its addresses from the lines it prints, so no
 * port has to be agreed beforehand. The constructor returns once the child has printed "ready";
 * from then on the admin calls can use the announced admin address. Each admin call builds its own
 * short-lived client and blocks until the answer is in.
 */
#include "service_emulator.h"

#include "http/client.h"
#include "wait.h"

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QJsonDocument>

#include <csignal>
#include <stdexcept>

#include <sys/prctl.h>

namespace ravo::testing {

namespace {

QString emulatorProgram()
{
    return QStringLiteral(RAVO_SERVICE_PROGRAM);
}

QJsonObject answerOf(const http::Response &response)
{
    return response.json.toObject();
}

} // namespace

ServiceEmulator::ServiceEmulator()
{
    _process.setProgram(emulatorProgram());
    _process.setArguments({QStringLiteral("--state-dir"), _stateDir.path(), QStringLiteral("--ss-server"),
                           QStringLiteral("none"), QStringLiteral("--quiet")});
    // Standard output stays piped for the announcement below, while errors go straight to the
    // test's own output.
    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // a test killed by its time limit must not leave the emulator behind
    _process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    _process.start();
    if (!_process.waitForStarted(10000))
        throw std::runtime_error(QStringLiteral("%1 did not start: %2").arg(_process.program(), _process.errorString()).toStdString());

    // One limit of 30 seconds covers the whole announcement, not each line.
    const QDeadlineTimer deadline(30000);
    QByteArray pending;
    while (!deadline.hasExpired()) {
        // Lines already buffered are checked first, because waiting would block for new data. The
        // wait fails when the child exits or time runs out.
        if (!_process.canReadLine() && !_process.waitForReadyRead(int(deadline.remainingTime())))
            break;
        while (_process.canReadLine()) {
            const QString line = QString::fromUtf8(_process.readLine()).trimmed();
            // The offsets are the prefix lengths: "base_url=" has 9 characters, "secure_url=" 11
            // and "admin_url=" 10.
            if (line.startsWith(QLatin1String("base_url=")))
                _baseUrl = line.mid(9);
            else if (line.startsWith(QLatin1String("secure_url=")))
                _secureUrl = QUrl(line.mid(11));
            else if (line.startsWith(QLatin1String("admin_url=")))
                _adminUrl = line.mid(10);
            else if (line == QLatin1String("ready"))
                return;
        }
    }
    // The destructor below does not run after a throw from the constructor; QProcess's own
    // destructor kills the child.
    throw std::runtime_error("ravo-service did not announce itself");
}

ServiceEmulator::~ServiceEmulator()
{
    _process.terminate();
    // The child gets 5 seconds to exit after SIGTERM before it is killed.
    if (!_process.waitForFinished(5000))
        _process.kill();
    _process.waitForFinished(2000);
}

QJsonObject ServiceEmulator::admin(const QByteArray &method, const QString &path, const QJsonObject &body)
{
    http::Client client({.baseUrl = _adminUrl, .connectTimeout = std::chrono::seconds(5),
                         .receiveTimeout = std::chrono::seconds(10)});
    http::RequestOptions options;
    // Replaces the POST that client.post() implies, which is how DELETE goes through the same
    // call.
    options.method = method;
    options.contentType = QStringLiteral("application/json");
    // An empty object is sent as no body at all rather than as "{}".
    const QByteArray data = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    return answerOf(test::wait(client.post(path, data, std::move(options))));
}

QJsonObject ServiceEmulator::adminGet(const QString &pathAndQuery)
{
    http::Client client({.baseUrl = _adminUrl, .connectTimeout = std::chrono::seconds(5),
                         .receiveTimeout = std::chrono::seconds(10)});
    return answerOf(test::wait(client.get(pathAndQuery)));
}

void ServiceEmulator::fault(const QString &apiPath, const QJsonObject &fault)
{
    QJsonObject body = fault;
    body.insert(QStringLiteral("path"), apiPath);
    admin("POST", QStringLiteral("/admin/faults"), body);
}

void ServiceEmulator::clearFaults()
{
    admin("DELETE", QStringLiteral("/admin/faults"));
}

} // namespace ravo::testing
