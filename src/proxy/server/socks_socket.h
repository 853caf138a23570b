#pragma once
// A TCP connection that reaches its destination through a SOCKS5 proxy. connect() opens the
// proxy connection and performs the greeting and CONNECT request; the socket it gives then
// carries the destination's bytes like any connected StreamSocket.
#include "proxy/server/stream_socket.h"

namespace ravo::proxy {

class SocksSocket : public StreamSocket
{
public:
    enum class SocksState { starting, auth, requestReady, connected };

    // Throws SocketError with the connection error or a handshake failure ("Invalid protocol",
    // "Invalid protocol version", "No auth methods acceptable", "Unsupported protocol",
    // "Connect failed. reply = <code>", "Unsupported address type. type = <type>"); a refused
    // CONNECT request throws DestinationError, a proxy that has not answered by the deadline
    // TimeoutError.
    static QCoro::Task<std::unique_ptr<SocksSocket>> connect(QHostAddress proxyAddress, quint16 proxyPort,
                                                             QString host, quint16 port,
                                                             QDeadlineTimer deadline = QDeadlineTimer::Forever);

    SocksState state() const { return m_state; }

private:
    explicit SocksSocket(std::unique_ptr<RawSocket> raw)
        : StreamSocket(std::move(raw))
    {
    }
    QCoro::Task<> handshake(QByteArray request, QDeadlineTimer deadline);

    SocksState m_state = SocksState::starting;
};

} // namespace ravo::proxy
