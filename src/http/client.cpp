/*
 * Turns a path and options into a Request, runs it through the interceptors and the adapter, and
 * delivers a Response or throws TransportError. buildRequest merges the client's defaults with the
 * call's options; run then drives the onRequest hooks, the adapter, and either the onResponse or
 * the onError hooks. The running coroutine owns its adapter pointer, its copy of the chain and its
 * request, so it does not touch the Client again. A download is the same run with a stream
 * response, whose chunks saveTo writes to a file.
 */
#include "http/client.h"

#include "http/body_stream.h"
#include "http/cancel_token.h"
#include "http/network_adapter.h"
#include "util/checked_file.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ravo::http {

namespace {

using Chain = QList<std::shared_ptr<Interceptor>>;

// 200 and 299 count as success, 304 does not, so a redirect that gets this far takes the error
// path.
bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

// Schemes match in any letter case. Text with another scheme counts as relative and is appended to
// the base URL.
bool isAbsoluteHttpUrl(const QString &path)
{
    return path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// Leaves one slash at the seam: "a/" with "/b", "a" with "b" and "a/" with "b" all give "a/b". If
// either side is empty, the other is returned unchanged.
QString joinUrl(const QString &base, const QString &path)
{
    if (path.isEmpty() || base.isEmpty())
        return base + path;
    const bool baseSlash = base.endsWith(QLatin1Char('/'));
    const bool pathSlash = path.startsWith(QLatin1Char('/'));
    if (baseSlash && pathSlash)
        return base + path.mid(1);
    // A path that starts with a query goes straight onto the base: "a" with "?x=1" gives "a?x=1",
    // not "a/?x=1".
    if (!baseSlash && !pathSlash && !path.startsWith(QLatin1Char('?')))
        return base + QLatin1Char('/') + path;
    return base + path;
}

// Percent-encodes every reserved character, '+' included: servers decode query
// strings as form data, where a bare '+' means a space.
void appendQuery(QUrl &url, const QList<std::pair<QString, QString>> &parameters)
{
    if (parameters.isEmpty())
        return;
    // A query already in the URL stays in front: with "x=1" there, adding q = "a+b" gives
    // "x=1&q=a%2Bb".
    QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    for (const auto &[name, value] : parameters) {
        if (!query.isEmpty())
            query += '&';
        query += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    // The text is percent-encoded already; DecodedMode would encode each '%' a second time.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
}

// A missing field, text that is no number and a negative number all give -1, the value progress
// callbacks take as an unknown total.
qint64 contentLength(const Headers &headers)
{
    bool ok = false;
    const qint64 length = headers.value("content-length").value_or(QByteArray()).toLongLong(&ok);
    return ok && length >= 0 ? length : -1;
}

// Undefined stands for a body that does not parse, an empty one included. That is no failure in
// itself: a 2xx answer with broken JSON still returns, with its bytes in data.
QJsonValue parseJson(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Undefined);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// Turns the adapter's head into a response; the body is read here unless streamed.
// Error responses are always read whole, so the error carries the body.
QCoro::Task<Response> receive(const Request &request, ResponseHead head)
{
    Response response;
    response.request = request;
    response.statusCode = head.statusCode;
    response.statusMessage = head.statusMessage;
    response.headers = head.headers;
    const bool success = isSuccess(head.statusCode);
    // A successful stream leaves before the size check and the parsing, so maxReplyBytes does not
    // bound it.
    if (success && request.responseType == ResponseType::Stream) {
        response.stream = std::move(head.body);
        co_return response;
    }
    // A reply announced larger than the limit is refused before a byte of it is read.
    const qint64 total = contentLength(head.headers);
    // An unknown length (-1) passes here and is held to the limit by readAll as chunks arrive.
    // With a limit of 1000, an announced 1000 passes and 1001 is refused.
    if (total > request.maxReplyBytes)
        throw TransportError::tooLarge(request.maxReplyBytes);
    response.data = co_await BodyStream::readAll(head.body, request.onReceiveProgress, total, request.maxReplyBytes);
    if (request.responseType == ResponseType::Json || !success)
        response.json = parseJson(response.data);
    if (!success)
        throw TransportError::badResponse(std::move(response));
    co_return response;
}

QCoro::Task<Response> send(std::shared_ptr<Adapter> adapter, const Request &request)
{
    // A token cancelled earlier does not call listeners added afterwards, so it has to be checked
    // before the adapter gets the request. This also catches a cancel made while the onRequest
    // hooks ran.
    if (request.cancelToken && request.cancelToken->isCancelled())
        throw TransportError::cancelled(request.cancelToken->reason());
    ResponseHead head = co_await adapter->fetch(request);
    co_return co_await receive(request, std::move(head));
}

TransportError withRequest(TransportError error, const Request &request)
{
    error.setRequest(request);
    return error;
}

// The parameters are taken by value because the coroutine outlives the call that starts it;
// references could dangle after the first suspension. Hooks run in the order they were added in
// each phase, not reversed on the way back.
QCoro::Task<Response> run(std::shared_ptr<Adapter> adapter, Chain chain, Request request)
{
    for (const auto &interceptor : chain) {
        // The hook gets the request by reference, so its changes reach the later hooks and the
        // adapter.
        Step step = co_await interceptor->onRequest(request);
        // An answer given here skips the adapter and the onResponse hooks; a failure likewise
        // skips the onError hooks.
        if (auto *answer = std::get_if<Response>(&step))
            co_return std::move(*answer);
        if (auto *failure = std::get_if<TransportError>(&step))
            throw withRequest(std::move(*failure), request);
    }

    std::optional<Response> response;
    std::optional<TransportError> error;
    // The outcome is stored because co_await is not allowed inside a catch handler, and the
    // onError hooks must be awaited. Afterwards exactly one of response and error is set. An
    // exception of another type leaves run at once, without reaching onError.
    try {
        response = co_await send(adapter, request);
    } catch (const TransportError &failure) {
        error = withRequest(failure, request);
    }

    if (response) {
        for (const auto &interceptor : chain) {
            Step step = co_await interceptor->onResponse(*response);
            if (auto *answer = std::get_if<Response>(&step))
                co_return std::move(*answer);
            // A failure raised by an onResponse hook goes to the caller without passing the
            // onError hooks.
            if (auto *failure = std::get_if<TransportError>(&step))
                throw withRequest(std::move(*failure), request);
        }
        co_return std::move(*response);
    }

    for (const auto &interceptor : chain) {
        // On Next the error stays, with the changes this hook made to it, for the following hook
        // and finally for the throw below. A Response turns the failure into a normal result.
        Step step = co_await interceptor->onError(*error);
        if (auto *answer = std::get_if<Response>(&step))
            co_return std::move(*answer);
        if (auto *failure = std::get_if<TransportError>(&step))
            throw withRequest(std::move(*failure), request);
    }
    throw *error;
}

TransportError writeFailure(const CheckedFile &file, const Request &request)
{
    return withRequest(TransportError(TransportError::Kind::Other, file.errorString()), request);
}

QCoro::Task<Response> saveTo(QCoro::Task<Response> pending, QString savePath)
{
    // A failed request throws here, before the file is opened, so a non-2xx answer does not touch
    // savePath.
    Response response = co_await std::move(pending);
    // Downloads land in the shared temporary folder, which is not ours to tighten.
    CheckedFile file(savePath, CheckedFile::Folder::asIs);
    if (!file.open())
        throw writeFailure(file, response.request);
    // An interceptor may have answered with plain bytes and no stream; those go through the same
    // loop.
    auto stream = response.stream ? response.stream : BodyStream::fromBytes(response.data);
    const qint64 total = contentLength(response.headers);
    qint64 done = 0;
    while (true) {
        const std::optional<QByteArray> chunk = co_await stream->next();
        if (!chunk)
            break;
        if (!file.write(*chunk))
            throw writeFailure(file, response.request);
        done += chunk->size();
        if (response.request.onReceiveProgress)
            response.request.onReceiveProgress(done, total);
    }
    // Reached only after the stream has ended normally: an exception from next() or a failed write
    // leaves earlier, so a partial body is not committed.
    if (!file.commit())
        throw writeFailure(file, response.request);
    response.stream.reset();
    response.data.clear();
    co_return response;
}

} // namespace

Client::Client(Options options, std::shared_ptr<Adapter> adapter)
    : m_options(std::move(options)), m_adapter(adapter ? std::move(adapter) : std::make_shared<NetworkAdapter>())
{
}

void Client::addInterceptor(std::shared_ptr<Interceptor> interceptor)
{
    m_interceptors.append(std::move(interceptor));
}

// Requests already running keep the former adapter. Unlike the constructor, this has no fallback
// for null, and close() dereferences the pointer.
void Client::setAdapter(std::shared_ptr<Adapter> adapter)
{
    m_adapter = std::move(adapter);
}

Request Client::buildRequest(const QString &path, const RequestOptions &options) const
{
    Request request;
    request.method = options.method.isEmpty() ? QByteArray("GET") : options.method.toUpper();
    request.path = path;
    request.url = QUrl(isAbsoluteHttpUrl(path) ? path : joinUrl(m_options.baseUrl, path));
    appendQuery(request.url, options.queryParameters);
    request.headers = m_options.headers;
    request.headers.merge(options.headers);
    // Set after the merge, so a contentType option, even the client's default, wins over a
    // content-type field in either set of headers.
    if (auto type = options.contentType ? options.contentType : m_options.contentType)
        request.headers.set("content-type", type->toUtf8());
    request.data = options.data;
    // An unset timeout in the call means the client's default, so a call cannot lift a limit by
    // leaving it unset.
    request.connectTimeout = options.connectTimeout ? options.connectTimeout : m_options.connectTimeout;
    request.sendTimeout = options.sendTimeout ? options.sendTimeout : m_options.sendTimeout;
    request.receiveTimeout = options.receiveTimeout ? options.receiveTimeout : m_options.receiveTimeout;
    request.responseType = options.responseType.value_or(m_options.responseType);
    request.maxReplyBytes = m_options.maxReplyBytes;
    request.extra = m_options.extra;
    request.extra.insert(options.extra);
    request.cancelToken = options.cancelToken;
    request.onSendProgress = options.onSendProgress;
    request.onReceiveProgress = options.onReceiveProgress;
    return request;
}

QCoro::Task<Response> Client::request(const QString &path, RequestOptions options)
{
    // Not a coroutine itself: everything the request needs is copied now, so the
    // client may go away while it runs.
    return run(m_adapter, m_interceptors, buildRequest(path, options));
}

QCoro::Task<Response> Client::get(const QString &path, RequestOptions options)
{
    // A method given in the options wins, here and in post().
    if (options.method.isEmpty())
        options.method = "GET";
    return request(path, std::move(options));
}

QCoro::Task<Response> Client::post(const QString &path, QByteArray data, RequestOptions options)
{
    if (options.method.isEmpty())
        options.method = "POST";
    options.data = std::move(data);
    return request(path, std::move(options));
}

QCoro::Task<Response> Client::download(const QString &path, const QString &savePath, RequestOptions options)
{
    // Overrides the caller's choice, so that a successful body is not gathered in memory.
    options.responseType = ResponseType::Stream;
    return saveTo(request(path, std::move(options)), savePath);
}

void Client::close()
{
    m_adapter->close();
}

} // namespace ravo::http
