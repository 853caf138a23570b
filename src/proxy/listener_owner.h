#pragma once
// Proof that a process we started is the one listening on a loopback port: the system proxy
// may only be pointed at a local client that is ours. On Linux the process's own socket table
// and descriptors are read from /proc; elsewhere lsof is asked about that one process.
#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <chrono>

class QProcess;

namespace ravo::proxy {

class Tools;

// Whether the process `pid` holds a TCP socket listening on `port` (IPv4 loopback or
// wildcard), from the text of its /proc/<pid>/net/tcp and the socket inodes of its
// descriptors. Unreadable or malformed lines count as nothing found.
bool tableShowsListener(const QString &netTcp, int port, const QSet<quint64> &socketInodes);

struct ListenerProofOptions
{
    // How long a started client may take to open its port.
    std::chrono::milliseconds timeout = std::chrono::seconds(5);
    std::chrono::milliseconds pollInterval = std::chrono::milliseconds(10);
};

// Completes true once the process listens on the port; false when it ended first or the time
// ran out. The process must outlive the wait.
QCoro::Task<bool> waitUntilListening(QProcess &process, int port, Tools &tools, ListenerProofOptions options = {});

} // namespace ravo::proxy
