#pragma once
// The three ways a proxy client is served, chosen from its first bytes: a plain HTTP request
// (rewritten for the origin), an HTTPS tunnel opened with CONNECT, and SOCKS5 relayed unchanged
// to the upstream SOCKS5 listener.
#include "proxy/server/stream_socket.h"

#include <optional>

namespace ravo::proxy {

class ProtocolHandler
{
public:
    virtual ~ProtocolHandler() = default;

    // Opens the upstream connection for this client and keeps it; throws on failure.
    QCoro::Task<> prepare(QHostAddress address, quint16 port, QByteArray firstChunk);
    // Starts reading from the upstream connection.
    void listen();
    // Processes one chunk of client data; gives the bytes to answer the client with, if any.
    // Throws RequestError for client data that cannot be served.
    virtual std::optional<QByteArray> processClientChunk(const QByteArray &chunk) = 0;
    // Whether client bytes now go upstream unchanged, so they may bypass processClientChunk().
    virtual bool passesThrough() const = 0;
    // Sends what is queued upstream, then ends the sending side of the upstream connection.
    QCoro::Task<> close();
    void destroy();

    StreamSocket *upstream() const { return m_upstream.get(); }

protected:
    virtual QCoro::Task<std::unique_ptr<StreamSocket>> connect(QHostAddress address, quint16 port,
                                                               QByteArray firstChunk) = 0;
    void sendUpstream(const QByteArray &bytes);

private:
    std::unique_ptr<StreamSocket> m_upstream;
};

class HttpHandler final : public ProtocolHandler
{
public:
    std::optional<QByteArray> processClientChunk(const QByteArray &chunk) override;
    bool passesThrough() const override { return m_headerSent; }

protected:
    QCoro::Task<std::unique_ptr<StreamSocket>> connect(QHostAddress address, quint16 port,
                                                       QByteArray firstChunk) override;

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
    QCoro::Task<std::unique_ptr<StreamSocket>> connect(QHostAddress address, quint16 port,
                                                       QByteArray firstChunk) override;

private:
    bool m_established = false;
    QByteArray m_request;
};

class SocksHandler final : public ProtocolHandler
{
public:
    std::optional<QByteArray> processClientChunk(const QByteArray &chunk) override;
    bool passesThrough() const override { return true; }

protected:
    QCoro::Task<std::unique_ptr<StreamSocket>> connect(QHostAddress address, quint16 port,
                                                       QByteArray firstChunk) override;
};

} // namespace ravo::proxy
