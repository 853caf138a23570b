#pragma once
// The three ways a proxy client is served, chosen from its first bytes: a plain HTTP request
// (rewritten for the origin), an HTTPS tunnel opened with CONNECT, and SOCKS5 relayed unchanged
// to the upstream SOCKS5 listener.
#include "proxy/server/http_request.h"
#include "proxy/server/stream_socket.h"

#include <optional>

namespace ravo::proxy {

class ProtocolHandler
{
public:
    virtual ~ProtocolHandler() = default;

    // Opens the upstream connection for this client and keeps it; throws on failure
    // (RequestError for a request that cannot be served, SocketError when the upstream fails,
    // TimeoutError when it has not answered by the deadline).
    QCoro::Task<> prepare(QHostAddress address, quint16 port, QByteArray firstChunk, QDeadlineTimer deadline);
    // Starts reading from the upstream connection.
    void listen();
    // Processes one chunk of client data; gives the bytes to answer the client with, if any.
    // Throws RequestError for client data that cannot be served.
    virtual std::optional<QByteArray> processClientChunk(const QByteArray &chunk) = 0;
    // Whether client bytes now go upstream unchanged, so they may bypass processClientChunk().
    virtual bool passesThrough() const = 0;
    // Whether the client speaks HTTP and so is told with a status why its request failed
    // (see gateway_reply.h); a SOCKS5 client is not.
    virtual bool answersWithStatus() const { return true; }
    // Whether the upstream still owes an answer once connected: the origin's response to a plain
    // request (a tunnel's bytes may start on either side).
    virtual bool waitsForResponse() const { return false; }
    // Where the client asked to go, once connect() has read it.
    const Destination &target() const { return m_target; }
    // Sends what is queued upstream, then ends the sending side of the upstream connection.
    QCoro::Task<> close();
    void destroy();

    StreamSocket *upstream() const { return m_upstream.get(); }

protected:
    virtual QCoro::Task<std::unique_ptr<StreamSocket>> connect(QHostAddress address, quint16 port,
                                                               QByteArray firstChunk, QDeadlineTimer deadline) = 0;
    void sendUpstream(const QByteArray &bytes);
    void setTarget(Destination target) { m_target = std::move(target); }

private:
    std::unique_ptr<StreamSocket> m_upstream;
    Destination m_target;
};

class HttpHandler final : public ProtocolHandler
{
public:
    std::optional<QByteArray> processClientChunk(const QByteArray &chunk) override;
    bool passesThrough() const override { return m_headerSent; }
    bool waitsForResponse() const override { return true; }

protected:
    QCoro::Task<std::unique_ptr<StreamSocket>> connect(QHostAddress address, quint16 port, QByteArray firstChunk,
                                                       QDeadlineTimer deadline) override;

private:
    bool m_headerSent = false;
    QByteArray m_buffer;
};

class HttpsHandler final : public ProtocolHandler
{
public:
    static const QByteArray establishedReply;

    std::optional<QByteArray> processClientChunk(const QByteArray &chunk) override;
    bool passesThrough() const override { return m_established; }

protected:
    QCoro::Task<std::unique_ptr<StreamSocket>> connect(QHostAddress address, quint16 port, QByteArray firstChunk,
                                                       QDeadlineTimer deadline) override;

private:
    bool m_established = false;
    QByteArray m_request;
};

class SocksHandler final : public ProtocolHandler
{
public:
    std::optional<QByteArray> processClientChunk(const QByteArray &chunk) override;
    bool passesThrough() const override { return true; }
    bool answersWithStatus() const override { return false; }

protected:
    QCoro::Task<std::unique_ptr<StreamSocket>> connect(QHostAddress address, quint16 port, QByteArray firstChunk,
                                                       QDeadlineTimer deadline) override;
};

} // namespace ravo::proxy
