#pragma once

#include "nodes/probe_front.h"
#include "state/store.h"

#include <QObject>
#include <QProcess>
#include <map>
#include <optional>
#include <utility>

namespace ravo::service {

// The servers behind the nodes: one shadowsocks-libev ss-server on loopback and, per
// node with a port, a ProbeFront that answers "ping" and relays everything else to it.
class NodeFleet : public QObject
{
    Q_OBJECT
public:
    // `ssServer`: program name or path; empty disables the tunnel (probes still answer).
    // The tunnel's configuration (with its password) goes to a private file in `folder`.
    NodeFleet(Store &store, QString ssServer, QString folder, QObject *parent = nullptr);
    ~NodeFleet() override;

    // Opens the node ports (fills each node's address and port) and starts ss-server.
    void start();

    QString profileUri(const Node &node, std::optional<qint64> duration) const;
    bool setProbeBehaviour(int nodeId, const ProbeBehaviour &behaviour);
    // The node's relayed tunnel bytes (up, down); none for a node without a port.
    std::optional<std::pair<qint64, qint64>> traffic(int nodeId) const;
    bool tunnelRunning() const;
    quint16 ssServerPort() const { return _ssPort; }

private:
    void startSsServer(const QString &program);

    Store &_store;
    QString _ssServer;
    QString _folder;
    QString _password;
    QProcess _process;
    quint16 _ssPort = 0;
    std::map<int, ProbeFront *> _fronts;
};

} // namespace ravo::service
