/*
 * Relays one client through three states. In init the first chunk selects a ProtocolHandler; in
 * pending, while _addHandler() waits for the upstream connection, further chunks collect in
 * m_pending; in running they go straight to the handler. Both sockets report to the same
 * callbacks, and isClient() tells the directions apart. Teardown goes through _destroy(), reached
 * on an error, an unknown protocol, a client that ends before sending anything, or once both sides
 * have ended.
 */
#include "proxy/server/proxy_handler.h"

#include "proxy/log.h"
#include "proxy/server/http_request.h"
#include "util/spawn.h"

#include <QPointer>

namespace ravo::proxy {

namespace {
// Client bytes kept while the upstream connection is being opened; beyond this the client is
// paused and the rest waits in the kernel.
constexpr qsizetype kMaxPendingBytes = kMaxRequestHeaderSize;
} // namespace

ProxyHandler::ProxyHandler(std::unique_ptr<StreamSocket> client, QHostAddress upstreamAddress,
                           quint16 upstreamPort, bool zeroCopy, std::shared_ptr<TrafficCounters> traffic)
    : m_client(std::move(client)), m_upstreamAddress(std::move(upstreamAddress)), m_upstreamPort(upstreamPort),
      m_zeroCopy(zeroCopy), m_traffic(std::move(traffic))
{
}

ProxyHandler::~ProxyHandler() = default;

const char *ProxyHandler::statusName(ProxyStatus status)
{
    switch (status) {
    case ProxyStatus::init:
        return "init";
    case ProxyStatus::pending:
        return "pending";
    case ProxyStatus::running:
        return "running";
    }
    return "";
}

void ProxyHandler::start()
{
    // The receiver is set before reading starts, so the first chunk cannot arrive without one.
    m_client->setEvents(this);
    m_client->listen();
}

void ProxyHandler::received(StreamSocket &socket, const QByteArray &chunk)
{
    if (isClient(socket))
        _onData(chunk);
    else
        _onHandlerData(chunk);
}

// Bytes that moved inside the kernel, past processClientChunk() and _onHandlerData().
void ProxyHandler::forwarded(StreamSocket &socket, qint64 bytes)
{
    if (isClient(socket)) {
        qCDebug(lcProxy).nospace() << "client data. size=" << bytes << " state=running";
        m_traffic->addUp(bytes);
    } else {
        qCDebug(lcProxy).nospace() << "handler data. size=" << bytes;
        m_traffic->addDown(bytes);
    }
}

void ProxyHandler::ended(StreamSocket &socket)
{
    if (isClient(socket))
        _onClientEnd();
    else
        _onHandlerEnd();
}

void ProxyHandler::failed(StreamSocket &socket, const QString &error)
{
    qCDebug(lcProxy).noquote() << (isClient(socket) ? "client error." : "handler error.") << error;
    _destroy();
}

// Back-pressure: each side reads only while the other has taken everything so far.
void ProxyHandler::drained(StreamSocket &socket)
{
    // In pending, a drained upstream does not resume the client; _addHandler() decides that itself
    // once everything queued has been passed on.
    if (!isClient(socket)) {
        if (m_status == ProxyStatus::running)
            m_client->resume();
    } else if (m_handler) {
        m_handler->upstream()->resume();
    }
}

void ProxyHandler::done(StreamSocket &socket, bool ok)
{
    if (isClient(socket))
        qCDebug(lcProxy) << (ok ? "client socket done." : "client socket error.");
    else
        qCDebug(lcProxy) << (ok ? "remote socket done." : "remote socket error.");
}

void ProxyHandler::_onData(const QByteArray &chunk)
{
    qCDebug(lcProxy).nospace() << "client data. size=" << chunk.size() << " state=" << statusName(m_status);
    switch (m_status) {
    case ProxyStatus::init:
        break;
    case ProxyStatus::pending:
        m_pending.append(chunk);
        // Checked after the append, so m_pending can exceed the limit by part of one chunk.
        if (m_pending.size() >= kMaxPendingBytes)
            m_client->pause();
        return;
    case ProxyStatus::running:
        _passClientChunk(chunk);
        return;
    }

    std::unique_ptr<ProtocolHandler> handler;
    switch (detectProtocol(chunk)) {
    case ClientProtocol::socks5:
        qCDebug(lcProxy) << "socks5 request.";
        handler = std::make_unique<SocksHandler>();
        break;
    case ClientProtocol::httpsTunnel:
        qCDebug(lcProxy) << "https request.";
        handler = std::make_unique<HttpsHandler>();
        break;
    case ClientProtocol::http:
        qCDebug(lcProxy) << "http request.";
        handler = std::make_unique<HttpHandler>();
        break;
    case ClientProtocol::unknown:
        qCWarning(lcProxy) << "unknown request.";
        _destroy();
        return;
    }
    spawn(_addHandler(std::move(handler), chunk), QStringLiteral("proxy handler"));
}

void ProxyHandler::_onClientEnd()
{
    qCDebug(lcProxy).nospace() << "client done. handlerClosed=" << m_handlerClosed;
    m_clientClosed = true;
    switch (m_status) {
    case ProxyStatus::init:
        _destroy();
        return;
    case ProxyStatus::pending:
        // Passed on once the upstream connection is open: what the client sent before it ended
        // still has to go out.
        return;
    case ProxyStatus::running:
        // If the upstream has ended too, both directions are over. Otherwise only the sending side
        // towards it is closed, and the rest of its answer can still reach the client.
        if (m_handlerClosed)
            _destroy();
        else
            spawn(m_handler->close(), QStringLiteral("proxy upstream close"));
        return;
    }
}

QCoro::Task<> ProxyHandler::_addHandler(std::unique_ptr<ProtocolHandler> handler, QByteArray firstChunk)
{
    QPointer<ProxyHandler> self(this);
    // Set before the wait, so that chunks arriving meanwhile are queued and do not start a second
    // handler.
    m_status = ProxyStatus::pending;
    try {
        co_await handler->prepare(m_upstreamAddress, m_upstreamPort, firstChunk);
    } catch (const std::exception &e) {
        if (self && !m_destroyed) {
            qCWarning(lcProxy).noquote() << "prepare failed." << e.what();
            _destroy();
        }
        co_return;
    }
    // During the wait this object may have been deleted, or _destroy() may have run with the
    // deletion still to come, so both are checked. The new handler is not in m_handler yet, where
    // _destroy() would find it, so its connection is torn down here.
    if (!self || m_destroyed) {
        handler->destroy();
        co_return;
    }
    qCDebug(lcProxy) << "prepared.";
    m_handler = std::move(handler);
    _subscribeUpstream();
    // The first chunk goes before the queued ones to keep the client's byte order. The state stays
    // pending for both calls, so _passClientChunk() cannot start kernel forwarding ahead of queued
    // bytes. A CONNECT reply is also written before listen() lets upstream data in.
    _passClientChunk(firstChunk);
    if (!m_pending.isEmpty())
        _passClientChunk(std::exchange(m_pending, {}));
    // A bad request in the calls above may already have torn the connection down.
    if (m_destroyed)
        co_return;
    m_status = ProxyStatus::running;
    _forwardClientWhenUnchanged();
    m_handler->listen();
    // The client may have been paused when m_pending filled up. If bytes are still unsent
    // upstream, drained() resumes it later, now that the state is running.
    if (!m_handler->upstream()->pendingBytes())
        m_client->resume();
    if (m_clientClosed)
        spawn(m_handler->close(), QStringLiteral("proxy upstream close"));
}

void ProxyHandler::_subscribeUpstream()
{
    StreamSocket *upstream = m_handler->upstream();
    upstream->setEvents(this);
    // Everything the upstream sends reaches the client unchanged.
    if (m_zeroCopy)
        upstream->forwardTo(m_client.get());
}

void ProxyHandler::_passClientChunk(const QByteArray &chunk)
{
    if (!m_handler || m_destroyed)
        return;
    // Counts the bytes as the client sent them, before a header is rewritten or a CONNECT request
    // is held back.
    m_traffic->addUp(chunk.size());
    std::optional<QByteArray> response;
    try {
        response = m_handler->processClientChunk(chunk);
    } catch (const RequestError &e) {
        qCWarning(lcProxy).noquote() << "bad request." << e.what();
        _destroy();
        return;
    }
    if (response) {
        qCDebug(lcProxy).nospace() << "dispose response. size=" << response->size();
        m_client->write(*response);
    }
    if (m_handler->upstream()->pendingBytes())
        m_client->pause();
    // This chunk may have completed the header and turned passesThrough() true, so the switch to
    // forwarding is tried after each one.
    if (m_status == ProxyStatus::running)
        _forwardClientWhenUnchanged();
}

void ProxyHandler::_forwardClientWhenUnchanged()
{
    if (!m_zeroCopy || !m_handler->passesThrough())
        return;
    m_client->forwardTo(m_handler->upstream());
}

void ProxyHandler::_onHandlerData(const QByteArray &chunk)
{
    qCDebug(lcProxy).nospace() << "handler data. size=" << chunk.size();
    m_traffic->addDown(chunk.size());
    m_client->write(chunk);
    if (m_client->pendingBytes())
        m_handler->upstream()->pause();
}

void ProxyHandler::_onHandlerEnd()
{
    qCDebug(lcProxy).nospace() << "handler done. clientClosed=" << m_clientClosed;
    m_handlerClosed = true;
    if (m_clientClosed)
        _destroy();
    else
        spawn(_closeClient(), QStringLiteral("proxy client close"));
}

QCoro::Task<> ProxyHandler::_closeClient()
{
    // The handler may be deleted while the last upstream bytes are flushed to the client, so self
    // is checked before m_client is used again.
    QPointer<ProxyHandler> self(this);
    try {
        co_await m_client->flush();
    } catch (const SocketError &) {
        qCDebug(lcProxy) << "flush faild.";
    }
    if (self)
        m_client->close();
}

void ProxyHandler::_destroy()
{
    if (m_destroyed)
        return;
    // Set before the sockets are torn down, so a nested call returns at once.
    m_destroyed = true;
    qCDebug(lcProxy) << "destroy.";
    m_client->destroy();
    if (m_handler)
        m_handler->destroy();
    // Deletion is deferred because this can run inside a callback from a socket the object owns;
    // deleting now would free that socket during its own call.
    deleteLater();
}

} // namespace ravo::proxy
