#pragma once
// The app's local proxy listener: plain HTTP proxy requests, HTTPS tunnels (CONNECT) and SOCKS5
// clients on one port, all carried through the upstream SOCKS5 listener of the local client.
// It listens on the loopback address only: on every interface it would be an open proxy for
// anyone on the user's network.
// Its sockets live on the listener threads (see ListenerThreads); the server itself is used from
// the thread that made it.
#include "proxy/server/proxy_timeouts.h"
#include "proxy/server/socket_error.h"
#include "proxy/server/traffic_counters.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QObject>

#include <atomic>
#include <memory>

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
    // Stops accepting; completes once the port is free. Connections already accepted are left to
    // finish.
    QCoro::Task<> stop();

    // Tunnelled bytes move inside the kernel where it can (kernelPipesAvailable()), else through
    // a buffer; set before start().
    void setZeroCopy(bool on) { m_zeroCopy = on; }
    bool zeroCopy() const { return m_zeroCopy; }
    // How long clients and the upstream may keep a connection waiting; set before start().
    void setTimeouts(ProxyTimeouts timeouts) { m_timeouts = timeouts; }

    bool isListening() const { return m_server != nullptr; }
    // The bound port once started, else the configured one.
    quint16 port() const { return isListening() ? m_boundPort : m_port; }
    quint16 upstreamPort() const { return m_upstreamPort; }
    // Client connections accepted by this server and not finished yet; safe to read from any thread,
    // as is what its connections have carried so far.
    int connectionCount() const { return m_open->load(std::memory_order_relaxed); }
    TrafficTotals traffic() const { return m_traffic->read(); }

private:
    quint16 m_port;
    QHostAddress m_upstreamAddress;
    quint16 m_upstreamPort;
    bool m_zeroCopy;
    ProxyTimeouts m_timeouts;
    std::shared_ptr<TrafficCounters> m_traffic = std::make_shared<TrafficCounters>();
    // Shared with the connections, which may outlive the server (see stop()).
    std::shared_ptr<std::atomic<int>> m_open = std::make_shared<std::atomic<int>>(0);
    // Lives on the accepting thread.
    QObject *m_server = nullptr;
    quint16 m_boundPort = 0;
};

} // namespace ravo::proxy
