/*
 * Connects a proxy client to its upstream and moves the client's bytes there. prepare() comes
 * first: it calls the subclass's connect(), which reads the destination where the protocol needs
 * it and opens the socket. Client data then goes through processClientChunk(); the two HTTP
 * handlers buffer it until the request header is complete and from then on pass bytes along, while
 * the SOCKS handler does so from the start.
 */
#include "proxy/server/protocol_handler.h"

#include "proxy/log.h"
#include "proxy/server/http_request.h"
#include "proxy/server/socks_socket.h"

namespace ravo::proxy {

namespace {
[[noreturn]] void headerTooLarge()
{
    throw RequestError("Request header too large");
}
} // namespace

QCoro::Task<> ProtocolHandler::prepare(QHostAddress address, quint16 port, QByteArray firstChunk,
                                       QDeadlineTimer deadline)
{
    // connect() takes at most the destination from firstChunk and sends none of it, so the same
    // bytes must also be given to processClientChunk(). If it throws, m_upstream is left as it
    // was.
    m_upstream = co_await connect(std::move(address), port, std::move(firstChunk), deadline);
}

void ProtocolHandler::listen()
{
    if (m_upstream)
        m_upstream->listen();
}

QCoro::Task<> ProtocolHandler::close()
{
    if (!m_upstream)
        co_return;
    try {
        // A SocketError while flushing is only logged; the upstream is closed either way.
        co_await m_upstream->flush();
    } catch (const SocketError &) {
        qCDebug(lcProxy) << "flush faild.";
    }
    m_upstream->close();
}

void ProtocolHandler::destroy()
{
    if (m_upstream)
        m_upstream->destroy();
}

void ProtocolHandler::sendUpstream(const QByteArray &bytes)
{
    if (m_upstream)
        m_upstream->write(bytes);
}

QCoro::Task<std::unique_ptr<StreamSocket>> HttpHandler::connect(QHostAddress address, quint16 port,
                                                                QByteArray firstChunk, QDeadlineTimer deadline)
{
    // Set before the connection is tried, so target() is known even when the upstream fails.
    setTarget(parseHttpTarget(firstChunk));
    co_return co_await SocksSocket::connect(std::move(address), port, target().host, target().port, deadline);
}

std::optional<QByteArray> HttpHandler::processClientChunk(const QByteArray &chunk)
{
    if (!upstream())
        return std::nullopt;
    if (m_headerSent) {
        sendUpstream(chunk);
        return std::nullopt;
    }
    m_buffer.append(chunk);
    const qsizetype end = requestHeaderEnd(m_buffer);
    // Body bytes do not count once the end is known: a 70000-byte buffer whose header ends at 500
    // passes, while 65537 bytes without an end throw.
    if (end < 0 ? m_buffer.size() > kMaxRequestHeaderSize : end > kMaxRequestHeaderSize)
        headerTooLarge();
    if (end < 0)
        return std::nullopt;
    sendUpstream(rewriteRequestHeader(m_buffer.left(end)));
    if (end < m_buffer.size())
        sendUpstream(m_buffer.mid(end));
    m_buffer.clear();
    m_headerSent = true;
    return std::nullopt;
}

const QByteArray HttpsHandler::establishedReply =
    QByteArrayLiteral("HTTP/1.1 200 Connection Established\r\nConnection: close\r\n\r\n");

QCoro::Task<std::unique_ptr<StreamSocket>> HttpsHandler::connect(QHostAddress address, quint16 port,
                                                                 QByteArray firstChunk, QDeadlineTimer deadline)
{
    setTarget(parseConnectTarget(firstChunk));
    co_return co_await SocksSocket::connect(std::move(address), port, target().host, target().port, deadline);
}

std::optional<QByteArray> HttpsHandler::processClientChunk(const QByteArray &chunk)
{
    if (m_established) {
        sendUpstream(chunk);
        return std::nullopt;
    }
    m_request.append(chunk);
    const qsizetype end = requestHeaderEnd(m_request);
    if (end < 0 ? m_request.size() > kMaxRequestHeaderSize : end > kMaxRequestHeaderSize)
        headerTooLarge();
    if (end < 0)
        return std::nullopt;
    m_established = true;
    // A client that did not wait for the answer has already sent tunnel bytes.
    if (end < m_request.size())
        sendUpstream(m_request.mid(end));
    m_request.clear();
    // Returned once, as later chunks take the early return above; the CONNECT header itself is not
    // sent upstream.
    return establishedReply;
}

QCoro::Task<std::unique_ptr<StreamSocket>> SocksHandler::connect(QHostAddress address, quint16 port,
                                                                 QByteArray, QDeadlineTimer deadline)
{
    // The client's own SOCKS5 bytes negotiate with the upstream, so a raw connection is enough and
    // target() stays empty.
    co_return std::make_unique<StreamSocket>(co_await RawSocket::connectTo(std::move(address), port, deadline));
}

std::optional<QByteArray> SocksHandler::processClientChunk(const QByteArray &chunk)
{
    sendUpstream(chunk);
    return std::nullopt;
}

} // namespace ravo::proxy
