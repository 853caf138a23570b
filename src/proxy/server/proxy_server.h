#pragma once
// The app's local proxy listener: plain HTTP proxy requests, HTTPS tunnels (CONNECT) and SOCKS5
// clients on one port, all carried through the upstream SOCKS5 listener of the local client.
// It listens on the loopback address only: on every interface it would be an open proxy for
// anyone on the user's network.
#include "proxy/server/socket_error.h"
#include "proxy/server/traffic_counters.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QObject>

#include <memory>

class QTcpServer;

namespace ravo::proxy {

class ProxyServer : public QObject
{
    Q_OBJECT
public:
    // Port 0 picks a free port (see port()).
    ProxyServer(quint16 port, quint16 upstreamPort, QHostAddress upstreamAddress = QHostAddress::LocalHost);
    ~ProxyServer() override;

    // Binds and starts accepting; throws SocketError with the bind error.
    QCoro::Task<> start();
    // Stops accepting; connections already accepted are left to finish.
    QCoro::Task<> stop();

    // Tunnelled bytes move inside the kernel where it can (kernelPipesAvailable()), else through
    // a buffer; set before start().
    void setZeroCopy(bool on) { m_zeroCopy = on; }
    bool zeroCopy() const { return m_zeroCopy; }

    bool isListening() const;
    // The bound port once started, else the configured one.
    quint16 port() const;
    quint16 upstreamPort() const { return m_upstreamPort; }
    // Client connections accepted by this server and not finished yet.
    int connectionCount() const { return m_connections; }
    // What its connections have carried so far; safe to read from any thread.
    TrafficTotals traffic() const { return m_traffic->read(); }

private:
    void accept(qintptr fd);

    quint16 m_port;
    QHostAddress m_upstreamAddress;
    quint16 m_upstreamPort;
    std::unique_ptr<QTcpServer> m_server;
    int m_connections = 0;
    bool m_zeroCopy;
    std::shared_ptr<TrafficCounters> m_traffic = std::make_shared<TrafficCounters>();
};

} // namespace ravo::proxy
