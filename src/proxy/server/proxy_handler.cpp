#include "proxy/server/proxy_handler.h"

#include "proxy/log.h"
#include "proxy/server/gateway_reply.h"
#include "proxy/server/http_request.h"
#include "util/spawn.h"

#include <QPointer>
#include <QTimerEvent>

namespace ravo::proxy {

namespace {
// Client bytes kept while the upstream connection is being opened; beyond this the client is
// paused and the rest waits in the kernel.
constexpr qsizetype kMaxPendingBytes = kMaxRequestHeaderSize;
} // namespace

ProxyHandler::ProxyHandler(std::unique_ptr<StreamSocket> client, std::shared_ptr<const ConnectionSettings> settings)
    : m_client(std::move(client)), m_settings(std::move(settings))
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
    case ProxyStatus::answering:
        return "answering";
    }
    return "";
}

void ProxyHandler::start()
{
    m_client->setEvents(this);
    m_client->listen();
    _startTimer(m_headerTimer, m_settings->timeouts.requestHeader);
}

void ProxyHandler::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_headerTimer) {
        _stopTimer(m_headerTimer);
        qCDebug(lcProxy) << "client timed out.";
        _destroy();
    } else if (event->timerId() == m_answerTimer) {
        _stopTimer(m_answerTimer);
        qCWarning(lcProxy) << "upstream timed out.";
        spawn(_answer(gatewayTimeoutReply(m_handler->target())), QStringLiteral("proxy answer"));
    }
}

void ProxyHandler::_startTimer(int &id, std::chrono::milliseconds after)
{
    _stopTimer(id);
    id = startTimer(after);
}

void ProxyHandler::_stopTimer(int &id)
{
    if (id != 0)
        killTimer(std::exchange(id, 0));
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
        m_settings->traffic->addUp(bytes);
        _onClientBytesUp();
    } else {
        qCDebug(lcProxy).nospace() << "handler data. size=" << bytes;
        m_settings->traffic->addDown(bytes);
        _onUpstreamAnswer();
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
    if (!isClient(socket) && _waitsForAnswer())
        spawn(_answer(badGatewayReply(m_handler->target(), SocketError(error.toStdString()))),
              QStringLiteral("proxy answer"));
    else
        _destroy();
}

// Back-pressure: each side reads only while the other has taken everything so far.
void ProxyHandler::drained(StreamSocket &socket)
{
    if (!isClient(socket)) {
        if (m_status == ProxyStatus::running)
            m_client->resume();
    } else if (m_handler && m_status != ProxyStatus::answering) {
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
    if (m_headerTimer != 0 && m_status != ProxyStatus::answering)
        _seeHeaderEnd(chunk);
    switch (m_status) {
    case ProxyStatus::init:
        m_pending.append(chunk);
        _chooseProtocol();
        return;
    case ProxyStatus::pending:
        m_pending.append(chunk);
        if (m_pending.size() >= kMaxPendingBytes)
            m_client->pause();
        return;
    case ProxyStatus::running:
        _passClientChunk(chunk);
        _onClientBytesUp();
        return;
    case ProxyStatus::answering:
        return; // read only to see the client hang up
    }
}

// The request header is complete once "\r\n\r\n" has arrived, however the reads cut it.
void ProxyHandler::_seeHeaderEnd(const QByteArray &chunk)
{
    static constexpr char blankLine[] = "\r\n\r\n";
    for (const char c : chunk) {
        if (c == blankLine[m_blankLineMatched])
            ++m_blankLineMatched;
        else
            m_blankLineMatched = c == '\r' ? 1 : 0;
        if (m_blankLineMatched == 4) {
            _stopTimer(m_headerTimer);
            return;
        }
    }
}

// Waits until the client has sent enough to tell its protocol and, for HTTP, its target.
void ProxyHandler::_chooseProtocol()
{
    const ClientProtocol protocol = detectProtocol(m_pending);
    const bool http = protocol == ClientProtocol::http || protocol == ClientProtocol::httpsTunnel;
    const bool lineMissing = http && !hasRequestLine(m_pending);
    if (m_pending.size() <= kMaxRequestHeaderSize && (protocol == ClientProtocol::undecided || lineMissing))
        return;
    if (lineMissing) {
        qCWarning(lcProxy) << "bad request. Request header too large";
        _destroy();
        return;
    }
    std::unique_ptr<ProtocolHandler> handler;
    switch (protocol) {
    case ClientProtocol::socks5:
        qCDebug(lcProxy) << "socks5 request.";
        // The greeting is all the header a SOCKS5 client has.
        _stopTimer(m_headerTimer);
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
    case ClientProtocol::undecided:
    case ClientProtocol::unknown:
        qCWarning(lcProxy) << "unknown request.";
        _destroy();
        return;
    }
    spawn(_addHandler(std::move(handler), std::exchange(m_pending, {})), QStringLiteral("proxy handler"));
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
        if (m_handlerClosed)
            _destroy();
        else
            spawn(m_handler->close(), QStringLiteral("proxy upstream close"));
        return;
    case ProxyStatus::answering:
        if (m_replyOut)
            _destroy();
        return;
    }
}

QCoro::Task<> ProxyHandler::_addHandler(std::unique_ptr<ProtocolHandler> handler, QByteArray firstChunk)
{
    QPointer<ProxyHandler> self(this);
    m_status = ProxyStatus::pending;
    const QDeadlineTimer deadline(m_settings->timeouts.upstreamAnswer);
    try {
        co_await handler->prepare(m_settings->upstreamAddress, m_settings->upstreamPort, firstChunk, deadline);
    } catch (const std::exception &e) {
        if (self && !m_destroyed) {
            qCWarning(lcProxy).noquote() << "prepare failed." << e.what();
            handler->destroy();
            if (!handler->answersWithStatus() || dynamic_cast<const RequestError *>(&e))
                _destroy();
            else if (dynamic_cast<const TimeoutError *>(&e))
                spawn(_answer(gatewayTimeoutReply(handler->target())), QStringLiteral("proxy answer"));
            else
                spawn(_answer(badGatewayReply(handler->target(), e)), QStringLiteral("proxy answer"));
        }
        co_return;
    }
    if (!self || m_destroyed) {
        handler->destroy();
        co_return;
    }
    qCDebug(lcProxy) << "prepared.";
    m_handler = std::move(handler);
    _subscribeUpstream();
    _passClientChunk(firstChunk);
    if (!m_pending.isEmpty())
        _passClientChunk(std::exchange(m_pending, {}));
    if (m_destroyed)
        co_return;
    m_status = ProxyStatus::running;
    _onClientBytesUp();
    _forwardClientWhenUnchanged();
    m_handler->listen();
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
    if (m_settings->zeroCopy)
        upstream->forwardTo(m_client.get());
}

void ProxyHandler::_passClientChunk(const QByteArray &chunk)
{
    if (!m_handler || m_destroyed)
        return;
    m_settings->traffic->addUp(chunk.size());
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
        m_clientAnswered = true;
        m_client->write(*response);
    }
    if (m_handler->upstream()->pendingBytes())
        m_client->pause();
    if (m_status == ProxyStatus::running)
        _forwardClientWhenUnchanged();
}

void ProxyHandler::_forwardClientWhenUnchanged()
{
    if (!m_settings->zeroCopy || !m_handler->passesThrough())
        return;
    m_client->forwardTo(m_handler->upstream());
}

void ProxyHandler::_onHandlerData(const QByteArray &chunk)
{
    qCDebug(lcProxy).nospace() << "handler data. size=" << chunk.size();
    m_settings->traffic->addDown(chunk.size());
    _onUpstreamAnswer();
    m_client->write(chunk);
    if (m_client->pendingBytes())
        m_handler->upstream()->pause();
}

void ProxyHandler::_onUpstreamAnswer()
{
    m_clientAnswered = true;
    _stopTimer(m_answerTimer);
}

// The origin's answer is due once it has the request header; a client still sending its body
// keeps it from answering, so the wait starts again with every chunk.
void ProxyHandler::_onClientBytesUp()
{
    if (_waitsForAnswer() && m_handler->passesThrough())
        _startTimer(m_answerTimer, m_settings->timeouts.upstreamAnswer);
}

bool ProxyHandler::_waitsForAnswer() const
{
    return m_handler && m_handler->waitsForResponse() && !m_clientAnswered && m_status == ProxyStatus::running;
}

void ProxyHandler::_onHandlerEnd()
{
    qCDebug(lcProxy).nospace() << "handler done. clientClosed=" << m_clientClosed;
    m_handlerClosed = true;
    if (_waitsForAnswer())
        spawn(_answer(noAnswerReply(m_handler->target())), QStringLiteral("proxy answer"));
    else if (m_clientClosed)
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

// Tells an HTTP client with a status why its request went no further, and ends the connection
// once the client has read it and hung up (within the request-header time).
QCoro::Task<> ProxyHandler::_answer(QByteArray reply)
{
    QPointer<ProxyHandler> self(this);
    qCDebug(lcProxy).nospace() << "answer. status=" << reply.mid(9, 3);
    m_status = ProxyStatus::answering;
    _stopTimer(m_answerTimer);
    _startTimer(m_headerTimer, m_settings->timeouts.requestHeader);
    if (m_handler)
        m_handler->destroy();
    m_clientAnswered = true;
    m_client->write(reply);
    m_client->resume();
    try {
        co_await m_client->flush();
    } catch (const SocketError &) {
        qCDebug(lcProxy) << "flush faild.";
    }
    if (!self || m_destroyed)
        co_return;
    m_replyOut = true;
    m_client->close();
    if (m_clientClosed)
        _destroy();
}

void ProxyHandler::_destroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    qCDebug(lcProxy) << "destroy.";
    _stopTimer(m_headerTimer);
    _stopTimer(m_answerTimer);
    m_client->destroy();
    if (m_handler)
        m_handler->destroy();
    deleteLater();
}

} // namespace ravo::proxy
