#pragma once
// One accepted client of the proxy listener: picks the protocol from the first chunk, opens the
// upstream connection, and relays both directions with back-pressure (a side is paused while
// the other has unsent bytes) and half-close (each side's end is passed on to the other).
// With zero copy, bytes that pass unchanged move between the sockets inside the kernel.
#include "proxy/server/protocol_handler.h"
#include "proxy/server/traffic_counters.h"

namespace ravo::proxy {

// A QObject only for its end: it deletes itself later, and QObject::destroyed tells the server.
// Its sockets call it directly (StreamSocket::Events).
class ProxyHandler : public QObject, private StreamSocket::Events
{
public:
    // The counters are shared with the server: a handler may outlive it (see ProxyServer::stop()).
    ProxyHandler(std::unique_ptr<StreamSocket> client, QHostAddress upstreamAddress, quint16 upstreamPort,
                 bool zeroCopy, std::shared_ptr<TrafficCounters> traffic);
    ~ProxyHandler() override;

    // Takes charge of the client. The handler deletes itself when the connection is over.
    void start();

private:
    enum class ProxyStatus { init, pending, running };
    static const char *statusName(ProxyStatus status);

    bool isClient(const StreamSocket &socket) const { return &socket == m_client.get(); }
    void received(StreamSocket &socket, const QByteArray &chunk) override;
    void forwarded(StreamSocket &socket, qint64 bytes) override;
    void ended(StreamSocket &socket) override;
    void failed(StreamSocket &socket, const QString &error) override;
    void drained(StreamSocket &socket) override;
    void done(StreamSocket &socket, bool ok) override;

    void _onData(const QByteArray &chunk);
    void _onClientEnd();
    QCoro::Task<> _addHandler(std::unique_ptr<ProtocolHandler> handler, QByteArray firstChunk);
    void _subscribeUpstream();
    void _passClientChunk(const QByteArray &chunk);
    void _forwardClientWhenUnchanged();
    void _onHandlerData(const QByteArray &chunk);
    void _onHandlerEnd();
    QCoro::Task<> _closeClient();
    void _destroy();

    std::unique_ptr<StreamSocket> m_client;
    QHostAddress m_upstreamAddress;
    quint16 m_upstreamPort;
    bool m_zeroCopy;
    std::shared_ptr<TrafficCounters> m_traffic;
    std::unique_ptr<ProtocolHandler> m_handler;
    ProxyStatus m_status = ProxyStatus::init;
    QByteArray m_pending;
    bool m_clientClosed = false;
    bool m_handlerClosed = false;
    bool m_destroyed = false;
};

} // namespace ravo::proxy
