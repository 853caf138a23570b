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
        : _manager(std::move(manager)), _reply(reply), _request(request),
          _cancel(request.cancelToken, [this] { abort(TransportError::cancelled(_request.cancelToken->reason())); })
    {
        _timer.setSingleShot(true);
        QObject::connect(&_timer, &QTimer::timeout, [this] { onTimeout(); });
        // Qt tells when TLS is up, but not when a plain TCP connection is: for http the
        // connect limit and the receive limit together bound the wait for the head.
        QObject::connect(reply, &QNetworkReply::encrypted, [this] {
            if (_phase == Phase::Connect)
                enter(_request.data.isEmpty() ? Phase::Receive : Phase::Send);
        });
        QObject::connect(reply, &QNetworkReply::uploadProgress, [this](qint64 sent, qint64 total) {
            if (_request.onSendProgress && total > 0)
                _request.onSendProgress(sent, total);
            if (_phase == Phase::Send && total > 0 && sent >= total)
                enter(Phase::Receive);
        });
        QObject::connect(reply, &QNetworkReply::readyRead, [this] { onData(); });
        QObject::connect(reply, &QNetworkReply::finished, [this] { onData(); });
        enter(Phase::Connect);
    }

    ~ReplyStream() override
    {
        QObject::disconnect(_reply, nullptr, nullptr, nullptr);
        _reply->abort();
        _reply->deleteLater();
    }

    QCoro::Task<Done> head() const
    {
        co_return co_await _head;
    }

    ResponseHead takeHead(std::shared_ptr<BodyStream> self) const
    {
        ResponseHead head;
        head.statusCode = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        head.statusMessage = _reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        for (const auto &[name, value] : _reply->rawHeaderPairs())
            head.headers.add(name, value);
        head.body = std::move(self);
        return head;
    }

    QCoro::Task<std::optional<QByteArray>> next() override
    {
        while (true) {
            if (_failure)
                throw *_failure;
            if (_reply->bytesAvailable() > 0) {
                arm(_request.receiveTimeout);
                QByteArray chunk = _reply->readAll();
                _delivered += chunk.size();
                co_return chunk;
            }
            if (_reply->isFinished()) {
                _timer.stop();
                // Qt does not always flag a connection that closed before Content-Length was reached.
                if (_delivered < expectedLength())
                    throw TransportError::connection(QStringLiteral("The server closed the connection before the body ended."));
                co_return std::nullopt;
            }
            _data = Deferred<Done>();
            co_await _data;
        }
    }

private:
    enum class Phase { Connect, Send, Receive };

    // The announced body length, when the body reaches us as sent (not decompressed).
    qint64 expectedLength() const
    {
        const int status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (_request.method == "HEAD" || status == 204 || status == 304 || _reply->hasRawHeader("content-encoding"))
            return 0;
        bool ok = false;
        const qint64 length = _reply->rawHeader("content-length").toLongLong(&ok);
        return ok ? length : 0;
    }

    void arm(Timeout timeout)
    {
        if (timeout && timeout->count() > 0)
            _timer.start(*timeout);
        else
            _timer.stop();
    }

    void enter(Phase phase)
    {
        _phase = phase;
        switch (phase) {
        case Phase::Connect: arm(connectLimit()); break;
        case Phase::Send: arm(_request.sendTimeout); break;
        case Phase::Receive: arm(_request.receiveTimeout); break;
        }
    }

    bool connectIsObservable() const { return _request.url.scheme() == QLatin1String("https"); }

    Timeout connectLimit() const
    {
        if (connectIsObservable() || !_request.receiveTimeout || !_request.connectTimeout)
            return _request.connectTimeout;
        return *_request.connectTimeout + *_request.receiveTimeout;
    }

    void onTimeout()
    {
        switch (_phase) {
        case Phase::Connect:
            abort(connectIsObservable() || !_request.receiveTimeout
                      ? TransportError::connectionTimeout(_request.connectTimeout)
                      : TransportError::receiveTimeout(_request.receiveTimeout));
            break;
        case Phase::Send: abort(TransportError::sendTimeout(_request.sendTimeout)); break;
        case Phase::Receive: abort(TransportError::receiveTimeout(_request.receiveTimeout)); break;
        }
    }

    void abort(TransportError error)
    {
        if (_failure || _reply->isFinished())
            return;
        _failure = std::move(error);
        _timer.stop();
        QObject::disconnect(_reply, nullptr, nullptr, nullptr);
        _reply->abort();
        _head.fail(*_failure);
        _data.resolve(Done{});
    }

    void onData()
    {
        enter(Phase::Receive);
        if (_reply->isFinished() && !_failure)
            _failure = failureOf(_reply);
        if (_failure)
            _head.fail(*_failure);
        else
            _head.resolve(Done{});
        _data.resolve(Done{});
    }

    // Qt reports an HTTP error status as a reply error too; that is a response, not a
    // transport failure. Network-level errors (below 100) stay failures even after a
    // status arrived: the body was cut short.
    static std::optional<TransportError> failureOf(QNetworkReply *reply)
    {
        const auto error = reply->error();
        const bool httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        if (error == QNetworkReply::NoError || (httpStatus && error >= QNetworkReply::ContentAccessDenied))
            return std::nullopt;
        switch (error) {
        case QNetworkReply::SslHandshakeFailedError:
            return TransportError::tls(reply->errorString());
        default:
            return TransportError::connection(reply->errorString());
        }
    }

    std::shared_ptr<QNetworkAccessManager> _manager; // owns the reply
    QNetworkReply *_reply;
    Request _request;
    QTimer _timer;
    Phase _phase = Phase::Connect;
    Deferred<Done> _head;
    Deferred<Done> _data;
    std::optional<TransportError> _failure;
    qint64 _delivered = 0;
    CancelSubscription _cancel;
};

} // namespace

NetworkAdapter::NetworkAdapter() : _manager(std::make_shared<QNetworkAccessManager>())
{
    _manager->setAutoDeleteReplies(false);
}

NetworkAdapter::~NetworkAdapter() = default;

void NetworkAdapter::setProxy(const QNetworkProxy &proxy)
{
    _manager->setProxy(proxy);
}

void NetworkAdapter::setSslConfiguration(const QSslConfiguration &configuration)
{
    _sslConfiguration = configuration;
}

QCoro::Task<ResponseHead> NetworkAdapter::fetch(Request request)
{
    if (request.cancelToken && request.cancelToken->isCancelled())
        throw TransportError::cancelled(request.cancelToken->reason());
    QNetworkRequest networkRequest(request.url);
    for (const auto &[name, value] : request.headers.fields())
        networkRequest.setRawHeader(name, value);
    if (_sslConfiguration)
        networkRequest.setSslConfiguration(*_sslConfiguration);
    QNetworkReply *reply = _manager->sendCustomRequest(networkRequest, request.method, request.data);
    auto stream = std::make_shared<ReplyStream>(_manager, reply, request);
    co_await stream->head();
    co_return stream->takeHead(stream);
}

void NetworkAdapter::close()
{
    _manager->clearConnectionCache();
}

} // namespace ravo::http
