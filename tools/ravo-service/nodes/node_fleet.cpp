/*
 * Runs an ss-server child process and opens a loopback port for each probed node, with a
 * ProbeFront behind it. start() launches the process first, because the fronts need its port for
 * relaying, then writes the address and port it obtained into the nodes of the shared Store. The
 * random password made in the constructor links the two ends: it goes into the server's
 * configuration file and into the profile URIs. Without a tunnel the fronts still listen, with
 * relay port 0.
 */
#include "nodes/node_fleet.h"

#include "nodes/ssr_profile.h"
#include "state/secrets.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTcpServer>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

Q_LOGGING_CATEGORY(lcNodes, "ravo.service.nodes")

namespace ravo::service {
namespace {

const QString kMethod = QStringLiteral("aes-256-gcm");

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free one. The probe closes on return, which frees the port for
    // ss-server to bind.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

NodeFleet::NodeFleet(Store &store, QString ssServer, QString folder, QObject *parent)
    : QObject(parent), _store(store), _ssServer(std::move(ssServer)), _folder(std::move(folder)),
      _password(secrets::randomHex(16))
{
}

NodeFleet::~NodeFleet()
{
    if (_process.state() != QProcess::NotRunning) {
        _process.terminate();
        // Up to two seconds for a clean exit, then a kill and at most one more second to reap the
        // process.
        if (!_process.waitForFinished(2000))
            _process.kill();
        _process.waitForFinished(1000);
    }
}

void NodeFleet::start()
{
    const QString program = _ssServer.isEmpty() ? QString() : QStandardPaths::findExecutable(_ssServer);
    if (_ssServer.isEmpty())
        qCInfo(lcNodes) << "ss-server disabled: nodes answer latency probes but carry no traffic";
    else if (program.isEmpty())
        qCWarning(lcNodes).noquote() << "ss-server program" << _ssServer
                                     << "not found: nodes answer latency probes but carry no traffic";
    else
        startSsServer(program);

    for (auto &[id, node] : _store.nodes) {
        if (!node.probed)
            continue;
        auto *front = new ProbeFront(this);
        front->setRelayPort(_ssPort);
        if (!front->listen(QHostAddress::LocalHost, 0)) {
            qCWarning(lcNodes) << "node" << id << "cannot listen:" << front->errorString();
            delete front;
            // From here on the node counts as one without a port: profileUri() points at the
            // tunnel and traffic() returns nothing.
            node.probed = false;
            continue;
        }
        node.address = QStringLiteral("127.0.0.1");
        node.port = front->serverPort();
        // The fronts belong to this object as QObject children; the map is just an index by node
        // id.
        _fronts[id] = front;
    }
}

void NodeFleet::startSsServer(const QString &program)
{
    _ssPort = freeLoopbackPort();
    // The password goes in a file only we can read, not on the command line where every
    // local user sees it.
    const QString configFile = QDir(_folder).filePath(QStringLiteral("ss-server.json"));
    const QJsonObject config{{"server", "127.0.0.1"}, {"server_port", int(_ssPort)}, {"password", _password},
                             {"method", kMethod}, {"timeout", 120}, {"no_delay", true}};
    QSaveFile file(configFile);
    const QByteArray text = QJsonDocument(config).toJson();
    // QSaveFile writes to a temporary file, so the permissions are in place before commit() puts
    // it under the final name. A failed step leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()
        || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) || !file.commit()) {
        qCWarning(lcNodes).noquote() << "cannot write" << configFile << "- nodes carry no traffic";
        // Back to 0 so that start() does not give the fronts a port where nothing listens.
        _ssPort = 0;
        return;
    }
    _process.setProgram(program);
    _process.setArguments({"-c", configFile});
    // One reader below then sees both stdout and stderr.
    _process.setProcessChannelMode(QProcess::MergedChannels);
#ifdef Q_OS_LINUX
    // The tunnel must not outlive the emulator, even when the emulator is killed.
    _process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    connect(&_process, &QProcess::readyRead, this, [this] {
        for (const QByteArray &line : _process.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                qCDebug(lcNodes).noquote() << "ss-server:" << line.trimmed();
        }
    });
    connect(&_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus) {
        // An exit is just logged: there is no restart, and _ssPort keeps its value. Ask
        // tunnelRunning() for the actual state.
        qCWarning(lcNodes) << "ss-server exited with code" << code;
    });
    connect(&_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError) {
        qCWarning(lcNodes).noquote() << "ss-server failed:" << _process.errorString();
    });
    // Returns before the program is up; a failed launch is reported through errorOccurred.
    _process.start();
    qCInfo(lcNodes) << "ss-server on 127.0.0.1 port" << _ssPort << "method" << kMethod;
}

bool NodeFleet::tunnelRunning() const
{
    // False while the process is still starting.
    return _process.state() == QProcess::Running;
}

QString NodeFleet::profileUri(const Node &node, std::optional<qint64> duration) const
{
    SsrProfile profile;
    profile.host = QStringLiteral("127.0.0.1");
    // Nodes without a public port are reached at the tunnel itself.
    profile.port = node.probed ? node.port : _ssPort;
    profile.method = kMethod;
    profile.password = _password;
    profile.remarks = node.name;
    profile.duration = duration;
    return profile.toUri();
}

bool NodeFleet::setProbeBehaviour(int nodeId, const ProbeBehaviour &behaviour)
{
    const auto it = _fronts.find(nodeId);
    if (it == _fronts.end())
        return false;
    it->second->setBehaviour(behaviour);
    return true;
}

std::optional<std::pair<qint64, qint64>> NodeFleet::traffic(int nodeId) const
{
    const auto it = _fronts.find(nodeId);
    if (it == _fronts.end())
        return std::nullopt;
    return std::make_pair(it->second->bytesUp(), it->second->bytesDown());
}

} // namespace ravo::service
