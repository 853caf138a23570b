#pragma once
// One accepted client of the proxy listener: picks the protocol once the client has sent enough
// to tell, opens the upstream connection, and relays both directions with back-pressure (a side
// is paused while the other has unsent bytes) and half-close (each side's end is passed on to
// the other). With zero copy, bytes that pass unchanged move between the sockets inside the
// kernel. An HTTP client whose upstream fails, or does not answer in time, is told so with a
// status (see gateway_reply.h); a client that does not finish its request header in time is
// closed.
#include "proxy/server/protocol_handler.h"
#include "proxy/server/proxy_timeouts.h"
#include "proxy/server/traffic_counters.h"

namespace ravo::proxy {

// What every connection of one server shares with it; a connection may outlive its server (see
// ProxyServer::stop()).
struct ConnectionSettings
{
    QHostAddress upstreamAddress;
    quint16 upstreamPort = 0;
    bool zeroCopy = false;
    ProxyTimeouts timeouts;
    std::shared_ptr<TrafficCounters> traffic;
};

// A QObject for its end (it deletes itself later, and QObject::destroyed tells the server) and
// for its timers. Its sockets call it directly (StreamSocket::Events).
class ProxyHandler : public QObject, private StreamSocket::Events
{
public:
    ProxyHandler(std::unique_ptr<StreamSocket> client, std::shared_ptr<const ConnectionSettings> settings);
    ~ProxyHandler() override;

    // Takes charge of the client. The handler deletes itself when the connection is over.
    void start();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // answering: a status reply is on its way to the client, and nothing more will be carried.
    enum class ProxyStatus { init, pending, running, answering };
    static const char *statusName(ProxyStatus status);

    bool isClient(const StreamSocket &socket) const { return &socket == m_client.get(); }
    void received(StreamSocket &socket, const QByteArray &chunk) override;
    void forwarded(StreamSocket &socket, qint64 bytes) override;
    void ended(StreamSocket &socket) override;
    void failed(StreamSocket &socket, const QString &error) override;
    void drained(StreamSocket &socket) override;
    void done(StreamSocket &socket, bool ok) override;

    void _onData(const QByteArray &chunk);
    void _chooseProtocol();
    void _onClientEnd();
    QCoro::Task<> _addHandler(std::unique_ptr<ProtocolHandler> handler, QByteArray firstChunk);
    void _subscribeUpstream();
    void _passClientChunk(const QByteArray &chunk);
    void _forwardClientWhenUnchanged();
    void _onHandlerData(const QByteArray &chunk);
    void _onHandlerEnd();
    void _onUpstreamAnswer();
    void _onClientBytesUp();
    QCoro::Task<> _closeClient();
    QCoro::Task<> _answer(QByteArray reply);
    bool _waitsForAnswer() const;
    void _seeHeaderEnd(const QByteArray &chunk);
    void _startTimer(int &id, std::chrono::milliseconds after);
    void _stopTimer(int &id);
    void _destroy();

    std::unique_ptr<StreamSocket> m_client;
    std::shared_ptr<const ConnectionSettings> m_settings;
    std::unique_ptr<ProtocolHandler> m_handler;
    ProxyStatus m_status = ProxyStatus::init;
    QByteArray m_pending;
    // Until the client has sent its request header: how much of "\r\n\r\n" the bytes so far end with.
    int m_blankLineMatched = 0;
    int m_headerTimer = 0;
    int m_answerTimer = 0;
    bool m_clientClosed = false;
    bool m_handlerClosed = false;
    // Something has gone to the client: a reply of ours or the upstream's first bytes.
    bool m_clientAnswered = false;
    bool m_replyOut = false;
    bool m_destroyed = false;
};

} // namespace ravo::proxy
