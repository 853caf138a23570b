/*
 * Sends requests through QNetworkAccessManager and turns the signals of each reply into awaitable
 * results. fetch sends the request, wraps the reply in a ReplyStream, waits for its head and hands
 * the same stream on as the body. Inside the stream, signals, one timer and the cancel token
 * record progress or a failure and settle two Deferred objects, one for the head and one for the
 * next data. Readers then pull the bytes from the reply themselves.
 */
#include "http/network_adapter.h"

#include "http/body_stream.h"
#include "http/cancel_token.h"
#include "http/deferred.h"
#include "http/transport_error.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace ravo::http {

namespace {

// One reply, from sending to the end of its body. Watches the phases of the request
// for their timeouts: connecting, sending the body, then each wait for data.
class ReplyStream : public BodyStream {
public:
    ReplyStream(std::shared_ptr<QNetworkAccessManager> manager, QNetworkReply *reply, const Request &request)
        : m_manager(std::move(manager)), m_reply(reply), m_request(request),
          m_cancel(request.cancelToken, [this] { abort(TransportError::cancelled(m_request.cancelToken->reason())); })
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { onTimeout(); });
        // Qt tells when TLS is up, but not when a plain TCP connection is: for http the
        // connect limit and the receive limit together bound the wait for the head.
        QObject::connect(reply, &QNetworkReply::encrypted, [this] {
            if (m_phase == Phase::Connect)
                enter(m_request.data.isEmpty() ? Phase::Receive : Phase::Send);
        });
        QObject::connect(reply, &QNetworkReply::uploadProgress, [this](qint64 sent, qint64 total) {
            // A total of zero or less gives no usable size; such a report neither reaches the
            // caller nor ends the Send phase.
            if (m_request.onSendProgress && total > 0)
                m_request.onSendProgress(sent, total);
            if (m_phase == Phase::Send && total > 0 && sent >= total)
                enter(Phase::Receive);
        });
        QObject::connect(reply, &QNetworkReply::readyRead, [this] { onData(); });
        QObject::connect(reply, &QNetworkReply::finished, [this] { onData(); });
        enter(Phase::Connect);
    }

    // Dropping the stream early cancels the transfer. The signals are cut first because abort()
    // emits finished, which would call back into an object being destroyed.
    ~ReplyStream() override
    {
        QObject::disconnect(m_reply, nullptr, nullptr, nullptr);
        m_reply->abort();
        m_reply->deleteLater();
    }

    QCoro::Task<Done> head() const
    {
        co_return co_await m_head;
    }

    // `self` must point to this very object: the head then shares ownership, which keeps the reply
    // alive while the body is read. Call it only once head() has completed.
    ResponseHead takeHead(std::shared_ptr<BodyStream> self) const
    {
        ResponseHead head;
        head.statusCode = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        head.statusMessage = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        for (const auto &[name, value] : m_reply->rawHeaderPairs())
            head.headers.add(name, value);
        head.body = std::move(self);
        return head;
    }

    // Supports one reader at a time, since each wait replaces m_data and an earlier waiter would
    // no longer be woken.
    QCoro::Task<std::optional<QByteArray>> next() override
    {
        while (true) {
            // A failure comes before buffered bytes, so data still unread when it struck is not
            // delivered.
            if (m_failure)
                throw *m_failure;
            // Checked before the finished state, because a finished reply can still hold the tail
            // of the body.
            if (m_reply->bytesAvailable() > 0) {
                // Restarts the limit at each delivery, so it bounds the gap between chunks and not
                // the whole transfer.
                arm(m_request.receiveTimeout);
                QByteArray chunk = m_reply->readAll();
                m_delivered += chunk.size();
                co_return chunk;
            }
            if (m_reply->isFinished()) {
                m_timer.stop();
                // Qt does not always flag a connection that closed before Content-Length was reached.
                if (m_delivered < expectedLength())
                    throw TransportError::connection(QStringLiteral("The server closed the connection before the body ended."));
                co_return std::nullopt;
            }
            // A settled Deferred would complete at once and make this loop spin, so each wait
            // needs a fresh one. Nothing suspends between the checks above and the wait, so no
            // signal is missed.
            m_data = Deferred<Done>();
            co_await m_data;
        }
    }

private:
    enum class Phase { Connect, Send, Receive };

    // The announced body length, when the body reaches us as sent (not decompressed).
    qint64 expectedLength() const
    {
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // HEAD, 204 and 304 replies carry no body whatever length they announce, and decompressed
        // bytes cannot be compared with the announced size. Zero switches the check off, as it
        // does for a missing length.
        if (m_request.method == "HEAD" || status == 204 || status == 304 || m_reply->hasRawHeader("content-encoding"))
            return 0;
        bool ok = false;
        const qint64 length = m_reply->rawHeader("content-length").toLongLong(&ok);
        return ok ? length : 0;
    }

    // An unset or non-positive timeout stops the timer, which also clears the limit left over from
    // the previous phase.
    void arm(Timeout timeout)
    {
        if (timeout && timeout->count() > 0)
            m_timer.start(*timeout);
        else
            m_timer.stop();
    }

    void enter(Phase phase)
    {
        m_phase = phase;
        switch (phase) {
        case Phase::Connect: arm(connectLimit()); break;
        case Phase::Send: arm(m_request.sendTimeout); break;
        case Phase::Receive: arm(m_request.receiveTimeout); break;
        }
    }

    bool connectIsObservable() const { return m_request.url.scheme() == QLatin1String("https"); }

    // With 5 s to connect and 10 s to receive, https gets 5 s until TLS is up, while http gets 15
    // s until the first data, as its Connect phase lasts that long.
    Timeout connectLimit() const
    {
        if (connectIsObservable() || !m_request.receiveTimeout || !m_request.connectTimeout)
            return m_request.connectTimeout;
        return *m_request.connectTimeout + *m_request.receiveTimeout;
    }

    void onTimeout()
    {
        switch (m_phase) {
        // An http wait that used up the combined limit is reported as a receive timeout; if no
        // receive limit is set, it can only be the connect limit.
        case Phase::Connect:
            abort(connectIsObservable() || !m_request.receiveTimeout
                      ? TransportError::connectionTimeout(m_request.connectTimeout)
                      : TransportError::receiveTimeout(m_request.receiveTimeout));
            break;
        case Phase::Send: abort(TransportError::sendTimeout(m_request.sendTimeout)); break;
        case Phase::Receive: abort(TransportError::receiveTimeout(m_request.receiveTimeout)); break;
        }
    }

    // Shared end for timeouts and cancellation. The first failure wins, and a reply that has
    // already finished is left alone, so its buffered body stays readable.
    void abort(TransportError error)
    {
        if (m_failure || m_reply->isFinished())
            return;
        m_failure = std::move(error);
        m_timer.stop();
        // Must precede the abort below: its finished signal would otherwise run onData in the
        // middle of this method.
        QObject::disconnect(m_reply, nullptr, nullptr, nullptr);
        m_reply->abort();
        // Has no effect once the head was delivered; a reader waiting in next() is then woken by
        // m_data and throws m_failure itself.
        m_head.fail(*m_failure);
        m_data.resolve(Done{});
    }

    // Serves both readyRead and finished. The first call settles the head and later ones leave it
    // as it is, while each call wakes a waiting reader.
    void onData()
    {
        enter(Phase::Receive);
        if (m_reply->isFinished() && !m_failure)
            m_failure = failureOf(m_reply);
        if (m_failure)
            m_head.fail(*m_failure);
        else
            m_head.resolve(Done{});
        m_data.resolve(Done{});
    }

    // Qt reports an HTTP error status as a reply error too; that is a response, not a
    // transport failure. Network-level errors (below 100) stay failures even after a
    // status arrived: the body was cut short.
    static std::optional<TransportError> failureOf(QNetworkReply *reply)
    {
        const auto error = reply->error();
        const bool httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        // A 404 arrives as ContentNotFoundError (203) with a status and counts as a response;
        // RemoteHostClosedError (2) remains a failure even with one.
        if (error == QNetworkReply::NoError || (httpStatus && error >= QNetworkReply::ContentAccessDenied))
            return std::nullopt;
        switch (error) {
        case QNetworkReply::SslHandshakeFailedError:
            return TransportError::tls(reply->errorString());
        default:
            return TransportError::connection(reply->errorString());
        }
    }

    std::shared_ptr<QNetworkAccessManager> m_manager; // owns the reply
    QNetworkReply *m_reply;
    Request m_request;
    QTimer m_timer;
    Phase m_phase = Phase::Connect;
    Deferred<Done> m_head;
    Deferred<Done> m_data;
    std::optional<TransportError> m_failure;
    qint64 m_delivered = 0;
    // Declared last, so it is built after the members its callback uses and destroyed before them.
    CancelSubscription m_cancel;
};

} // namespace

NetworkAdapter::NetworkAdapter() : m_manager(std::make_shared<QNetworkAccessManager>())
{
    // A finished reply has to stay readable until its ReplyStream is drained; the stream deletes
    // it.
    m_manager->setAutoDeleteReplies(false);
}

NetworkAdapter::~NetworkAdapter() = default;

void NetworkAdapter::setProxy(const QNetworkProxy &proxy)
{
    m_manager->setProxy(proxy);
}

void NetworkAdapter::setSslConfiguration(const QSslConfiguration &configuration)
{
    // Copied into each later request by fetch, so requests already sent keep their settings.
    m_sslConfiguration = configuration;
}

QCoro::Task<ResponseHead> NetworkAdapter::fetch(Request request)
{
    if (request.cancelToken && request.cancelToken->isCancelled())
        throw TransportError::cancelled(request.cancelToken->reason());
    QNetworkRequest networkRequest(request.url);
    for (const auto &[name, value] : request.headers.fields())
        networkRequest.setRawHeader(name, value);
    if (m_sslConfiguration)
        networkRequest.setSslConfiguration(*m_sslConfiguration);
    if (!m_followRedirects)
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_manager->sendCustomRequest(networkRequest, request.method, request.data);
    auto stream = std::make_shared<ReplyStream>(m_manager, reply, request);
    // The local pointer keeps the stream alive during this wait. If the head fails, the exception
    // releases it, and its destructor disposes of the reply.
    co_await stream->head();
    co_return stream->takeHead(stream);
}

void NetworkAdapter::close()
{
    m_manager->clearConnectionCache();
}

} // namespace ravo::http
